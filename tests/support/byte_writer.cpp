/*
 * Appends integers, strings and raw bytes to a growing vector through chained calls, and turns a
 * plain image into a scrambled file. Integer appends all go through LittleEndian, so their byte
 * order is decided in one place. FinishScrambled pads the image, places the seeds, sums the plain
 * body and only then has ReferenceScramble XOR it with numbers from ReferenceCrtRandom.
 */
#include "tests/support/byte_writer.h"

#include <random>

namespace vorn::test {

ByteWriter& ByteWriter::LittleEndian(uint32_t v, int width) {
    // Lowest byte first: 0x01020304 with width 4 becomes 04 03 02 01. A width above 4 would shift
    // a 32-bit value by 32 or more, which C++ leaves undefined.
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::I32(int32_t v) { return LittleEndian(static_cast<uint32_t>(v), 4); }
ByteWriter& ByteWriter::I16(int16_t v) { return LittleEndian(static_cast<uint16_t>(v), 2); }
ByteWriter& ByteWriter::U8(uint8_t v) { return LittleEndian(v, 1); }

ByteWriter& ByteWriter::Bytes(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Zeros(size_t count) {
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

ByteWriter& ByteWriter::Str32(std::string_view s) {
    // "memo" is stored as 05 00 00 00, its four letters and 00; an empty string still has length 1
    // and its NUL.
    return I32(static_cast<int32_t>(s.size() + 1)).Bytes(s).U8(0);
}
ByteWriter& ByteWriter::Str16(std::string_view s) {
    return I16(static_cast<int16_t>(s.size() + 1)).Bytes(s).U8(0);
}
// The one-byte length limits the text to 254 bytes, as the NUL is counted too.
ByteWriter& ByteWriter::Str8(std::string_view s) { return U8(static_cast<uint8_t>(s.size() + 1)).Bytes(s).U8(0); }

ByteWriter& ByteWriter::RawStr32(int32_t statedLength, std::string_view bytes) {
    return I32(statedLength).Bytes(bytes);
}

ByteWriter& ByteWriter::PatchI32(size_t offset, int32_t v) {
    // Bytes past the end are dropped, so a patch never makes the image longer.
    for (size_t i = 0; i < 4 && offset + i < bytes_.size(); ++i)
        bytes_[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return *this;
}

int ReferenceCrtRandom::Next() {
    // state = state * 214013 + 2531011 modulo 2^32; the result is bits 16 to 30.
    state_ = static_cast<uint32_t>((uint64_t{state_} * 214013 + 2531011) % 4294967296ull);
    // A state of 1 becomes 2745024, and 2745024 / 65536 gives 41.
    return static_cast<int>(state_ / 65536 % 32768);
}

void ReferenceScramble(std::vector<uint8_t>& bytes, size_t start, size_t end,
                       const std::vector<uint8_t>& seeds) {
    const size_t steps[] = {1, 2, 5};
    for (size_t pass = 0; pass < seeds.size() && pass < 3; ++pass) {
        ReferenceCrtRandom generator(seeds[pass]);
        // Each pass starts again at `start` with its own generator and draws one number per byte
        // it visits, so skipped bytes use up none.
        for (size_t p = start; p < end; p += steps[pass]) {
            int r = generator.Next();
            // r is at most 32767, so r / 4096 is 0 to 7 and only the low three bits of a byte
            // change. XOR makes the same passes with the same seeds restore the bytes.
            bytes[p] = static_cast<uint8_t>(bytes[p] ^ (r / 4096 % 256));
        }
    }
}

std::vector<uint8_t> FinishScrambled(std::vector<uint8_t> plain, const FixtureHeader& header,
                                     std::array<uint8_t, 3> seeds, std::optional<size_t> checkEnd) {
    if (plain.size() < header.length) plain.resize(header.length, 0);
    for (size_t i = 0; i < 3; ++i) plain[header.seedOffsets[i]] = seeds[i];
    // Seed 0 is no neutral value for the generator: it gives 38 and then 7719, and 7719 / 4096 is
    // 1. Without this return the body would still be changed.
    if (seeds[0] == 0 && seeds[1] == 0 && seeds[2] == 0) return plain;
    size_t end = checkEnd.value_or(plain.size());
    if (header.checkOffset) {
        unsigned sum = 0;
        // The sum must be taken before the scrambling below, as it is defined over the plain
        // bytes. A `checkEnd` past the image stops at its end.
        for (size_t p = header.length; p < end && p < plain.size(); ++p) sum += plain[p];
        plain[*header.checkOffset] = static_cast<uint8_t>(sum % 256);
    }
    ReferenceScramble(plain, header.length, plain.size(), {seeds[0], seeds[1], seeds[2]});
    return plain;
}

void PatchImage(std::vector<uint8_t>& image, size_t at, int32_t value) {
    for (size_t i = 0; i < 4 && at + i < image.size(); ++i)
        image[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

void PatchImageByte(std::vector<uint8_t>& image, size_t at, uint8_t value) {
    if (at < image.size()) image[at] = value;
}

std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // The cast keeps the low 8 bits of each number; the standard fixes the mt19937 sequence, so a
    // seed gives the same bytes on every platform.
    for (auto& c : s) c = char(gen());
    return s;
}

}  // namespace vorn::test
