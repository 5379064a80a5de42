// Rotated drawing of large sources: 4096 rows and more, 8192 pixels a side
// and more, 40000 pixels wide, and centres far from the origin, against the
// double-precision model on clean angles. Each case says whether its
// positions fit the 32-bit fixed point or are drawn in 64 bits by tiles, so
// that both ways are reached.
#include <gtest/gtest.h>

#include <cstdint>

#include "media/softrender/transform.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/rota_model.h"

namespace vorn {
namespace {

using test::DestImage;
using test::kPi;
using test::kUntouched;
using test::Labelled;
using test::ModelRota;

constexpr int kDestW = 64, kDestH = 48;

struct LargeCase {
    const char* what;
    int w, h, cx, cy;
    double angle, cosine, sine;
    float scale;
    bool wide;
    // A texel the drawing must show somewhere: the far end the case is about.
    int farU, farV;
};

// Every case scale is exact in binary or keeps each position far from a
// texel's edge, so the fixed point shows what the model does.
const LargeCase kLargeCases[] = {
    // A quarter turn puts row v at column 4105 - v: rows 4095 down to 4042
    // fill columns 10 to 63.
    {"4096 rows, a quarter turn", 64, 4096, 2057, 20, kPi / 2, 0, 1, 1.0f, false, 40, 4095},
    // Upright: row v on line v - 4048, rows 4048 to 4095.
    {"4096 rows, upright", 8, 4096, 30, -2000, 0, 1, 0, 1.0f, false, 4, 4095},
    // Column u at x u - 32740: 32740 to 32803, across x 32767 and the tile
    // edge at 32768.
    {"40000 wide, across x 32768", 40000, 3, -12740, 20, 0, 1, 0, 1.0f, true, 32768, 2},
    // Columns 39950 to 39999 at x 0 to 49; from x 50 on nothing.
    {"40000 wide, its right end", 40000, 3, -19950, 20, 0, 1, 0, 1.0f, true, 39999, 0},
    // Doubled and turned a quarter: column u on line 2 u - 40940, 20470 to
    // 20493, across the tile edge at 20480.
    {"40000 wide, doubled, a quarter turn", 40000, 3, 30, -940, kPi / 2, 0, 1, 2.0f, true, 20480,
     1},
    // A half turn of 9000 rows: row v on line 8200 - v, rows 8153 to 8200,
    // across the tile edge at 8192.
    {"9000 rows, a half turn", 3, 9000, 30, 3700, kPi, -1, 0, 1.0f, true, 1, 8192},
    // Quartered: 4 texels a pixel, columns 3968 to 4220 across the tile
    // edge at the centre, 4096.
    {"8192 wide, quartered", 8192, 5, 32, 24, 0, 1, 0, 0.25f, true, 4096, 2},
    // A 16-pixel source scaled by 2000 reaches the screen from a centre at
    // 8192: texel 3 (u 3.904 to 3.936), row 8 from the centre line down.
    {"centre beyond 8191", 16, 16, 8192, 0, 0, 1, 0, 2000.0f, true, 3, 8},
};

TEST(RotaLarge, LargeSourcesMatchTheModel) {
    for (const LargeCase& c : kLargeCases) {
        SCOPED_TRACE(c.what);
        Labelled source(c.w, c.h);
        DestImage dest(kDestW, kDestH);
        dest.Fill(kUntouched);
        SoftDrawState state;
        state.DrawArea = {0, 0, kDestW, kDestH};
        RotaGeometry g;
        ASSERT_TRUE(RotaSetup(state.DrawArea, c.w, c.h, c.cx, c.cy, float(c.angle), c.scale, &g));
        EXPECT_EQ(g.wide, c.wide);
        ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), c.cx, c.cy,
                                 float(c.angle), c.scale, 0, 0, nullptr),
                  kDrawDone);
        int drawn = 0, mismatched = 0;
        bool farShown = false;
        for (int y = 0; y < kDestH; ++y)
            for (int x = 0; x < kDestW; ++x) {
                const auto want = ModelRota(x, y, c.cx, c.cy, c.cosine, c.sine, c.scale, c.w, c.h);
                const uint32_t got = dest.Get(x, y);
                if (got != want.value_or(kUntouched) && ++mismatched <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": got " << got
                                  << " want " << want.value_or(kUntouched);
                drawn += want.has_value();
                farShown = farShown || got == Labelled::Label(c.farU, c.farV);
            }
        EXPECT_EQ(mismatched, 0);
        EXPECT_GT(drawn, 0);
        EXPECT_TRUE(farShown) << "texel " << c.farU << "," << c.farV;
        EXPECT_TRUE(dest.Pixels().GuardIntact());
    }
}

}  // namespace
}  // namespace vorn
