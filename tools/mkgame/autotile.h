// Autotiles: the shape code a map cell takes from its neighbours, and the
// animated water image whose quarters the shapes pick.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/mkgame/image.h"

namespace vorn::mkgame {

// The shape of one quarter, as the game's tile painting shapes it: 4 open
// water (the vertical, horizontal and diagonal neighbours all the same), 3 an
// inner corner (only the diagonal one differs), 1 a shore at the quarter's
// outer column (only the vertical one is the same), 2 a shore at its outer
// row (only the horizontal one), 0 an outer corner (neither).
int AutotileShape(bool sameHorizontal, bool sameVertical, bool sameDiagonal);
// The four decimal digits of a cell (top-left, top-right, bottom-left,
// bottom-right quarter) from whether the neighbour at (dx, dy) is the same.
int32_t AutotileShapeCode(const std::function<bool(int dx, int dy)>& same);
// Quarters of 16 x 16: two columns per frame, two rows per shape.
Image WaterAutotile(int frames);

}  // namespace vorn::mkgame
