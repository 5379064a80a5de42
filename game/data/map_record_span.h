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
#include <span>
#include <string>
#include <vector>

#include "game/data/event_command.h"
#include "game/data/record_io.h"

namespace vorn::map_io {

class RecordSpan {
public:
    explicit RecordSpan(RecordReader& reader)
        : reader_(reader),
          bytes_(reader.bytes()),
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
    size_t remaining() const { return bytes_.size() - pos_; }

    bool U8(uint8_t& out) {
        if (!Need(1)) return false;
        out = bytes_[pos_++];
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
        out = static_cast<int32_t>(LoadU32(bytes_.subspan(pos_, 4)));
        pos_ += 4;
        return true;
    }
    // out.size() int32 values in a row.
    bool I32s(std::span<int32_t> out) {
        const size_t count = out.size();
        if (failed_ || count > remaining() / 4) return Failed();
        const std::span<const uint8_t> in = bytes_.subspan(pos_, count * 4);
        if constexpr (std::endian::native == std::endian::little) {
            if (count) std::memcpy(out.data(), in.data(), in.size());
        } else {
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(LoadU32(in.subspan(4 * i, 4)));
        }
        pos_ += in.size();
        return true;
    }
    bool Bytes(std::span<uint8_t> out) {
        if (!Need(out.size())) return false;
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + pos_, out.size());
        pos_ += out.size();
        return true;
    }
    bool Skip(size_t count) {
        if (!Need(count)) return false;
        pos_ += count;
        return true;
    }
    // A string's value ends at its first NUL; the read moves past its whole
    // stated length. A negative length fails, and so does a value longer
    // than its length field's LongestString.
    bool String32(std::string& out) {
        int32_t length;
        return I32(length) && StringBody(length, LongestString<int32_t>(), out);
    }
    bool String8(std::string& out) {
        uint8_t length;
        return U8(length) && StringBody(length, LongestString<uint8_t>(), out);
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
        if (failed_ || count > remaining()) return Failed();
        return true;
    }
    bool StringBody(int64_t length, size_t longest, std::string& out) {
        if (length < 0 || !Need(static_cast<size_t>(length))) return Failed();
        const size_t count = static_cast<size_t>(length);
        const char* start = reinterpret_cast<const char*>(bytes_.subspan(pos_, count).data());
        const void* nul = count ? std::memchr(start, 0, count) : nullptr;
        const size_t value = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : count;
        if (value > longest) return Failed();
        out.assign(start, value);
        pos_ += count;
        return true;
    }
    static uint32_t LoadU32(std::span<const uint8_t, std::dynamic_extent> p) {
        if constexpr (std::endian::native == std::endian::little) {
            uint32_t v;
            std::memcpy(&v, p.data(), 4);
            return v;
        } else {
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
    }

    RecordReader& reader_;
    // The reader's bytes, which stay put while the span lives: it reads
    // only, and commits its position back when it ends.
    std::span<const uint8_t> bytes_;
    size_t pos_;
    bool failed_;
};

// Runs the reader of a whole file's records over a span of the cursor: the
// `damaged` result marks the cursor failed; `stoppedAt` gets the position
// the reading reached.
template <typename Status, typename Read>
Status ReadFileRecords(RecordReader& cursor, Status damaged, size_t& stoppedAt, Read read) {
    Status status;
    {
        RecordSpan span(cursor);
        status = read(span);
        if (status == damaged) span.Fail();
    }
    stoppedAt = cursor.position();
    return status;
}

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
