// A small map file written field by field from the map file's layout with
// ByteWriter, apart from the game's writer, to pin the format: a 3 x 2 map on
// tileset 2 whose two events are stored with ids 3 and 1 (so the reader must
// sort them). Event 3 has two pages: the first with a graphic, conditions, a
// custom route of two move commands and three commands (a message, a
// move-route command with its route, a blank end); the second with no
// commands. Event 1 has one page holding one command of no arguments.
// Offsets of its fields let tests damage it; Expected() is what it reads as,
// built with the map builder. The game's writer, given those events in file
// order, writes exactly these bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/data/map_data.h"

namespace vorn::test {

struct MapFixture {
    static constexpr std::array<uint8_t, 3> kSeeds{0x2B, 0xE4, 0x07};
    static constexpr int32_t kWidth = 3, kHeight = 2;
    static int32_t CellValue(int layer, int32_t x, int32_t y);

    std::vector<uint8_t> plain;  // the unscrambled image
    size_t markerAt = 0, widthAt = 0, heightAt = 0, eventCountAt = 0, cellsAt = 0, firstEventAt = 0,
           pageCountAt = 0, eventExtraCountAt = 0, routeCountAt = 0, moveArgumentCountAt = 0,
           commandCountAt = 0, argumentCountAt = 0, stringCountAt = 0, routeByteAt = 0, pageExtraCountAt = 0,
           endAt = 0;

    // The file's bytes, scrambled with the given seeds.
    std::vector<uint8_t> File(std::array<uint8_t, 3> seeds = kSeeds) const;
    // Overwrites an int32 or a byte of the plain image.
    MapFixture& Patch(size_t at, int32_t value);
    MapFixture& PatchByte(size_t at, uint8_t value);

    static MapData Expected();
};

MapFixture BuildMapFixture();

}  // namespace vorn::test
