/*
 * Bounded decoding and encoding of little-endian records held in memory. On the reading side,
 * typed reads and strings are checked against remaining() before position_ moves, and a failure
 * sets failed_, which makes later reads and seeks fail as well. On the writing side, appends ask
 * Room first, so the image stops growing once the limit is hit or a value is refused. The private
 * templates are defined here, so the instantiations at the end must cover each type the header's
 * wrappers use.
 */
#include "game/data/record_io.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace vorn {

bool RecordReader::Seek(int64_t offset) {
    // Keeping position_ at or below size() is what lets remaining() subtract without wrapping.
    if (failed_ || offset < 0 || static_cast<uint64_t>(offset) > bytes_.size()) {
        failed_ = true;
        return false;
    }
    position_ = static_cast<size_t>(offset);
    return true;
}

bool RecordReader::Skip(size_t count) {
    // Compared with remaining() rather than added to position_, since that sum could wrap for a
    // huge count.
    if (failed_ || count > remaining()) {
        failed_ = true;
        return false;
    }
    position_ += count;
    return true;
}

bool RecordReader::ReadBytes(void* out, size_t count) {
    if (failed_ || count > remaining()) {
        failed_ = true;
        return false;
    }
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (count) std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
    return true;
}

template <typename T>
bool RecordReader::ReadValue(T& out) {
    using U = std::make_unsigned_t<T>;
    uint8_t raw[sizeof(T)];
    if (!ReadBytes(raw, sizeof raw)) return false;
    U value = 0;
    // Shifting makes the result independent of the host's byte order: bytes 34 12 (hex) give
    // 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<U>(value | (U(raw[i]) << (8 * i)));
    out = static_cast<T>(value);
    return true;
}

template <typename Length>
bool RecordReader::ReadString(std::string& out) {
    Length length = 0;
    if (!ReadValue(length)) return false;
    if (length < 0 || static_cast<uint64_t>(length) > remaining()) {
        failed_ = true;
        return false;
    }
    const char* start = reinterpret_cast<const char*>(bytes_.data() + position_);
    size_t count = static_cast<size_t>(length);
    // A stated length of 6 over "ab", NUL, "xyz" gives the value "ab" while position_ moves by 6.
    // A length of 0 gives an empty string.
    const size_t value = strnlen(start, count);
    if (value > LongestString<Length>()) {
        failed_ = true;
        return false;
    }
    out.assign(start, value);
    position_ += count;
    return true;
}

bool RecordReader::FitsCount(int64_t count, size_t minBytesEach) {
    size_t each = minBytesEach ? minBytesEach : 1;  // even empty records are not free to allocate
    // Dividing avoids a product that could overflow: with 10 bytes left and 4 each, a count of 2
    // fits and 3 fails.
    bool fits = !failed_ && count >= 0 && static_cast<uint64_t>(count) <= remaining() / each;
    if (!fits) failed_ = true;
    return fits;
}

std::optional<uint8_t> RecordReader::ByteAt(int64_t offset) const {
    if (offset < 0 || static_cast<uint64_t>(offset) >= bytes_.size()) return std::nullopt;
    return bytes_[static_cast<size_t>(offset)];
}

bool RecordWriter::Room(size_t count) {
    if (refused_) return false;
    // The image grows only after this test, so its size stays within limit_ and the subtraction
    // cannot wrap. Once overflowed_ is set, even a write that would fit is dropped, which keeps a
    // hole out of the middle of the image.
    if (overflowed_ || count > limit_ - bytes_.size()) {
        overflowed_ = true;
        return false;
    }
    return true;
}

void RecordWriter::WriteBytes(const void* data, size_t count) {
    if (!Room(count)) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
}

void RecordWriter::WriteZeros(size_t count) {
    if (!Room(count)) return;
    bytes_.resize(bytes_.size() + count, 0);
}

template <typename T>
void RecordWriter::WriteValue(T value) {
    using U = std::make_unsigned_t<T>;
    uint8_t raw[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) raw[i] = static_cast<uint8_t>(U(value) >> (8 * i));
    WriteBytes(raw, sizeof raw);
}

template <typename Length>
void RecordWriter::WriteString(std::string_view text) {
    if (text.size() > LongestString<Length>()) {
        Refuse();
        return;
    }
    // Asks for the whole string at once, so that it is stored complete or not at all: "ab" as a
    // string16 needs 2 + 2 + 1 = 5 bytes and stores the length 3.
    if (!Room(sizeof(Length) + text.size() + 1)) return;
    WriteValue(static_cast<Length>(text.size() + 1));
    WriteBytes(text.data(), text.size());
    WriteUint8(0);
}

void RecordWriter::PatchInt32(size_t offset, int32_t value) {
    // A patch never extends the image; one that does not lie wholly inside it is ignored without
    // marking the writer.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return;
    for (size_t i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// The encodings the inline wrappers of the header use.
template bool RecordReader::ReadValue(int32_t&);
template bool RecordReader::ReadValue(int16_t&);
template bool RecordReader::ReadValue(uint8_t&);
template bool RecordReader::ReadValue(int8_t&);
template bool RecordReader::ReadString<int32_t>(std::string&);
template bool RecordReader::ReadString<int16_t>(std::string&);
template bool RecordReader::ReadString<uint8_t>(std::string&);
template void RecordWriter::WriteValue(int32_t);
template void RecordWriter::WriteValue(int16_t);
template void RecordWriter::WriteValue(uint8_t);
template void RecordWriter::WriteValue(int8_t);
template void RecordWriter::WriteString<int32_t>(std::string_view);
template void RecordWriter::WriteString<int16_t>(std::string_view);
template void RecordWriter::WriteString<uint8_t>(std::string_view);

}  // namespace vorn
