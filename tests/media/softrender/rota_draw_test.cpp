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

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

constexpr uint32_t kUntouched = 0xDEADBEEF;
constexpr double kPi = 3.14159265358979323846;

// A source whose every texel names itself.
struct Labelled {
    SourceImage image;
    Labelled(int w, int h) : image(w, h, kMemImgXrgb32, false, false, 0) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.Set(x, y, Label(x, y));
    }
    static uint32_t Label(int x, int y) { return 0x01000000u | uint32_t(y) << 12 | uint32_t(x); }
};

// The mapping in double precision: pixel (x, y) turned back by the angle
// about (cx, cy), divided by the scale, from the integer half size.
// The angle comes as its exact cosine and sine (the library's cos(pi / 2) is
// not 0 and would move the model, not the drawing).
std::optional<uint32_t> ModelRota(int x, int y, int cx, int cy, double cosine, double sine,
                                  double scale, int w, int h) {
    const double dx = x - cx, dy = y - cy;
    const double u = (dx * cosine + dy * sine) / scale + (w >> 1);
    const double v = (-dx * sine + dy * cosine) / scale + (h >> 1);
    if (u < 0 || v < 0 || u >= w || v >= h) return std::nullopt;
    return Labelled::Label(int(std::floor(u)), int(std::floor(v)));
}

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
    SourceImage tall(2, kRotaRowLimit, kMemImgXrgb32, false, false, 0);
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
        {"scale beyond the fixed-point range", small.image.Image(), 0.0f, 1e6f, nullptr, 0},
        {"4096 rows", tall.Image(), 0.5f, 1.0f, nullptr, 0},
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
