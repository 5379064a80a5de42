// One block of PCM bytes that a sound is decoded into and that its play
// buffer then takes over: reserved without being written (a page the decode
// never reaches is never touched), grown and trimmed in place where the
// allocator can, and a failed reservation is an answer, not an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vorn::audio {

class PcmBlock {
  public:
    PcmBlock() = default;
    PcmBlock(PcmBlock&& other) noexcept { *this = std::move(other); }
    PcmBlock& operator=(PcmBlock&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = other.capacity_ = 0;
        return *this;
    }

    // Room for `bytes` in all, the bytes held kept; false, and the block as
    // it was, when the memory cannot be had.
    bool Reserve(size_t bytes) {
        if (bytes <= capacity_) return true;
        return Resize(bytes);
    }
    // The bytes held: at most the room reserved.
    void SetSize(size_t bytes) { size_ = bytes < capacity_ ? bytes : capacity_; }
    // Gives back the room past the bytes held.
    void Trim() {
        if (size_ == 0) {
            bytes_.reset();
            capacity_ = 0;
        } else if (size_ < capacity_) {
            Resize(size_);
        }
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

  private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    bool Resize(size_t bytes) {
        void* moved = std::realloc(bytes_.get(), bytes);
        if (!moved) return false;
        (void)bytes_.release();
        bytes_.reset(static_cast<uint8_t*>(moved));
        capacity_ = bytes;
        if (size_ > capacity_) size_ = capacity_;
        return true;
    }

    std::unique_ptr<uint8_t, Free> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace vorn::audio
