// Pictures at the sizes the renderers once dropped, through the library's
// public entries on a private X server: a picture of 4096 rows turned and
// one 40000 pixels wide shown at its far end, plain, halved and turned, in
// each of the three screen modes; one of 8191 x 512 turned at a hundredth
// of its size and about it; without OpenGL, pictures up to the 65535
// pixels a side may have, and the refusal of larger ones. Memory surfaces
// and software rendering agree pixel for pixel, OpenGL within a pixel's
// rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "media/graphics/entries.h"
#include "media/screen/entries.h"
#include "tests/support/frame_match.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kBackground = 0x3C465A;
constexpr int kTallW = 64, kTallH = 4096, kWideW = 40000, kWideH = 4;

// Every row of the tall picture and every column of the wide one has a
// colour of its own, none the background.
uint32_t Tall(int x, int y) {
    return uint32_t(y & 0xFF) << 16 | uint32_t(y >> 8) << 8 | uint32_t(x * 4);
}
uint32_t Wide(int x, int y) {
    return uint32_t(x & 0xFF) << 16 | uint32_t(x >> 8) << 8 | uint32_t(64 + y * 32);
}

std::vector<uint32_t> Painted(int w, int h, uint32_t (*colour)(int, int)) {
    std::vector<uint32_t> p;
    p.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(colour(x, y));
    return p;
}

uint32_t At(const Frame& f, int x, int y) {
    return f[size_t(y) * 640 + size_t(x)];
}

// The frame with the rectangle painted over in the background.
Frame Cut(Frame f, int x1, int y1, int x2, int y2) {
    if (f.empty()) return f;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) f[size_t(y) * 640 + size_t(x)] = kBackground;
    return f;
}

class LargePictures : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        std::ofstream("tall.png", std::ios::binary)
            << BuildPngRgb(kTallW, kTallH, Painted(kTallW, kTallH, Tall));
        std::ofstream("wide.png", std::ios::binary)
            << BuildPngRgb(kWideW, kWideH, Painted(kWideW, kWideH, Wide));
        ASSERT_EQ(UseRealWindow(), 0);
    }
    void TearDown() override { RestoreLibraryFlags(); }

    static void Background() {
        EXPECT_EQ(SetDrawScreen(-2), 0);
        EXPECT_EQ(DrawBox(0, 0, 640, 480, int(GetColorCode(0x3C, 0x46, 0x5A)), 1), 0);
    }

    static Frame TallScene() {
        Background();
        const int tall = LoadGraph("tall.png");
        EXPECT_GE(tall, 0);
        // A quarter turn about (2057, 40): row v on column 4105 - v (rows 4095
        // down from column 10), column u on line u + 8.
        EXPECT_EQ(DrawRotaGraph(2057, 40, 1.0, kPi / 2, tall, 0, 0), 0);
        // As a game shows it: a tenth of its size, turned 10 degrees.
        EXPECT_EQ(DrawRotaGraph(500, 300, 0.1, kPi / 18, tall, 0, 0), 0);
        return BackScreenShot();
    }

    // The wide picture's columns 39900 to 39999 at x 0 to 99: plain on lines
    // 200 to 203, halved across and doubled down on lines 220 to 227,
    // turned by 0 about its centre on lines 248 to 251, and turned a little
    // about (-19900, 300): near line 340 there.
    static Frame WideScene() {
        Background();
        const int wide = LoadGraph("wide.png");
        EXPECT_GE(wide, 0);
        EXPECT_EQ(DrawGraph(-39900, 200, wide, 0), 0);
        EXPECT_EQ(DrawExtendGraph(-19950, 220, 50, 228, wide, 0), 0);
        EXPECT_EQ(DrawRotaGraph(-19900, 250, 1.0, 0.0, wide, 0, 0), 0);
        EXPECT_EQ(DrawRotaGraph(-19900, 300, 1.0, 0.002, wide, 0, 0), 0);
        return BackScreenShot();
    }

    // OpenGL and software rendering agree but for a pixel's rounding.
    static void ExpectAlike(const Frame& gl, const Frame& soft, int limit) {
        VORN_REQUIRE_GL(!gl.empty(), "the OpenGL device did not start");
        int worst = 0;
        const int far = UnmatchedPixels(gl, soft, &worst);
        std::printf("OpenGL against software: %d pixels unmatched, worst %d\n", far, worst);
        EXPECT_LE(far, limit);
    }

    // The scene in each mode; memory surfaces and software drawing must agree
    // to the pixel (the OpenGL frame may be empty where no device started).
    struct Modes {
        Frame gl, memory, soft;
    };
    static Modes DrawEveryMode(Frame (*scene)()) {
        Modes m{DrawInMode(DrawMode::kOpenGl, scene), DrawInMode(DrawMode::kMemorySurfaces, scene),
                DrawInMode(DrawMode::kSoftware, scene)};
        EXPECT_EQ(m.memory.size(), 640u * 480u) << "memory surfaces did not come up";
        EXPECT_EQ(m.soft.size(), 640u * 480u) << "software rendering did not come up";
        if (m.memory.size() == m.soft.size()) {
            int worst = 0;
            EXPECT_EQ(UnmatchedPixels(m.memory, m.soft, &worst), 0) << "worst " << worst;
        }
        return m;
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

// The tall picture in every mode: a game's picture of 4096 rows turned.
TEST_F(LargePictures, TallPictureTurnedInEveryMode) {
    const auto [gl, memory, soft] = DrawEveryMode(TallScene);
    if (HasFailure()) return;
    for (int x : {10, 11, 320, 639})
        for (int y : {8, 40, 71})
            EXPECT_EQ(At(soft, x, y), Tall(y - 8, 4105 - x)) << "at " << x << "," << y;
    EXPECT_EQ(At(soft, 9, 40), kBackground) << "past the last row";
    for (const auto& [name, f] : {std::pair{"software", &soft}, std::pair{"memory", &memory},
                                  std::pair{"OpenGL", &gl}}) {
        if (f->empty()) continue;
        SCOPED_TRACE(name);
        EXPECT_GT(PixelsOtherThanIn(*f, kBackground, 10, 8, 640, 72), 620 * 60) << "turned";
        EXPECT_GT(PixelsOtherThanIn(*f, kBackground, 440, 90, 560, 480), 1500) << "at 10%";
    }
    // At a tenth of its size each renderer picks its own rows out of every
    // ten: only the picture at full size is compared.
    ExpectAlike(Cut(gl, 440, 90, 560, 480), Cut(soft, 440, 90, 560, 480), 40);
}

// The wide picture in every mode.
TEST_F(LargePictures, WidePictureShownAtItsFarEnd) {
    const auto [gl, memory, soft] = DrawEveryMode(WideScene);
    if (HasFailure()) return;
    for (int x : {0, 28, 99})
        for (int r = 0; r < kWideH; ++r) {
            EXPECT_EQ(At(soft, x, 200 + r), Wide(39900 + x, r)) << "plain, at " << x;
            EXPECT_EQ(At(soft, x, 248 + r), Wide(39900 + x, r)) << "turned by 0, at " << x;
        }
    EXPECT_EQ(At(soft, 100, 201), kBackground) << "past the end";
    // Halved: x shows a column next to 39900 + 2x, row 1 on line 223.
    for (int x = 0; x < 50; ++x) {
        const uint32_t p = At(soft, x, 223);
        const int column = int(p >> 8 & 0xFF) << 8 | int(p >> 16 & 0xFF);
        EXPECT_NEAR(column, 39900 + 2 * x, 1) << x;
        EXPECT_EQ(p & 0xFF, 96u) << x;
    }
    for (const auto& [name, f] : {std::pair{"software", &soft}, std::pair{"memory", &memory},
                                  std::pair{"OpenGL", &gl}}) {
        if (f->empty()) continue;
        SCOPED_TRACE(name);
        EXPECT_GT(PixelsOtherThanIn(*f, kBackground, 0, 200, 100, 204), 390) << "plain";
        EXPECT_GT(PixelsOtherThanIn(*f, kBackground, 0, 220, 50, 228), 390) << "halved";
        EXPECT_GT(PixelsOtherThanIn(*f, kBackground, 0, 248, 100, 252), 390) << "turned by 0";
        EXPECT_GT(PixelsOtherThanIn(*f, kBackground, 0, 330, 100, 350), 300) << "turned";
    }
    ExpectAlike(gl, soft, 40);
}

// A flat 8191 x 512 picture turned at a two-hundredth to a fiftieth of its
// size, one in each quarter of the screen: each covers the pixels the
// mapping puts inside it, in every mode (OpenGL but for a pixel's rounding
// along its edges).
struct Shown {
    int x, y;
    double scale, degrees;
};
constexpr Shown kShownSmall[] = {
    {160, 120, 0.01, 90}, {480, 120, 0.01, 100}, {160, 360, 0.02, 270.3}, {480, 360, 0.005, 90.2}};

TEST_F(LargePictures, LargePictureTurnedSmallInEveryMode) {
    constexpr int kW = 8191, kH = 512;
    const auto [gl, memory, soft] = DrawEveryMode([] {
        Background();
        const int flat = MakeGraph(kW, kH, 0);
        EXPECT_GE(flat, 0);
        EXPECT_EQ(FillGraph(flat, 0xF0, 0xC0, 0x30, 255), 0);
        for (const Shown& s : kShownSmall)
            EXPECT_EQ(DrawRotaGraph(s.x, s.y, s.scale, s.degrees * kPi / 180, flat, 0, 0), 0);
        return BackScreenShot();
    });
    if (HasFailure()) return;
    for (const Shown& s : kShownSmall) {
        SCOPED_TRACE(std::to_string(s.scale) + ", " + std::to_string(s.degrees) + " degrees");
        // The quarter of the screen it is shown in, the pixels whose point,
        // turned back and scaled up, lies inside the picture, and as many as
        // its edges are long, which OpenGL may round either way (the
        // software renderer maps the same points).
        const int x1 = s.x < 320 ? 0 : 320, y1 = s.y < 240 ? 0 : 240;
        const double c = std::cos(s.degrees * kPi / 180), n = std::sin(s.degrees * kPi / 180);
        int inside = 0;
        for (int y = y1; y < y1 + 240; ++y)
            for (int x = x1; x < x1 + 320; ++x) {
                const double dx = x - s.x, dy = y - s.y;
                const double u = (dx * c + dy * n) / s.scale + (kW >> 1);
                const double v = (dy * c - dx * n) / s.scale + (kH >> 1);
                inside += u >= 0 && v >= 0 && u < kW && v < kH;
            }
        const double edge = 2 * (kW + kH) * s.scale + 4;
        for (const auto& [name, f] : {std::pair{"software", &soft}, std::pair{"OpenGL", &gl}}) {
            if (f->empty()) continue;
            SCOPED_TRACE(name);
            EXPECT_NEAR(PixelsOtherThanIn(*f, kBackground, x1, y1, x1 + 320, y1 + 240), inside,
                        f == &soft ? edge / 8 : edge);
        }
    }
}

// Without OpenGL a picture's sides are 16-bit: one 65535 pixels wide loads
// and shows its last column, plain and turned, and the memory surfaces'
// picture is the software renderer's; a side beyond is refused, and
// standard error names the bound.
TEST_F(LargePictures, SixteenBitSidesWithoutOpenGl) {
    constexpr int kEdge = 65535;
    std::ofstream("edge.png", std::ios::binary) << BuildPngRgb(kEdge, 2, Painted(kEdge, 2, Wide));
    std::ofstream("over.png", std::ios::binary) << BuildPngRgb(70000, 16, std::vector<uint32_t>(70000 * 16, 0x405060));
    std::ofstream("tall.png", std::ios::binary) << BuildPngRgb(16, 65536, std::vector<uint32_t>(16 * 65536, 0x405060));
    const std::string bound = " pixels a picture may be without OpenGL\n";
    const std::string refusals =
        "vorn: picture \"over.png\": a 70000 x 16 PNG picture, wider or taller than the 65535" + bound +
        "vorn: picture \"tall.png\": a 16 x 65536 PNG picture, wider or taller than the 65535" + bound;
    std::string err;
    auto scene = [&] {
        Background();
        const int edge = LoadGraph("edge.png");
        EXPECT_GE(edge, 0);
        // Columns 65435 to 65534 at x 0 to 99: plain on lines 200 and 201,
        // turned by 0 about the picture's middle (half a pixel off with an
        // odd width) on lines 248 and 249.
        EXPECT_EQ(DrawGraph(100 - kEdge, 200, edge, 0), 0);
        EXPECT_EQ(DrawRotaGraph(100 - (kEdge + 1) / 2, 249, 1.0, 0.0, edge, 0, 0), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGraph("over.png"), -1);
        EXPECT_EQ(LoadGraph("tall.png"), -1);
        err = testing::internal::GetCapturedStderr();
        return BackScreenShot();
    };
    const Frame memory = DrawInMode(DrawMode::kMemorySurfaces, scene);
    EXPECT_EQ(err, refusals) << "memory surfaces";
    err.clear();
    const Frame soft = DrawInMode(DrawMode::kSoftware, scene);
    EXPECT_EQ(err, refusals) << "software";
    ASSERT_EQ(memory.size(), 640u * 480u) << "memory surfaces did not come up";
    ASSERT_EQ(soft.size(), 640u * 480u) << "software rendering did not come up";
    int worst = 0;
    EXPECT_EQ(UnmatchedPixels(memory, soft, &worst), 0) << "worst " << worst;
    for (int x = 0; x < 100; ++x)
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(At(soft, x, 200 + r), Wide(kEdge - 100 + x, r)) << "plain, at " << x;
            const uint32_t p = At(soft, x, 248 + r);
            EXPECT_NEAR(int(p >> 8 & 0xFF) << 8 | int(p >> 16 & 0xFF), kEdge - 100 + x, 1) << "turned, at " << x;
            EXPECT_EQ(p & 0xFF, 64u + 32u * uint32_t(r)) << "turned, at " << x;
        }
    EXPECT_EQ(At(soft, 100, 200), kBackground) << "past the end";
}

}  // namespace
}  // namespace vorn::test
