// The variable-ID space: one 32-bit ID names every value that events, move
// routes and message codes read or write, and the store holds those that are
// neither system values nor database cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class Database;
class SaveStreamCursor;
class RecordWriter;
struct MainInterpreterValues;

// What a save slot's variables read and write besides their own lists: the
// slot's variable database and its main-interpreter values (behind most
// system variables). Through a slot's parts the variables reach nothing of
// the running game: values that live outside a save (characters, the mouse,
// sound, the camera) are read from the running game and not written.
struct SlotParts {
    Database* variableDatabase = nullptr;
    MainInterpreterValues* values = nullptr;
};

class VariableStore {
public:
    VariableStore();

    // -1 none; else the map whose self variables the next integer access uses.
    int32_t mapOverride = -1;
    // [map][event][slot]
    std::vector<std::vector<std::vector<int32_t>>> mapSelf;
    // [bank][number]; bank 0 the normal variables.
    std::vector<std::vector<int32_t>> banks;
    std::vector<std::string> strings;
    // [common event][slot], 100 slots.
    std::vector<std::vector<int32_t>> commonInts;
    // [common event][slot - 5], 5 strings.
    std::vector<std::vector<std::string>> commonStrings;

    void ResetVariableStore();

    // With `saveSlot`, the variables of a save slot (this store being its own).
    int32_t ReadVariable(int32_t id, const SlotParts* saveSlot = nullptr);
    void WriteVariable(int32_t id, int32_t value, const SlotParts* saveSlot = nullptr);
    std::string ReadStringVariable(int32_t id, const SlotParts* saveSlot = nullptr);
    void WriteStringVariable(int32_t id, const std::string& text, const SlotParts* saveSlot = nullptr);

    void SaveVariables(RecordWriter& writer) const;
    // False on a cut section (the cursor's overrun flag set) or a negative
    // count (flag left clear).
    bool LoadVariables(SaveStreamCursor& cursor, bool restoreRandomState);

    bool operator==(const VariableStore&) const = default;

private:
    int32_t TakeMap();
};

bool IsIntegerTarget(int32_t id);

// The run's one store.
VariableStore& Variables();

}  // namespace vorn
