// Rotated drawing: which destination pixel shows which source pixel, against
// a double-precision model of the mapping on clean angles and scales, and
// the arguments that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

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
using test::SourceImage;


struct Clean {
    double angle, cosine, sine;
    float scale;
};

TEST(RotaDraw, CleanAnglesAndScalesMatchTheModel) {
    const int w = 7, h = 5, cx = 15, cy = 12;
    Labelled source(w, h);
    for (const Clean c :
         {Clean{0, 1, 0, 1}, Clean{0, 1, 0, 2}, Clean{kPi / 2, 0, 1, 1}, Clean{kPi / 2, 0, 1, 2},
          Clean{-kPi / 2, 0, -1, 1}, Clean{kPi, -1, 0, 2}}) {
        DestImage dest(32, 26);
        dest.Fill(kUntouched);
        SoftDrawState state;
        ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), cx, cy, float(c.angle),
                                 c.scale, 0, 0, nullptr),
                  kDrawDone);
        int drawn = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 32; ++x) {
                const auto want = ModelRota(x, y, cx, cy, c.cosine, c.sine, c.scale, w, h);
                EXPECT_EQ(dest.Get(x, y), want.value_or(kUntouched))
                    << "angle " << c.angle << " scale " << c.scale << " at " << x << "," << y;
                drawn += want.has_value();
            }
        EXPECT_EQ(drawn, int(w * h * c.scale * c.scale));
        EXPECT_TRUE(dest.Pixels().GuardIntact());
    }
}

TEST(RotaDraw, WorkedPlacements) {
    Labelled source(7, 4);
    DestImage dest(20, 20);
    dest.Fill(kUntouched);
    SoftDrawState state;
    ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), 10, 10, 0.0f, 1.0f, 0, 0,
                             nullptr),
              kDrawDone);
    // Width 7: the left edge 3 pixels left of the centre.
    EXPECT_EQ(dest.Get(7, 8), Labelled::Label(0, 0));
    EXPECT_EQ(dest.Get(6, 8), kUntouched);
    EXPECT_EQ(dest.Get(13, 11), Labelled::Label(6, 3));

    // A quarter turn: the top row becomes a column right of the centre, read downward.
    dest.Fill(kUntouched);
    ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), 10, 10, float(kPi / 2),
                             1.0f, 0, 0, nullptr),
              kDrawDone);
    for (int u = 0; u < 7; ++u) EXPECT_EQ(dest.Get(12, 7 + u), Labelled::Label(u, 0)) << u;
}

// Ordinary angles and scales against values worked out by hand from the
// mapping: destination pixel (x, y), with dx = x - cx and dy = y - cy, shows
// texel (floor u, floor v) where u = (dx cos a + dy sin a) / scale + (w >> 1)
// and v = (dy cos a - dx sin a) / scale + (h >> 1); the box runs from the
// corners' smallest whole pixel - 2 to their largest + 4. Every probe lies at
// least 0.15 texel from a texel edge, far beyond the fixed point's error.
struct Probe {
    int x, y;
    int u, v;  // -1: outside the source, the pixel stays untouched
};
struct HandCase {
    const char* what;
    int w, h, cx, cy;
    double angle;
    float scale;
    Rect box;
    Probe probes[8];
};

const HandCase kHandCases[] = {
    // cos .866, sin .5. Corners (-4,-3) (-4,3) (4,3) (4,-3) land at
    // (18.04, 15.40) (15.04, 20.60) (21.96, 24.60) (24.96, 19.40): box x
    // 15 - 2 .. 24 + 4, y 15 - 2 .. 24 + 4.
    {"30 degrees", 8, 6, 20, 20, kPi / 6, 1.0f, {13, 13, 28, 28},
     {{18, 16, 0, 0},     // dx -2 dy -4: u -1.73 - 2 + 4 = .27, v 1 - 3.46 + 3 = .54
      {18, 15, -1, -1},   // dx -2 dy -5: u -.23
      {17, 20, 1, 4},     // dx -3 dy 0: u -2.60 + 4 = 1.40, v 1.5 + 3 = 4.5
      {15, 21, -1, -1},   // dx -5 dy 1: v 2.5 + .87 + 3 = 6.37
      {22, 24, 7, 5},     // dx 2 dy 4: u 1.73 + 2 + 4 = 7.73, v -1 + 3.46 + 3 = 5.46
      {22, 25, -1, -1},   // dx 2 dy 5: u 8.23
      {23, 20, 6, 1},     // dx 3 dy 0: u 6.60, v -1.5 + 3 = 1.5
      {25, 19, -1, -1}}},  // dx 5 dy -1: v -2.5 - .87 + 3 = -.37
    // cos .707, sin -.707, scale 1.5: u = .471 (dx - dy) + 4, v = .471 (dx + dy) + 3.
    // Half sizes 6 and 4.5; corners at (12.58, 21.06) (18.94, 27.43)
    // (27.43, 18.94) (21.06, 12.58): box 10 .. 31 both ways.
    {"-45 degrees, scale 1.5", 8, 6, 20, 20, -kPi / 4, 1.5f, {10, 10, 31, 31},
     {{13, 21, 0, 0},     // dx -7 dy 1: u -3.77 + 4 = .23, v -2.83 + 3 = .17
      {12, 21, -1, -1},   // dx -8 dy 1: u -.24
      {19, 27, 0, 5},     // dx -1 dy 7: u .23, v 2.83 + 3 = 5.83
      {19, 28, -1, -1},   // dx -1 dy 8: v 6.30
      {27, 19, 7, 5},     // dx 7 dy -1: u 7.77, v 5.83
      {28, 19, -1, -1},   // dx 8 dy -1: u 8.24
      {21, 13, 7, 0},     // dx 1 dy -7: u 7.77, v .17
      {21, 12, -1, -1}}},  // dx 1 dy -8: v -.30
    // 2 radians: cos -.416, sin .909; scale 2, width 5 (half 2): u = (-.416 dx
    // + .909 dy) / 2 + 2, v = (-.909 dx - .416 dy) / 2 + 2. Corners (-5,-4)
    // (-5,4) (5,4) (5,-4) land at (21.72, 13.12) (14.44, 9.79) (10.28, 18.88)
    // (17.56, 22.21): box x 10 - 2 .. 21 + 4, y 9 - 2 .. 22 + 4.
    {"2 radians, scale 2, odd width", 5, 4, 16, 16, 2.0, 2.0f, {8, 7, 25, 26},
     {{20, 14, 0, 0},     // dx 4 dy -2: u (-1.66 - 1.82) / 2 + 2 = .26, v (-3.64 + .83) / 2 + 2 = .60
      {22, 13, -1, -1},   // dx 6 dy -3: u -.61
      {14, 12, 0, 3},     // dx -2 dy -4: u (.83 - 3.64) / 2 + 2 = .60, v (1.82 + 1.66) / 2 + 2 = 3.74
      {14, 10, -1, -1},   // dx -2 dy -6: v 4.16
      {11, 19, 4, 3},     // dx -5 dy 3: u (2.08 + 2.73) / 2 + 2 = 4.40, v (4.55 - 1.25) / 2 + 2 = 3.65
      {10, 18, -1, -1},   // dx -6 dy 2: v 4.31
      {17, 22, 4, 0},     // dx 1 dy 6: u (-.42 + 5.46) / 2 + 2 = 4.52, v (-.91 - 2.50) / 2 + 2 = .30
      {18, 22, -1, -1}}},  // dx 2 dy 6: v -.16
    // .3 radians: cos .955, sin .296; scale .5 halves the picture: u = 2 (.955
    // dx + .296 dy) + 4, v = 2 (.955 dy - .296 dx) + 3. Corners (-2,-1.5)
    // (-2,1.5) (2,1.5) (2,-1.5) land at (18.53, 17.98) (17.65, 20.84)
    // (21.47, 22.02) (22.35, 19.16): box 15 .. 26 both ways.
    {"0.3 radians, scale 0.5", 8, 6, 20, 20, 0.3, 0.5f, {15, 15, 26, 26},
     {{19, 19, 1, 1},     // dx -1 dy -1: u 2 (-.955 - .296) + 4 = 1.50, v 2 (-.955 + .296) + 3 = 1.68
      {19, 18, -1, -1},   // dx -1 dy -2: v -.23
      {18, 20, 0, 4},     // dx -2 dy 0: u .18, v 1.18 + 3 = 4.18
      {17, 21, -1, -1},   // dx -3 dy 1: u -1.14
      {21, 21, 6, 4},     // dx 1 dy 1: u 6.50, v 4.32
      {21, 22, -1, -1},   // dx 1 dy 2: v 6.23
      {22, 20, 7, 1},     // dx 2 dy 0: u 7.82, v -1.18 + 3 = 1.82
      {23, 19, -1, -1}}},  // dx 3 dy -1: u 9.14
};

TEST(RotaDraw, OrdinaryAnglesMatchValuesWorkedByHand) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.what);
        Labelled source(c.w, c.h);
        DestImage dest(40, 40);
        dest.Fill(kUntouched);
        SoftDrawState state;
        state.DrawArea = {0, 0, 40, 40};
        RotaGeometry g;
        ASSERT_TRUE(RotaSetup(state.DrawArea, c.w, c.h, c.cx, c.cy, float(c.angle), c.scale, &g));
        EXPECT_EQ(g.box, c.box);
        ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), c.cx, c.cy,
                                 float(c.angle), c.scale, 0, 0, nullptr),
                  kDrawDone);
        for (const Probe& p : c.probes)
            EXPECT_EQ(dest.Get(p.x, p.y), p.u < 0 ? kUntouched : Labelled::Label(p.u, p.v))
                << "at " << p.x << "," << p.y;
        // Nothing lands outside the box.
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (x < c.box.left || x >= c.box.right || y < c.box.top || y >= c.box.bottom) {
                    ASSERT_EQ(dest.Get(x, y), kUntouched) << x << "," << y;
                }
            }
        }
    }
}

TEST(RotaDraw, ClippedBoxAndTheMirror) {
    Labelled source(6, 6);
    SoftDrawState state;
    state.DrawArea = {0, 0, 10, 10};
    DestImage dest(20, 20);
    dest.Fill(kUntouched);
    // Wholly outside the draw area: nothing.
    ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), 40, 40, 0.3f, 1.0f, 0, 0,
                             nullptr),
              kDrawDone);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(dest.Get(x, y), kUntouched);
    // Partly outside: only the inside is drawn.
    ASSERT_EQ(
        DrawMemImgRota(state, dest.Image(), source.image.Image(), 9, 9, 0.0f, 1.0f, 0, 0, nullptr),
        kDrawDone);
    EXPECT_EQ(dest.Get(9, 9), Labelled::Label(3, 3));
    EXPECT_EQ(dest.Get(10, 9), kUntouched);
    EXPECT_EQ(dest.Get(6, 6), Labelled::Label(0, 0));

    // The turn flag mirrors left-right through the four points.
    state.DrawArea = {0, 0, 20, 20};
    dest.Fill(kUntouched);
    ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), 10, 10, 0.0f, 1.0f, 0, 1,
                             nullptr),
              kDrawDone);
    // Texel column 0 sits at the right corner (x 13), column 6 (off the
    // source) at the left one, so the mirror lies one pixel right of the picture.
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(dest.Get(7, 7 + y), kUntouched) << y;
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dest.Get(8 + x, 7 + y), Labelled::Label(5 - x, y)) << x << "," << y;
    }
}

TEST(RotaDraw, RefusedArguments) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Labelled small(4, 4);
    // A mirror goes through the triangles, which keep their bound.
    SourceImage wideMirror(kTransformLimit, 1, kMemImgXrgb32, false, false, 0);
    SourceImage shortGraph(4, 3, kMemImgByte, false, false, 0);
    struct Case {
        const char* what;
        const MemImg* source;
        float angle, scale;
        const MemImg* graph;
        int turn;
    } cases[] = {
        {"scale 0", small.image.Image(), 0.5f, 0.0f, nullptr, 0},
        {"scale NaN", small.image.Image(), 0.5f, nan, nullptr, 0},
        {"scale infinite", small.image.Image(), 0.5f, inf, nullptr, 0},
        {"scale so small its inverse is infinite", small.image.Image(), 0.5f, 1e-39f, nullptr, 0},
        {"angle NaN", small.image.Image(), nan, 1.0f, nullptr, 0},
        {"angle infinite, mirrored", small.image.Image(), inf, 1.0f, nullptr, 1},
        {"corners beyond 2^61 in fixed point", small.image.Image(), 0.0f, 1e30f, nullptr, 0},
        {"mirrored, as wide as the triangle refuses", wideMirror.Image(), 0.5f, 1.0f, nullptr, 1},
        {"blend graph smaller than the source", small.image.Image(), 0.5f, 1.0f, shortGraph.Image(),
         0},
        {"no source", nullptr, 0.5f, 1.0f, nullptr, 0},
    };
    SoftDrawState state;
    for (const Case& c : cases) {
        DestImage dest(8, 8);
        dest.Fill(kUntouched);
        EXPECT_EQ(DrawMemImgRota(state, dest.Image(), c.source, 4, 4, c.angle, c.scale, 0, c.turn,
                                 c.graph),
                  kDrawRefused)
            << c.what;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(dest.Get(x, y), kUntouched) << c.what;
        EXPECT_TRUE(dest.Pixels().GuardIntact());
    }
    // The triangle refuses what its fixed point cannot hold.
    SourceImage wide(kTransformLimit, 1, kMemImgXrgb32, false, false, 0);
    DestImage dest(4, 4);
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 1}};
    EXPECT_EQ(DrawMemImgTriangle(state, dest.Image(), wide.Image(), v, 0, nullptr, 0),
              kDrawRefused);
    EXPECT_EQ(DrawMemImgTriangle(state, dest.Image(), nullptr, v, 0, nullptr, 0), kDrawRefused);
    EXPECT_EQ(DrawMemImgTriangle(state, dest.Image(), small.image.Image(), nullptr, 0, nullptr, 0),
              kDrawRefused);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Corners at -0.5 pixel: the mirror hands the four-point drawing 0, not -1.
TEST(RotaDraw, MirrorCornersTruncateTowardZero) {
    RotaGeometry g;
    ASSERT_TRUE(RotaSetup(Rect{0, 0, 16, 16}, 3, 3, 1, 1, 0.0f, 1.0f, &g));
    EXPECT_EQ(g.cornerX[0], -(1 << 17));  // the top-left at x = -0.5
    EXPECT_EQ(g.cornerY[0], -(1 << 17));
    EXPECT_EQ(g.cornerX[0] / kFixOne, 0);
    EXPECT_EQ(g.box, (Rect{0, 0, 6, 6}));  // from -2 and to +4 pixels, clipped
}

// The four points' widened box decides whether the triangles run at all:
// points far beyond the draw area are not even checked against the
// fixed-point range, while visible ones are.
TEST(ModiDraw, PointsOutsideTheWidenedBoxDrawNothing) {
    SourceImage source(4, 4, kMemImgXrgb32, false, false, 0);
    DestImage dest(8, 8);
    dest.Fill(kUntouched);
    SoftDrawState state;
    state.DrawArea = {0, 0, 8, 8};
    const int right[8] = {10, 0, 20000, 0, 10, 4, 20000, 4};  // every x >= 8 + 2
    EXPECT_EQ(DrawMemImgModi(state, dest.Image(), source.Image(), right, 0, nullptr), kDrawDone);
    const int left[8] = {-20000, 0, -4, 0, -20000, 4, -4, 4};  // every x <= 0 - 4
    EXPECT_EQ(DrawMemImgModi(state, dest.Image(), source.Image(), left, 0, nullptr), kDrawDone);
    const int near[8] = {9, 0, 20000, 0, 9, 4, 20000, 4};  // the box reaches column 7
    EXPECT_EQ(DrawMemImgModi(state, dest.Image(), source.Image(), near, 0, nullptr), kDrawRefused);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dest.Get(x, y), kUntouched);
}

}  // namespace
}  // namespace vorn
