// The slot table shared by the graph and surface-data handles: a live count,
// a high-water mark (new records take it; only a full mark makes a search for
// the lowest free slot) and an 11-bit check counter.
#pragma once

#include <memory>
#include <vector>

#include "media/base/handle.h"

namespace vorn {

template <class Record>
class SlotTable {
public:
    SlotTable(int type, int size) : type_(type), size_(size) {}

    int Size() const { return size_; }
    int LiveCount() const { return live_; }
    int HighWater() const { return highWater_; }
    int NextCheck() const { return nextCheck_; }
    bool Full() const { return live_ >= size_; }

    // The slot a new record takes, or -1 when the table is full.
    int FreeSlot() const {
        if (Full()) return -1;
        if (highWater_ < size_) return highWater_;
        for (int i = 0; i < size_; ++i)
            if (!At(i)) return i;
        return -1;
    }

    // Stores the record in the slot and returns its handle.
    int Insert(int slot, std::unique_ptr<Record> record, int* check) {
        if (slots_.size() <= size_t(slot)) slots_.resize(size_t(slot) + 1);
        *check = nextCheck_;
        nextCheck_ = NextHandleCheck(nextCheck_);
        slots_[size_t(slot)] = std::move(record);
        ++live_;
        if (slot >= highWater_) highWater_ = slot + 1;
        return HandleOf(slot, *check);
    }

    int HandleOf(int slot, int check) const {
        return MakeHandle(type_, check, slot);
    }

    // The record of a handle whose type, slot and check all match, else NULL.
    Record* Find(int handle, int checkOf(const Record&)) const {
        if (!HandleShapeValid(handle, type_, size_)) return nullptr;
        Record* r = At(HandleSlotOf(handle));
        if (!r || (checkOf(*r) & kHandleCheckMask) != HandleCheckOf(handle))
            return nullptr;
        return r;
    }

    Record* At(int slot) const {
        return slot >= 0 && size_t(slot) < slots_.size() ? slots_[size_t(slot)].get() : nullptr;
    }

    // Takes the record out; the mark drops past every free slot below it.
    std::unique_ptr<Record> Remove(int slot) {
        std::unique_ptr<Record> r = std::move(slots_[size_t(slot)]);
        --live_;
        if (slot == highWater_ - 1) {
            while (highWater_ > 0 && !At(highWater_ - 1)) --highWater_;
        }
        if (live_ == 0) {
            highWater_ = 0;
            slots_.clear();
        }
        return r;
    }

    void Clear() {
        slots_.clear();
        live_ = highWater_ = nextCheck_ = 0;
    }

    // Tests reach the counter wrap without making 2048 records.
    void SetNextCheck(int check) { nextCheck_ = check & kHandleCheckMask; }

private:
    int type_, size_;
    std::vector<std::unique_ptr<Record>> slots_;
    int live_ = 0, highWater_ = 0, nextCheck_ = 0;
};

}  // namespace vorn
