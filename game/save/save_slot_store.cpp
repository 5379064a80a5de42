/*
 * Builds snapshots on first use and clones them when the store is copied; as each sits behind its
 * own unique_ptr, a reference from Slot() outlives the adding of other slots but not a ResetSlot
 * of the same one.
 */
#include "game/save/save_slot_store.h"

namespace vorn {

SaveSlotStore::SaveSlotStore(const SaveSlotStore& other)
    : names(other.names), loaded_(other.loaded_), failed_(other.failed_), slotCount_(other.slotCount_) {
    for (const auto& [slot, snapshot] : other.slots_) slots_[slot] = std::make_unique<GameStateSnapshot>(*snapshot);
    if (other.backup_) backup_ = std::make_unique<GameStateSnapshot>(*other.backup_);
}

SaveSlotStore& SaveSlotStore::operator=(const SaveSlotStore& other) {
    // The temporary selects the move assignment, so this does not call itself, and a copy that
    // throws leaves the store as it was.
    if (this != &other) *this = SaveSlotStore(other);
    return *this;
}

void SaveSlotStore::GrowTo(int32_t slot) {
    // Widened before the addition, so slot 2147483647 gives 2147483648 without overflow.
    if (slot >= slotCount_) slotCount_ = int64_t(slot) + 1;
}

GameStateSnapshot& SaveSlotStore::Slot(int32_t slot) {
    GrowTo(slot);
    auto& entry = slots_[slot];
    if (!entry) entry = std::make_unique<GameStateSnapshot>();
    return *entry;
}

void SaveSlotStore::ResetSlot(int32_t slot) {
    GrowTo(slot);
    slots_[slot] = std::make_unique<GameStateSnapshot>();
}

GameStateSnapshot& SaveSlotStore::Backup() {
    if (!backup_) backup_ = std::make_unique<GameStateSnapshot>();
    return *backup_;
}

void SaveSlotStore::Set(std::set<int32_t>& flags, int32_t slot, bool on) {
    if (on)
        flags.insert(slot);
    else
        flags.erase(slot);
}

SaveSlotStore& SlotStore() {
    static SaveSlotStore store;
    return store;
}

}  // namespace vorn
