#include "tools/mkgame/autotile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorn::mkgame {
namespace {

// The shape code of the middle cell of a 3 x 3 picture ('~' the autotile).
int32_t CodeOf(const std::vector<std::string>& rows) {
    return AutotileShapeCode(
        [&](int dx, int dy) { return rows[size_t(1 + dy)][size_t(1 + dx)] == '~'; });
}

TEST(Autotile, ShapeDigitsFollowTheNeighbours) {
    struct Case {
        std::vector<std::string> rows;
        int32_t code;
    };
    const Case cases[] = {
        {{"~~~", "~~~", "~~~"}, 4444},
        {{".~~", "~~~", "~~."}, 3443},  // inner corners top-left and bottom-right
        {{"...", ".~.", "..."}, 0},     // a single pond cell
        {{"...", "~~~", "~~~"}, 2244},  // the north shore
        {{"~~.", "~~.", "~~."}, 4141},  // the east shore
        {{"...", ".~~", ".~~"}, 214},   // the north-west corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeOf(c.rows), c.code) << c.rows[0] << "/" << c.rows[1] << "/" << c.rows[2];
}

TEST(Autotile, WaterImageHasQuartersForEveryFrameAndShape) {
    const Image image = WaterAutotile(4);
    EXPECT_EQ(image.width(), 4 * 32);   // two quarter columns per frame
    EXPECT_EQ(image.height(), 5 * 32);  // two quarter rows per shape
    // Open water (shape 4) has no land; an outer corner's (shape 0) outer
    // pixel is land; frames differ.
    const Rgba corner = image.At(0, 0);
    EXPECT_NE(corner, image.At(8, 4 * 32 + 8));
    std::set<uint32_t> frames;
    for (int f = 0; f < 4; ++f) {
        uint32_t sum = 0;
        for (int y = 4 * 32; y < 5 * 32; ++y)
            for (int x = 0; x < 32; ++x) sum = sum * 31 + image.At(f * 32 + x, y).b;
        frames.insert(sum);
    }
    EXPECT_EQ(frames.size(), 4u);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_FALSE(image.At(x, y).transparent()) << x << "," << y;
}

}  // namespace
}  // namespace vorn::mkgame
