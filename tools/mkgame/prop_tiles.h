// Tiles of things that stand on the ground by themselves (a carved stone, a
// lever, a notice board): drawn on a transparent ground, so events show them
// on whatever cell they stand.
#pragma once

#include "tools/mkgame/image.h"

namespace vorn::mkgame {

void StoneTablet(Image& t);
void Lever(Image& t);
void NoticeBoard(Image& t);

}  // namespace vorn::mkgame
