// Autotiles: the shape code a map cell takes from its neighbours, and the
// animated water image whose quarters the shapes pick.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/mkgame/image.h"

namespace vorn::mkgame {

// The shape of one quarter: 0 open water, 1 an inner corner (only the
// diagonal neighbour differs), 2 a shore at the quarter's outer column,
// 3 a shore at its outer row, 4 an outer corner.
int AutotileShape(bool sameHorizontal, bool sameVertical, bool sameDiagonal);
// The four decimal digits of a cell (top-left, top-right, bottom-left,
// bottom-right quarter) from whether the neighbour at (dx, dy) is the same.
int32_t AutotileShapeCode(const std::function<bool(int dx, int dy)>& same);
// Quarters of 16 x 16: two columns per frame, two rows per shape.
Image WaterAutotile(int frames);

}  // namespace vorn::mkgame
