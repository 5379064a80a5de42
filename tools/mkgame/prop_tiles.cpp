#include "tools/mkgame/prop_tiles.h"

namespace vorn::mkgame {

namespace {

const Rgba kShadow = Rgba::Hex(0x000000, 70);

}  // namespace

// A grey slab with a rounded top and carved lines, on a low plinth.
void StoneTablet(Image& t) {
    const Rgba stone = Rgba::Hex(0x9c9ca8);
    t.FillEllipse(16, 29, 11, 3, kShadow);
    t.FillRect(6, 25, 20, 5, stone.Shade(-0.35));
    t.FillRect(9, 10, 14, 16, stone.Shade(-0.35));
    t.FillEllipse(16, 10, 7, 6, stone.Shade(-0.35));
    t.FillRect(10, 10, 12, 15, stone);
    t.FillEllipse(16, 10, 6, 5, stone);
    t.FillRect(10, 9, 2, 16, stone.Shade(0.3));
    for (int y : {10, 14, 18, 22}) t.FillRect(13, y, 6, 1, stone.Shade(-0.5));
}

// A wooden handle with a red knob, leaning out of an iron box.
void Lever(Image& t) {
    const Rgba iron = Rgba::Hex(0x4a4e58), wood = Rgba::Hex(0x8a5a30);
    t.FillEllipse(16, 29, 10, 3, kShadow);
    for (int i = 0; i < 14; ++i) t.FillRect(15 + i / 2, 20 - i, 3, 2, wood.Shade(i % 4 == 0 ? -0.3 : 0.0));
    t.FillEllipse(23, 6, 3.5, 3.5, Rgba::Hex(0xc83a2e));
    t.FillEllipse(22, 5, 1.2, 1.2, Rgba::Hex(0xf08a7a));
    t.FillRect(8, 19, 16, 10, iron.Shade(-0.35));
    t.FillRect(9, 20, 14, 8, iron);
    t.FillRect(9, 20, 14, 2, iron.Shade(0.3));
    for (int x : {11, 20}) t.Set(x, 25, iron.Shade(0.5));
}

// A wide board on two posts with notes pinned to it.
void NoticeBoard(Image& t) {
    const Rgba wood = Rgba::Hex(0x7a4e2a);
    t.FillEllipse(16, 30, 13, 2, kShadow);
    for (int x : {5, 24}) t.FillRect(x, 16, 3, 15, wood.Shade(-0.35));
    t.FillRect(1, 3, 30, 17, wood.Shade(-0.45));
    t.FillRect(2, 4, 28, 15, wood);
    t.FillRect(1, 1, 30, 3, Rgba::Hex(0xa83a2e));
    const struct {
        int x, y, w, h;
        uint32_t colour;
    } kNotes[] = {{4, 6, 8, 10, 0xf4f0e0}, {14, 5, 7, 7, 0xf5d98a}, {22, 7, 6, 9, 0xe8eef8}};
    for (const auto& n : kNotes) {
        t.FillRect(n.x, n.y, n.w, n.h, Rgba::Hex(n.colour));
        t.Set(n.x + n.w / 2, n.y, Rgba::Hex(0xc83a2e));
        for (int y = n.y + 3; y < n.y + n.h - 1; y += 2) t.FillRect(n.x + 1, y, n.w - 2, 1, Rgba::Hex(0x6a6a70));
    }
}

}  // namespace vorn::mkgame
