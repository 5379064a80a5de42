// The save slots of the run: one whole game state per slot, the slot-0 saves
// by file path, and per slot whether it holds its file's contents (loaded) or
// its file was found damaged (failed). Slots are kept sparsely: a slot that
// was never used costs nothing, any used slot one snapshot, whatever its
// number. The title restart assigns a fresh store.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/save/game_state_snapshot.h"

namespace vorn {

class SaveSlotStore {
public:
    static constexpr int32_t kStartSlotCount = 20;

    SaveSlotStore() = default;
    SaveSlotStore(const SaveSlotStore& other);
    SaveSlotStore& operator=(const SaveSlotStore& other);
    SaveSlotStore(SaveSlotStore&&) noexcept = default;
    SaveSlotStore& operator=(SaveSlotStore&&) noexcept = default;

    // The length of the slot list: 20, or one past the highest slot used.
    int64_t SlotCount() const { return slotCount_; }
    void GrowTo(int32_t slot);
    // The slot's snapshot, built in its start state on first use (negative
    // slots have none: the callers refuse them first).
    GameStateSnapshot& Slot(int32_t slot);
    // Whether the slot has been built; an unbuilt slot is in its start state.
    bool Built(int32_t slot) const { return slots_.count(slot) != 0; }
    // Back to the start state: a new game's snapshot.
    void ResetSlot(int32_t slot);

    bool Loaded(int32_t slot) const { return loaded_.count(slot) != 0; }
    bool Failed(int32_t slot) const { return failed_.count(slot) != 0; }
    void SetLoaded(int32_t slot, bool on) { Set(loaded_, slot, on); }
    void SetFailed(int32_t slot, bool on) { Set(failed_, slot, on); }
    void ClearAllFlags() {
        loaded_.clear();
        failed_.clear();
    }

    // The slot-0 saves by file path.
    std::map<std::string, GameStateSnapshot> names;

    // Holds the running game while a load is under way.
    GameStateSnapshot& Backup();

private:
    static void Set(std::set<int32_t>& flags, int32_t slot, bool on);

    std::map<int32_t, std::unique_ptr<GameStateSnapshot>> slots_;
    std::set<int32_t> loaded_, failed_;
    int64_t slotCount_ = kStartSlotCount;
    std::unique_ptr<GameStateSnapshot> backup_;
};

// The run's one store; the title restart assigns SaveSlotStore() over it.
SaveSlotStore& SlotStore();

}  // namespace vorn
