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

    // `database` stands in for the variable database in its range.
    int32_t ReadVariable(int32_t id, Database* database = nullptr);
    void WriteVariable(int32_t id, int32_t value, Database* database = nullptr);
    std::string ReadStringVariable(int32_t id, Database* database = nullptr);
    void WriteStringVariable(int32_t id, const std::string& text, Database* database = nullptr);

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
