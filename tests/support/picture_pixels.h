// Pixels of the kinds a game ships, for pictures written in any format:
// photographs (soft shapes and grain, which no format packs much) and drawn
// game pictures (tiles and sprites, which pack to a fraction).
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::test {

// A photograph's worth of colour as 0x00RRGGBB, rows top to bottom:
// gradients, soft shapes and grain.
std::vector<uint32_t> PhotoPixels(int width, int height, uint32_t seed);

// Tiles of 16 x 16 as 0x00RRGGBB: flat colour, gradients, dithered noise and
// checks against the colour key (254, 0, 254), one kind each, as a tileset
// or a drawn background holds them.
std::vector<uint32_t> TilePixels(int width, int height, uint32_t seed);

}  // namespace vorn::test
