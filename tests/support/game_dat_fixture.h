// A "Game.dat" written field by field from its format table with
// ByteWriter: 20 setting bytes (tile size 16, frame rate 30), three strings
// (a Japanese title, "0001-0002" and a stored string 2 that the key
// replaces), two 16-bit values and the five-character archive key "Vorn!",
// whose first character is seed 0 ('V') at offset 0, reached through an index
// sum that wraps (65535 + 1). The offsets of its fields let tests damage it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct GameDatFixture {
    static constexpr std::array<uint8_t, 3> kSeeds{0x56, 0x13, 0x9A};  // seed 0 is 'V'
    static const std::string& Title();                                // CP932
    static constexpr const char* kKey = "Vorn!";

    std::vector<uint8_t> plain;  // the unscrambled image
    size_t settingCountAt = 0, stringCountAt = 0, firstStringAt = 0, endOffsetAt = 0, keyLengthAt = 0,
           valueCountAt = 0, listOffsetsAt = 0, firstList = 0, secondList = 0, characters = 0, endByteAt = 0;

    // The file's bytes, scrambled with the given seeds.
    std::vector<uint8_t> File(std::array<uint8_t, 3> seeds = kSeeds) const;
    // Overwrites an int32 field of the plain image.
    GameDatFixture& Patch(size_t at, int32_t value);
};

GameDatFixture BuildGameDatFixture();

}  // namespace vorn::test
