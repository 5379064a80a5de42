/*
 * Reads or writes one variable inside a save slot's snapshot while the running game stays as it
 * is. A read loads the slot if needed, checks the id and goes through the slot's own parts; a
 * write loads or resets the slot, changes the value and saves the slot again. Slot 0 stands for
 * whichever save the caller names, so its loaded mark is cleared after an access and the contents
 * of one name cannot pass for those of another.
 */
#include "game/save/slot_variables.h"

#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

bool InRange(int32_t id, int32_t low, int32_t high) { return id >= low && id <= high; }

// Self variables of a map or common event belong to no save slot.
bool RefusedIntId(int32_t id) { return InRange(id, 1100000, 1199999) || InRange(id, 1600000, 1699999); }
// Narrower than RefusedIntId: a string read of an id from 1100000 to 1199999 goes on to the slot's
// variables.
bool RefusedStringId(int32_t id) { return InRange(id, 1600000, 1699999); }

// The result refers either to the caller's own string or to the static one, so it must not outlive
// `name`.
const std::string& FileNameFor(int32_t slot, const std::string& name) {
    static const std::string numbered = kDefaultSaveName;
    return slot == 0 ? name : numbered;
}

// Loads the slot for reading when it is not loaded yet; whether it now holds
// a file's contents.
bool EnsureLoaded(SaveSlotStore& store, int32_t slot, const std::string& name) {
    if (slot == 0 || !store.Loaded(slot)) LoadGame(store, slot, false, false, FileNameFor(slot, name));
    // Both must hold; otherwise the readers answer 0 or an empty string.
    return store.Loaded(slot) && store.Slot(slot).HoldsData();
}

// The slot's variables through the slot's own parts: the running game,
// its interpreters among them, is left alone.
template <typename Access>
auto WithSlotVariables(SaveSlotStore& store, int32_t slot, Access access) {
    GameStateSnapshot& snapshot = store.Slot(slot);
    const SlotParts parts = snapshot.VariableParts();
    return access(snapshot.variables, &parts);
}

template <typename Write>
void WriteSlot(SaveSlotStore& store, int32_t slot, const std::string& name, Write write) {
    // A name refused for its file is told once, by the save.
    if (!SaveFilePath(slot, FileNameFor(slot, name))) {
        SaveGame(store, slot, false, FileNameFor(slot, name));
        return;
    }
    // If the load below does not set the mark, slot 0 stays unloaded and is reset, instead of
    // taking the value into contents read under another name.
    if (slot == 0) store.SetLoaded(0, false);
    if (slot == 0 || !store.Loaded(slot)) LoadGame(store, slot, false, false, FileNameFor(slot, name));
    if (!store.Loaded(slot) || !store.Slot(slot).HoldsData()) store.ResetSlot(slot);
    WithSlotVariables(store, slot, [&](VariableStore& v, auto parts) {
        write(v, parts);
        return 0;
    });
    SaveGame(store, slot, false, FileNameFor(slot, name));
    if (slot == 0) store.SetLoaded(0, false);
}

}  // namespace

int32_t ReadSaveIntVariable(SaveSlotStore& store, int32_t slot, int32_t id, const std::string& name) {
    if (slot < 0) return 0;
    const bool usable = EnsureLoaded(store, slot, name);
    // `usable` is settled before the mark goes; asked after this line, the store would report slot
    // 0 as not loaded.
    if (slot == 0) store.SetLoaded(0, false);
    if (!usable || RefusedIntId(id)) return 0;
    return WithSlotVariables(store, slot, [&](VariableStore& v, auto parts) { return v.ReadVariable(id, parts); });
}

std::string ReadSaveStringVariable(SaveSlotStore& store, int32_t slot, int32_t id, const std::string& name) {
    if (slot < 0) return text::Sjis("ERROR -1番目以下のデータを読みに行っています");
    const bool usable = EnsureLoaded(store, slot, name);
    if (slot == 0) store.SetLoaded(0, false);
    if (!usable || RefusedStringId(id)) return "";
    return WithSlotVariables(store, slot,
                             [&](VariableStore& v, auto parts) { return v.ReadStringVariable(id, parts); });
}

void WriteSaveIntVariable(SaveSlotStore& store, int32_t slot, int32_t id, int32_t value, const std::string& name) {
    // Returning here means that a refused id neither loads nor saves the slot.
    if (slot < 0 || RefusedIntId(id)) return;
    WriteSlot(store, slot, name, [&](VariableStore& v, auto parts) { v.WriteVariable(id, value, parts); });
}

void WriteSaveStringVariable(SaveSlotStore& store, int32_t slot, int32_t id, const std::string& text,
                             const std::string& name) {
    if (slot < 0) return;
    WriteSlot(store, slot, name, [&](VariableStore& v, auto parts) { v.WriteStringVariable(id, text, parts); });
}

}  // namespace vorn
