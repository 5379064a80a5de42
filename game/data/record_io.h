// Little-endian records of the data files and saves: int32, int16, bytes and
// strings with a length that counts their terminating NUL (string32: int32
// length, string16: int16 length, string8: one unsigned length byte). Fields
// follow each other with no gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorn {

// The longest string value a length field of type Length holds: its stored
// length counts the NUL. A reader refuses a longer value (all of a longest
// stated length, with no NUL among it) as no writer stores it.
template <typename Length>
constexpr size_t LongestString() {
    return static_cast<size_t>(std::numeric_limits<Length>::max()) - 1;
}

// Reads records from a whole file or save image held in memory. Every read is
// bounded: one that would pass the end reads nothing, returns false and marks
// the reader failed, and every later read fails too, so a record reader can
// stop at the first failure and report the file as damaged.
class RecordReader {
public:
    RecordReader() = default;
    explicit RecordReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    size_t position() const { return position_; }
    size_t remaining() const { return bytes_.size() - position_; }
    bool failed() const { return failed_; }
    // For a record reader whose own check found the data damaged.
    void MarkFailed() { failed_ = true; }

    // Moves to an absolute offset from 0 to size(); any other fails.
    bool Seek(int64_t offset);
    bool Skip(size_t count);

    bool ReadInt32(int32_t& out) { return ReadValue(out); }
    bool ReadInt16(int16_t& out) { return ReadValue(out); }
    bool ReadUint8(uint8_t& out) { return ReadValue(out); }
    bool ReadInt8(int8_t& out) { return ReadValue(out); }
    bool ReadBytes(void* out, size_t count);
    // A string's value is its bytes up to the first NUL; the reader still
    // moves past all of its stated length. A negative length fails, and so
    // does a value longer than LongestString.
    bool ReadString32(std::string& out) { return ReadString<int32_t>(out); }
    bool ReadString16(std::string& out) { return ReadString<int16_t>(out); }
    bool ReadString8(std::string& out) { return ReadString<uint8_t>(out); }

    // Whether `count` records of at least `minBytesEach` bytes can still
    // follow: a negative count, or one the bytes left cannot hold, fails
    // (and marks the reader), so no list is sized from a damaged count.
    bool FitsCount(int64_t count, size_t minBytesEach);

    // The byte at an absolute offset, nullopt outside the data.
    std::optional<uint8_t> ByteAt(int64_t offset) const;

protected:
    std::vector<uint8_t>& mutableBytes() { return bytes_; }
    void SetPosition(size_t position) { position_ = position; }

private:
    template <typename T>
    bool ReadValue(T& out);
    template <typename Length>
    bool ReadString(std::string& out);

    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

// Writes records into a growing image. With a limit, a write that would pass
// it is dropped and marks the writer overflowed. A value its field cannot
// hold is refused, never cut: the writer is marked and writes nothing more,
// and an image that failed either way must not be stored.
class RecordWriter {
public:
    static constexpr size_t kNoLimit = SIZE_MAX;
    explicit RecordWriter(size_t limit = kNoLimit) : limit_(limit) {}

    void WriteInt32(int32_t value) { WriteValue(value); }
    void WriteInt16(int16_t value) { WriteValue(value); }
    void WriteUint8(uint8_t value) { WriteValue(value); }
    void WriteInt8(int8_t value) { WriteValue(value); }
    void WriteBytes(const void* data, size_t count);
    void WriteZeros(size_t count);
    // Stored as length + 1, the bytes and a NUL. A string too long for its
    // length field (more than 32766 bytes for string16, 254 for string8) is
    // refused.
    void WriteString32(std::string_view text) { WriteString<int32_t>(text); }
    void WriteString16(std::string_view text) { WriteString<int16_t>(text); }
    void WriteString8(std::string_view text) { WriteString<uint8_t>(text); }

    // Overwrites an int32 written earlier (an offset known only later).
    void PatchInt32(size_t offset, int32_t value);

    // For a record writer whose own check found a value its field cannot hold.
    void Refuse() { refused_ = true; }
    // Writes `count` as a field of type Count, refusing a count it cannot hold.
    template <typename Count>
    void WriteCount(size_t count);

    size_t position() const { return bytes_.size(); }
    bool overflowed() const { return overflowed_; }
    bool refused() const { return refused_; }
    // The image is not whole: store none of it.
    bool failed() const { return overflowed_ || refused_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    template <typename T>
    void WriteValue(T value);
    template <typename Length>
    void WriteString(std::string_view text);
    bool Room(size_t count);

    std::vector<uint8_t> bytes_;
    size_t limit_;
    bool overflowed_ = false;
    bool refused_ = false;
};

template <typename Count>
void RecordWriter::WriteCount(size_t count) {
    static_assert(std::is_integral_v<Count>);
    if (count > static_cast<size_t>(std::numeric_limits<Count>::max())) {
        Refuse();
        return;
    }
    WriteValue(static_cast<Count>(count));
}

}  // namespace vorn
