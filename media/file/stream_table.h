// The handle space of the stream kinds (plain files, memory streams, plain
// finds, archive finds, files of the archive-aware set): handle = kind tag
// << 28 | 12-bit check << 16 | slot + 1, so a closed or made-up handle is
// refused instead of followed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn {

enum StreamKindTag : uint32_t {
    kStreamTagRawFile = 0x1,
    kStreamTagMemory = 0x2,
    kStreamTagFind = 0x3,
    kStreamTagArchiveFind = 0x4,
    kStreamTagArchiveFile = 0xF,
};

template <class T>
class StreamTable {
public:
    explicit StreamTable(uint32_t tag) : tag_(tag) {}

    // 0 when the table is full; the object then stays with the caller.
    uintptr_t Add(std::unique_ptr<T>&& object) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            slot = uint32_t(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[slot];
        s.check = (s.check + 1) & 0xFFF;
        s.object = std::move(object);
        return (uintptr_t(tag_) << 28) | (uintptr_t(s.check) << 16) | (slot + 1);
    }

    // The object of a live handle, else NULL. The object stays where it is
    // until removed; one stream is used by one caller thread at a time.
    T* Find(uintptr_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Lookup(handle);
        return s ? s->object.get() : nullptr;
    }

    std::unique_ptr<T> Remove(uintptr_t handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* s = Lookup(handle);
        if (!s) return nullptr;
        free_.push_back(uint32_t(s - slots_.data()));
        return std::move(s->object);
    }

    // Removes every live object, for a reset of the whole table.
    std::vector<std::unique_ptr<T>> TakeAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::unique_ptr<T>> out;
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i].object) continue;
            out.push_back(std::move(slots_[i].object));
            free_.push_back(uint32_t(i));
        }
        return out;
    }

private:
    static constexpr size_t kMaxSlots = 0xFFFF;
    struct Slot {
        std::unique_ptr<T> object;
        uint32_t check = 0;
    };

    Slot* Lookup(uintptr_t handle) {
        if ((uint64_t(handle) >> 28) != tag_) return nullptr;
        size_t slot = handle & 0xFFFF;
        if (slot == 0 || slot > slots_.size()) return nullptr;
        Slot& s = slots_[slot - 1];
        if (!s.object || s.check != ((handle >> 16) & 0xFFF)) return nullptr;
        return &s;
    }

    std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint32_t tag_;
};

}  // namespace vorn
