// Builds data-file fixtures byte by byte from the format tables, apart from
// the game's own writers, so a field-order mistake in either shows up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

class ByteWriter {
public:
    ByteWriter& I32(int32_t v);
    ByteWriter& I16(int16_t v);
    ByteWriter& U8(uint8_t v);
    // An unsigned value of `width` bytes (1 to 4), as image formats store them.
    ByteWriter& Uint(uint32_t v, int width) { return LittleEndian(v, width); }
    ByteWriter& Bytes(std::string_view bytes);
    ByteWriter& Zeros(size_t count);
    // Length (counting the NUL), the bytes, a NUL.
    ByteWriter& Str32(std::string_view s);
    ByteWriter& Str16(std::string_view s);
    ByteWriter& Str8(std::string_view s);
    // A string32 with any stated length followed by the given raw bytes, for
    // damaged fixtures.
    ByteWriter& RawStr32(int32_t statedLength, std::string_view bytes);

    // Overwrites four bytes written earlier (an offset known only later).
    ByteWriter& PatchI32(size_t offset, int32_t v);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    ByteWriter& LittleEndian(uint32_t v, int width);
    std::vector<uint8_t> bytes_;
};

// Overwrites an int32 (four little-endian bytes) or one byte of a plain
// fixture image, to damage it; bytes past its end are left out.
void PatchImage(std::vector<uint8_t>& image, size_t at, int32_t value);
void PatchImageByte(std::vector<uint8_t>& image, size_t at, uint8_t value);

// Where each scrambled format keeps its seed bytes (seed 0, 1, 2) and its
// check byte, written out from the format tables.
struct FixtureHeader {
    size_t length;
    std::array<size_t, 3> seedOffsets;
    std::optional<size_t> checkOffset;  // none: "Game.dat" is never checked
};
inline constexpr FixtureHeader kGameDatHeader{10, {0, 8, 6}, std::nullopt};
inline constexpr FixtureHeader kDatabaseHeader{10, {0, 3, 9}, 2};
inline constexpr FixtureHeader kCommonEventHeader{10, {0, 3, 9}, 2};
inline constexpr FixtureHeader kTileSetHeader{10, {0, 3, 9}, 2};
inline constexpr FixtureHeader kMapHeader{20, {0, 3, 9}, 2};
inline constexpr FixtureHeader kSaveHeader{20, {0, 3, 9}, 2};

// Turns a plain image (the header's bytes first, as written) into a file:
// the check byte gets the 8-bit sum of the bytes from the end of the header
// to `checkEnd` (the end of the image when not given), the seed bytes are
// placed, and the body is scrambled to the end of the image. All-zero seeds
// leave the body plain and the check byte as it was, like the game's writer.
std::vector<uint8_t> FinishScrambled(std::vector<uint8_t> plain, const FixtureHeader& header,
                                     std::array<uint8_t, 3> seeds,
                                     std::optional<size_t> checkEnd = std::nullopt);

// The C runtime generator and the scrambling passes, stated again on their
// own for fixtures and as the reference the game's code is tested against.
class ReferenceCrtRandom {
public:
    explicit ReferenceCrtRandom(uint32_t seed) : state_(seed) {}
    int Next();

private:
    uint32_t state_;
};
void ReferenceScramble(std::vector<uint8_t>& bytes, size_t start, size_t end,
                       const std::vector<uint8_t>& seeds);

// n bytes of a Mersenne Twister seeded with seed: data that does not compress.
std::string RandomBytes(size_t n, uint32_t seed);

}  // namespace vorn::test
