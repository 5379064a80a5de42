// The bounded reader behind the map, event-command and tileset readers: the
// same reads as RecordReader, inlined, because a map holds hundreds of
// thousands of small records. It starts at a RecordReader's position and
// hands its position (or its failure) back when it is committed or goes out
// of scope. Internal to game/data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <vector>

#include "game/data/event_command.h"
#include "game/data/record_io.h"

namespace vorn::map_io {

class RecordSpan {
public:
    explicit RecordSpan(RecordReader& reader)
        : reader_(reader),
          data_(reader.bytes().data()),
          size_(reader.size()),
          pos_(reader.position()),
          failed_(reader.failed()) {}
    RecordSpan(const RecordSpan&) = delete;
    RecordSpan& operator=(const RecordSpan&) = delete;
    ~RecordSpan() { Commit(); }

    void Commit() {
        if (failed_)
            reader_.MarkFailed();
        else
            reader_.Seek(static_cast<int64_t>(pos_));
    }

    bool failed() const { return failed_; }
    void Fail() { failed_ = true; }
    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }

    bool U8(uint8_t& out) {
        if (!Need(1)) return false;
        out = data_[pos_++];
        return true;
    }
    bool I8(int8_t& out) {
        uint8_t raw;
        if (!U8(raw)) return false;
        out = static_cast<int8_t>(raw);
        return true;
    }
    bool I32(int32_t& out) {
        if (!Need(4)) return false;
        out = static_cast<int32_t>(LoadU32(data_ + pos_));
        pos_ += 4;
        return true;
    }
    // `count` int32 values in a row.
    bool I32s(int32_t* out, size_t count) {
        if (failed_ || count > remaining() / 4) return Failed();
        if constexpr (std::endian::native == std::endian::little) {
            if (count) std::memcpy(out, data_ + pos_, count * 4);
        } else {
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(LoadU32(data_ + pos_ + 4 * i));
        }
        pos_ += count * 4;
        return true;
    }
    bool Bytes(void* out, size_t count) {
        if (!Need(count)) return false;
        if (count) std::memcpy(out, data_ + pos_, count);
        pos_ += count;
        return true;
    }
    bool Skip(size_t count) {
        if (!Need(count)) return false;
        pos_ += count;
        return true;
    }
    // A string's value ends at its first NUL; the read moves past its whole
    // stated length. A negative length fails.
    bool String32(std::string& out) {
        int32_t length;
        return I32(length) && StringBody(length, out);
    }
    bool String8(std::string& out) {
        uint8_t length;
        return U8(length) && StringBody(length, out);
    }
    // Whether `count` records of at least `minBytesEach` bytes can follow;
    // fails (and marks the span) otherwise, so no list is sized from a
    // damaged count.
    bool Fits(int64_t count, size_t minBytesEach) {
        if (failed_ || count < 0 || static_cast<uint64_t>(count) > remaining() / minBytesEach) return Failed();
        return true;
    }

private:
    bool Failed() {
        failed_ = true;
        return false;
    }
    bool Need(size_t count) {
        if (failed_ || count > size_ - pos_) return Failed();
        return true;
    }
    bool StringBody(int64_t length, std::string& out) {
        if (length < 0 || !Need(static_cast<size_t>(length))) return Failed();
        const char* start = reinterpret_cast<const char*>(data_ + pos_);
        size_t count = static_cast<size_t>(length);
        const void* nul = count ? std::memchr(start, 0, count) : nullptr;
        out.assign(start, nul ? static_cast<const char*>(nul) - start : count);
        pos_ += count;
        return true;
    }
    static uint32_t LoadU32(const uint8_t* p) {
        if constexpr (std::endian::native == std::endian::little) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        } else {
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
    }

    RecordReader& reader_;
    const uint8_t* data_;
    size_t size_;
    size_t pos_;
    bool failed_;
};

// The event-command and move-route readers over a span, for the readers of
// whole files; the public ones in event_command.h wrap them.
bool ReadMoveCommandFrom(RecordSpan& span, MoveCommand& command);
// False with the span unmarked when the count is out of range.
bool ReadMoveRouteFrom(RecordSpan& span, MoveRoute& route);
bool ReadEventCommandFrom(RecordSpan& span, EventCommand& command);
// Reads one command into a new entry at the end of the list.
bool AppendEventCommandFrom(RecordSpan& span, std::vector<EventCommand>& list);

// int32 values in a row, as the writer stores them one by one.
inline void WriteInt32s(RecordWriter& writer, const int32_t* values, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        writer.WriteBytes(values, count * 4);
    } else {
        for (size_t i = 0; i < count; ++i) writer.WriteInt32(values[i]);
    }
}

// The smallest records, for the count checks.
inline constexpr size_t kMinMoveCommandBytes = 3;   // code, argument count, string8 length
inline constexpr size_t kMinEventCommandBytes = 4;  // argument count, indent, string count, route byte

}  // namespace vorn::map_io
