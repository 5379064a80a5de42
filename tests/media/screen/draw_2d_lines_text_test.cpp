// Lines, alpha graphs and scaled text on the 2D path, in software rendering
// and on memory surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "media/font/entries.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/image/base_image.h"
#include "media/screen/draw_2d.h"
#include "media/softrender/box_line.h"
#include "tests/media/screen/draw_2d_fixture.h"

namespace vorn {
namespace {

using namespace test;

// No lines: the bracket refuses their empty rectangle on surfaces, while
// software drawing has nothing to prepare.
TEST_F(DrawOn2D, NoLinesFailOnSurfacesOnly) {
    for (const Mode& m : {kSoftware32, kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        const LineRecord line{2, 2, 6, 2, int(GetColorCodeBody(255, 255, 255)), 0};
        const int none = m.software ? 0 : -1;
        EXPECT_EQ(DrawLinesSurface(&line, 0), none);
        EXPECT_EQ(DrawLinesSurface(nullptr, 0), none);
        EXPECT_EQ(DrawLinesSurface(&line, -3), none);
        EXPECT_EQ(DrawLinesSurface(nullptr, 1), -1);
        EXPECT_EQ(DrawLinesSurface(&line, 1), 0);
        EXPECT_EQ(ScreenRgb(5, 2), 0xFFFFFFu);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// An image without alpha written into a graph with alpha: pixels of the
// transparent colour get alpha 0 and the rest full alpha, so a transparent
// draw leaves them out, as the texture graphs do.
TEST_F(DrawOn2D, TransparentColourBecomesAlphaInAlphaGraphs) {
    for (const Mode& m : {kSoftware32, kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        ASSERT_EQ(SetTransColor(254, 0, 254), 0);
        SetBackgroundColor2D(0x102030);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        const int g = MakeGraphCore(3, 1, 0, 1, 0);
        ASSERT_GE(g, 0);
        ASSERT_EQ(GetGraphData(g)->Flags.AlphaChFlag, 1);
        BaseImage image{};
        ASSERT_EQ(CreateXRGB32BaseImageBody(3, 1, &image), 0);
        SetBaseImagePixel(&image, 0, 0, 254, 0, 254, 255);
        SetBaseImagePixel(&image, 1, 0, 200, 10, 10, 255);
        SetBaseImagePixel(&image, 2, 0, 254, 0, 253, 255);  // one step off the key
        ASSERT_EQ(TransferImageToGraph(&image, nullptr, 0, 0, nullptr, g), 0);
        ReleaseBaseImageBody(&image);
        ASSERT_EQ(DrawGraph(10, 10, g, 1), 0);
        EXPECT_EQ(ScreenRgb(10, 10), 0x102030u);
        EXPECT_EQ(ScreenRgb(11, 10), 0xC80A0Au);
        EXPECT_EQ(ScreenRgb(12, 10), 0xFE00FDu);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// Pixels of the back screen in the rectangle that have the colour.
int CountRgb(uint32_t rgb, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += ScreenRgb(x, y) == rgb;
    return n;
}

// A scaled string is the font's text surface stretched by the scaled blit:
// every text pixel becomes a block of the rates, blended by the scaled
// blit's rule (at parameter 128 the weight 128/256, where the unscaled blit
// halves), and at rate 1 it is the unscaled string, pixel for pixel.
TEST_F(DrawOn2D, ScaledTextIsItsTextSurfaceStretched) {
    for (const Mode& m : {kSoftware32, kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        SetBackgroundColor2D(0x414141);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        const int font = CreateFontToHandle("", 16, -1, 0, -1, -1, 0, -1, 0);
        ASSERT_GE(font, 0);
        const int white = int(GetColorCodeBody(255, 255, 255));
        ASSERT_EQ(DrawStringToHandle(10, 10, "AB", white, font, 0, 0), 0);
        const int lit = CountRgb(0xFFFFFF, 0, 0, 100, 40);
        ASSERT_GT(lit, 20);

        ASSERT_EQ(SetDrawBlendMode(1, 128), 0);
        ASSERT_EQ(DrawExtendStringToHandle(10, 60, 2.0, 3.0, "AB", white, font, 0, 0), 0);
        // 0x41 + ((0xFF - 0x41) * 128 >> 8) = 0xA0; halving would give 0x9F.
        EXPECT_EQ(CountRgb(0xA0A0A0, 0, 50, 200, 200), 6 * lit);
        EXPECT_EQ(CountRgb(0x9F9F9F, 0, 50, 200, 200), 0);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(ScreenRgb(10 + 2 * (x / 2), 60 + 3 * (y / 3)) == 0xA0A0A0,
                          ScreenRgb(10 + x / 2, 10 + y / 3) == 0xFFFFFF)
                    << x << "," << y;

        // Rate 1: the unscaled string, also under blending.
        ASSERT_EQ(DrawStringToHandle(10, 200, "AB", white, font, 0, 0), 0);
        ASSERT_EQ(DrawExtendStringToHandle(60, 200, 1.0, 1.0, "AB", white, font, 0, 0), 0);
        for (int y = 200; y < 230; ++y)
            for (int x = 10; x < 50; ++x)
                ASSERT_EQ(ScreenRgb(x, y), ScreenRgb(x + 50, y)) << x << "," << y;
        EXPECT_GT(CountRgb(0x9F9F9F, 10, 200, 110, 230), 2 * 20);
        ASSERT_EQ(SetDrawBlendMode(0, 0), 0);

        // Rate 60: the screen-sized surface would pass the scaled blit's
        // limit, so only what the screen can show of it is stretched.
        std::vector<bool> small;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 11; ++i) small.push_back(ScreenRgb(20 + i, 20 + j) == 0xFFFFFF);
        const auto inked = std::count(small.begin(), small.end(), true);
        ASSERT_GT(inked, 0);
        ASSERT_LT(size_t(inked), small.size());
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        ASSERT_EQ(DrawExtendStringToHandle(-600, -600, 60.0, 60.0, "AB", white, font, 0, 0), 0);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ(ScreenRgb(60 * i + 29, 60 * j + 29) == 0xFFFFFF, small[size_t(j * 11 + i)])
                    << i << "," << j;
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

}  // namespace
}  // namespace vorn
