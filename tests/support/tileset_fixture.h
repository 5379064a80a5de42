// A "BasicData\TileSetData.dat" written field by field from its layout with
// ByteWriter, apart from the game's writer: two tilesets, the second with
// the attribute value 255 (1-byte version) or -1 and 0x1F0 (4-byte
// version). Offsets of its fields let tests damage it; Expected() is what
// it reads as.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/data/tileset.h"

namespace vorn::test {

struct TilesetFixture {
    static constexpr std::array<uint8_t, 3> kSeeds{0x91, 0x0C, 0x6E};

    uint8_t version = 0;
    std::vector<uint8_t> plain;
    size_t versionAt = 0, countAt = 0, firstSkippedAt = 0, secondRecordAt = 0, secondCheckAt = 0, secondTagCountAt = 0,
           secondAttributeCountAt = 0, endAt = 0;

    std::vector<uint8_t> File(std::array<uint8_t, 3> seeds = kSeeds) const;
    TilesetFixture& Patch(size_t at, int32_t value);
    TilesetFixture& PatchByte(size_t at, uint8_t value);
    TilesetList Expected() const;
};

// `version` 0xCF (1-byte attribute values) or 0xD0 (4-byte).
TilesetFixture BuildTilesetFixture(uint8_t version);

}  // namespace vorn::test
