// One scene through the library's public entries, drawn in each of the
// three screen modes on a private X server: by the OpenGL device, by memory
// surfaces when the device is refused, and by the software renderer. The
// pictures agree as the renderers' cross test of pictures asks, and each of
// them shows the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "media/font/entries.h"
#include "media/graphics/entries.h"
#include "media/screen/entries.h"
#include "media/system/entries.h"
#include "platform/text/text.h"
#include "tests/support/frame_match.h"
#include "tests/support/gl_display.h"
#include "tests/support/image_writers.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kKeyColour = 0xFE00FE;
constexpr uint32_t kBackground = 0x3C465A;  // (60, 70, 90)

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// w x h pixels, row by row, of colour(x, y).
template <class Colour>
std::vector<uint32_t> Painted(int w, int h, Colour colour) {
    std::vector<uint32_t> p;
    p.reserve(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(colour(x, y));
    return p;
}

// Gradients in both directions with small steps, never the key colour.
std::vector<uint32_t> Photo(int w, int h) {
    return Painted(w, h, [](int x, int y) {
        return uint32_t(40 + x * 3) << 16 | uint32_t(60 + y * 3) << 8 | uint32_t(30 + x + y);
    });
}

// A soft round cloud in an alpha channel.
std::vector<uint32_t> Cloud(int w, int h) {
    return Painted(w, h, [w, h](int x, int y) {
        const int dx = x - w / 2, dy = (y - h / 2) * 2, r = (w / 2) * (w / 2);
        const int d = dx * dx + dy * dy;
        const uint32_t a = d >= r ? 0 : uint32_t(255 - 255 * d / r);
        return a << 24 | 0xF0E8C0;
    });
}

// A grey level that steers the blend graph, rising gently across it: the
// renderers may place a sample half a pixel apart.
std::vector<uint32_t> Mask(int w, int h) {
    return Painted(w, h, [](int x, int y) {
        const uint32_t g = uint32_t(std::min(x * 2 + y, 255));
        return g << 16 | g << 8 | g;
    });
}

// Grey whose alpha is 0 on the left, 160 in the middle and 255 on the right.
std::vector<uint32_t> Veil(int w, int h) {
    return Painted(w, h, [](int x, int) {
        return (x < 24 ? 0u : x < 40 ? 160u : 255u) << 24 | 0x808080;
    });
}

// A blend image: 0 on the left half, full on the right.
std::vector<uint32_t> Halves(int w, int h) {
    return Painted(w, h, [w](int x, int) { return x < w / 2 ? 0u : 0xFFFFFFu; });
}

// The key colour on the left half, grey on the right.
std::vector<uint32_t> KeyedPanel(int w, int h) {
    return Painted(w, h, [w](int x, int) { return x < w / 2 ? kKeyColour : 0x646464u; });
}

// An 8-bit figure: the key colour (index 5) round a body whose colours run
// through the palette up to index 255, so that a key looked up in the wrong
// place shows or hides pixels.
std::string PaletteFigure() {
    BmpLayout bmp;
    bmp.width = 32;
    bmp.height = -48;
    bmp.bitCount = 8;
    for (int i = 0; i < 256; ++i)
        bmp.palette.push_back(uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(96 + i / 4));
    bmp.palette[5] = kKeyColour;
    bmp.colorsUsed = 256;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = (y - 24) * 2 / 3;
            const bool body = dx * dx + dy * dy < 150;
            bmp.pixels.push_back(!body ? 5u : (x + y) % 7 == 0 ? 255u : uint32_t(16 + x * 4 + y));
        }
    return BuildBmp(bmp);
}

class ThreeModes : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        WriteFile("photo.png", BuildPngRgb(64, 48, Photo(64, 48)));
        WriteFile("cloud.png", BuildPngRgba(96, 40, Cloud(96, 40)));
        WriteFile("mask.png", BuildPngRgb(96, 48, Mask(96, 48)));
        WriteFile("figure.bmp", PaletteFigure());
        WriteFile("veil.png", BuildPngRgba(64, 48, Veil(64, 48)));
        WriteFile("keyed.png", BuildPngRgb(64, 48, KeyedPanel(64, 48)));
        WriteFile("halves.png", BuildPngRgb(64, 48, Halves(64, 48)));
        ASSERT_EQ(UseRealWindow(), 0);
    }
    void TearDown() override { RestoreLibraryFlags(); }

    // The start of every scene: the key colour of the graphs loaded next, and
    // the background on the back screen.
    static void StartScene() {
        EXPECT_EQ(SetTransColor(254, 0, 254), 0);
        EXPECT_EQ(SetDrawScreen(-2), 0);
        EXPECT_EQ(DrawBox(0, 0, 640, 480, int(GetColorCode(0x3C, 0x46, 0x5A)), 1), 0);
    }

    // The scene: graphs opaque, with alpha and with a palette key, plain,
    // stretched, mirrored, rotated, turned and on four points; every blend
    // mode on graphs and boxes; the blend graph under each kind of drawing;
    // outlines; text plain, edged and enlarged.
    static Frame Scene() {
        StartScene();
        const int photo = LoadGraph("photo.png");
        const int cloud = LoadGraph("cloud.png");
        const int figure = LoadGraph("figure.bmp");
        const int mask = LoadAlphaTextureGraph("mask.png");
        const int font = CreateFontToHandle("", 16, -1, 0, -1, -1, 0, -1, 0);
        const int edged = CreateFontToHandle("", 20, -1, 1, -1, 2, 0, -1, 0);
        for (int h : {photo, cloud, figure, mask, font, edged}) EXPECT_GE(h, 0);

        // The photo, opaque.
        EXPECT_EQ(DrawGraph(8, 8, photo, 0), 0);
        EXPECT_EQ(DrawExtendGraph(80, 8, 208, 104, photo, 0), 0);
        EXPECT_EQ(DrawExtendGraph(280, 8, 216, 56, photo, 0), 0);  // mirrored, its own size
        EXPECT_EQ(DrawRotaGraph(330, 60, 1.0, 0.5, photo, 0, 0), 0);
        EXPECT_EQ(DrawRotaGraph(430, 56, 1.5, kPi / 2, photo, 0, 1), 0);
        EXPECT_EQ(DrawModiGraph(500, 10, 620, 24, 600, 96, 490, 80, photo, 0), 0);
        // The keyed figure and the cloud.
        EXPECT_EQ(DrawGraph(8, 120, figure, 1), 0);
        EXPECT_EQ(DrawExtendGraph(48, 120, 112, 216, figure, 1), 0);
        EXPECT_EQ(DrawRotaGraph(150, 170, 1.0, 0.4, figure, 1, 0), 0);
        EXPECT_EQ(DrawModiGraph(190, 120, 240, 130, 236, 200, 186, 190, figure, 1), 0);
        EXPECT_EQ(DrawGraph(250, 120, cloud, 1), 0);
        EXPECT_EQ(DrawExtendGraph(350, 120, 542, 200, cloud, 1), 0);
        EXPECT_EQ(DrawRotaGraph(590, 160, 1.0, 0.3, cloud, 1, 0), 0);

        // Every blend mode, on a graph, a keyed figure and a box. The OpenGL
        // path multiplies keyed texels too (its multiply row ignores the
        // texel alpha), so the figure is left out of that mode.
        const struct {
            int mode, param;
        } blends[] = {{1, 128}, {2, 160}, {3, 200}, {4, 0}, {1, 255}};
        int x = 8;
        for (const auto& b : blends) {
            SCOPED_TRACE(b.mode);
            EXPECT_EQ(SetDrawBlendMode(b.mode, b.param), 0);
            EXPECT_EQ(DrawGraph(x, 230, photo, 0), 0);
            if (b.mode != 4) {
                EXPECT_EQ(DrawExtendGraph(x + 20, 250, x + 84, 298, figure, 1), 0);
            }
            EXPECT_EQ(DrawBox(x, 300, x + 50, 330, int(GetColorCode(200, 120, 40)), 1), 0);
            x += 90;
        }
        EXPECT_EQ(SetDrawBlendMode(0, 0), 0);

        // The blend graph under the plain, stretched, rotated and four-point drawings.
        EXPECT_EQ(DrawBlendGraph(460, 230, photo, 0, mask, 128, 255), 0);
        EXPECT_EQ(SetBlendGraph(mask, 100, 255), 0);
        EXPECT_EQ(DrawExtendGraph(540, 230, 636, 302, photo, 0), 0);
        EXPECT_EQ(DrawRotaGraph(500, 330, 1.0, 0.2, photo, 0, 0), 0);
        EXPECT_EQ(DrawModiGraph(560, 310, 630, 316, 626, 370, 556, 364, photo, 0), 0);
        EXPECT_EQ(SetBlendGraph(-1, 0, 0), 0);

        // Outlines, one under a bright colour.
        EXPECT_EQ(DrawBox(10, 340, 110, 380, int(GetColorCode(255, 255, 0)), 0), 0);
        EXPECT_EQ(SetDrawBright(200, 150, 100), 0);
        EXPECT_EQ(DrawBox(120, 340, 220, 380, int(GetColorCode(255, 255, 255)), 0), 0);
        EXPECT_EQ(DrawGraph(230, 336, photo, 0), 0);
        EXPECT_EQ(SetDrawBright(255, 255, 255), 0);

        const int white = int(GetColorCode(255, 255, 255));
        // A graph of 2D surfaces as the draw target, which the OpenGL device
        // cannot draw on: a box, an outline and text on it, then the graph
        // on the screen.
        const int canvas = MakeGraph(120, 40, 1);
        EXPECT_GE(canvas, 0);
        EXPECT_EQ(SetDrawScreen(canvas), 0);
        EXPECT_EQ(DrawBox(0, 0, 120, 40, int(GetColorCode(20, 90, 60)), 1), 0);
        EXPECT_EQ(DrawBox(2, 2, 118, 38, white, 0), 0);
        EXPECT_EQ(DrawStringToHandle(8, 12, "Canvas", white, font, 0, 0), 0);
        EXPECT_EQ(SetDrawScreen(-2), 0);
        EXPECT_EQ(DrawGraph(500, 420, canvas, 0), 0);

        EXPECT_EQ(DrawStringToHandle(10, 392, text::Sjis("三つの描き方 Vorn"), white, font, 0, 0),
                  0);
        EXPECT_EQ(
            DrawStringToHandle(10, 416, text::Sjis("縁取り Edge"), int(GetColorCode(255, 220, 0)),
                               edged, int(GetColorCode(80, 0, 0)), 0),
            0);
        EXPECT_EQ(DrawExtendStringToHandle(300, 392, 2.0, 2.0, "Big 2x", white, font, 0, 0), 0);
        return BackScreenShot();
    }

    // A graph that is not a blend image as the blend graph: one with an
    // alpha channel, one with the transparent colour, an opaque one.
    static Frame PlainBlendGraphs() {
        StartScene();
        const int photo = LoadGraph("photo.png");
        const int veil = LoadGraph("veil.png");
        const int keyed = LoadGraph("keyed.png");
        const int opaque = LoadGraph("mask.png");
        for (int h : {photo, veil, keyed, opaque}) EXPECT_GE(h, 0);
        EXPECT_EQ(DrawBlendGraph(20, 20, photo, 0, veil, 128, 255), 0);
        EXPECT_EQ(DrawBlendGraph(120, 20, photo, 0, keyed, 128, 255), 0);
        EXPECT_EQ(DrawBlendGraph(220, 20, photo, 0, opaque, 128, 255), 0);
        EXPECT_EQ(SetBlendGraph(veil, 128, 255), 0);
        EXPECT_EQ(DrawGraph(320, 20, photo, 0), 0);
        EXPECT_EQ(DrawExtendGraph(20, 100, 148, 196, photo, 0), 0);
        EXPECT_EQ(SetBlendGraph(keyed, 128, 255), 0);
        EXPECT_EQ(DrawExtendGraph(220, 100, 348, 196, photo, 0), 0);
        EXPECT_EQ(SetBlendGraph(-1, 0, 0), 0);

        // Blend graphs held on 2D surfaces while the graph drawn is a
        // texture: one made from bytes without a texture, two made while
        // textures are off, a blend image among them.
        const std::string veilBytes = BuildPngRgba(64, 48, Veil(64, 48));
        const int flatVeil =
            CreateGraphFromMem(veilBytes.data(), veilBytes.size(), nullptr, 0, 0, 0);
        EXPECT_EQ(SetUse3DFlag(0), 0);
        const int flatKeyed = LoadGraph("keyed.png");
        const int flatHalves = LoadAlphaTextureGraph("halves.png");
        const int flatPhoto = LoadGraph("photo.png");
        EXPECT_EQ(SetUse3DFlag(1), 0);
        for (int h : {flatVeil, flatKeyed, flatHalves, flatPhoto}) EXPECT_GE(h, 0);
        EXPECT_EQ(DrawBlendGraph(20, 240, photo, 0, flatVeil, 128, 255), 0);
        EXPECT_EQ(DrawBlendGraph(120, 240, photo, 0, flatKeyed, 128, 255), 0);
        EXPECT_EQ(DrawBlendGraph(220, 240, photo, 0, flatHalves, 128, 255), 0);
        // And the other way round: a graph of 2D surfaces under texture blend graphs.
        EXPECT_EQ(DrawBlendGraph(320, 240, flatPhoto, 0, veil, 128, 255), 0);
        EXPECT_EQ(DrawBlendGraph(420, 240, flatPhoto, 0, keyed, 128, 255), 0);
        // Its values follow the graph's pixels after it was set.
        EXPECT_EQ(SetBlendGraph(flatVeil, 128, 255), 0);
        EXPECT_EQ(DrawExtendGraph(20, 320, 84, 368, photo, 0), 0);
        EXPECT_EQ(FillGraph(flatVeil, 90, 90, 90, 0), 0);
        EXPECT_EQ(DrawExtendGraph(120, 320, 184, 368, photo, 0), 0);
        EXPECT_EQ(SetBlendGraph(-1, 0, 0), 0);
        return BackScreenShot();
    }

    // The scene drawn in one mode; empty when the mode did not come up.
    Frame DrawIn(DrawMode mode, Frame (*scene)() = Scene) {
        const Frame shot = DrawInMode(mode, scene);
        if (const char* dump = std::getenv("VORN_DUMP_FRAMES"); dump && !shot.empty()) {
            std::ofstream out(
                std::string(dump) + "/three_modes_" + std::to_string(int(mode)) + ".ppm",
                std::ios::binary);
            out << "P6 640 480 255\n";
            for (uint32_t v : shot) out << char(v >> 16) << char(v >> 8) << char(v);
        }
        return shot;
    }

    // A scene drawn in the three modes; OpenGL's is empty when its device
    // did not start.
    struct ThreeFrames {
        Frame gl, memory, soft;
        std::vector<std::pair<const char*, const Frame*>> Named() const {
            std::vector<std::pair<const char*, const Frame*>> frames = {
                {"memory surfaces", &memory}, {"software", &soft}};
            if (!gl.empty()) frames.push_back({"OpenGL", &gl});
            return frames;
        }
    };
    ThreeFrames DrawInEveryMode(Frame (*scene)()) {
        ThreeFrames t;
        t.gl = DrawIn(DrawMode::kOpenGl, scene);
        t.memory = DrawIn(DrawMode::kMemorySurfaces, scene);
        t.soft = DrawIn(DrawMode::kSoftware, scene);
        return t;
    }
    // Memory surfaces and software rendering share the renderer: the same
    // pixels. OpenGL leaves at most `limit` pixels unmatched.
    static void ExpectAlike(const ThreeFrames& t, int limit) {
        int worst = 0;
        EXPECT_EQ(UnmatchedPixels(t.memory, t.soft, &worst), 0) << "worst " << worst;
        EXPECT_EQ(worst, 0);
        VORN_REQUIRE_GL(!t.gl.empty(), "the OpenGL device did not start");
        const int far = UnmatchedPixels(t.gl, t.soft, &worst);
        std::printf("OpenGL against software: %d pixels unmatched, worst %d\n", far, worst);
        EXPECT_LE(far, limit);
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

int CountOf(const Frame& f, uint32_t colour) {
    return int(std::count(f.begin(), f.end(), colour));
}

// Pixels of the rectangle other than the background.
int Inked(const Frame& f, int x1, int y1, int x2, int y2) {
    return PixelsOtherThanIn(f, kBackground, x1, y1, x2, y2);
}

TEST_F(ThreeModes, EveryModeDrawsTheSameScene) {
    const ThreeFrames t = DrawInEveryMode(Scene);
    ASSERT_EQ(t.memory.size(), 640u * 480u) << "memory surfaces did not come up";
    ASSERT_EQ(t.soft.size(), 640u * 480u) << "software rendering did not come up";
    for (const auto& [name, f] : t.Named()) {
        SCOPED_TRACE(name);
        // The scene is there, the palette key nowhere, and each part shows.
        EXPECT_GT(PixelsOtherThan(*f, kBackground), 100000);
        EXPECT_EQ(CountOf(*f, kKeyColour), 0);
        EXPECT_GT(Inked(*f, 490, 10, 620, 96), 5000) << "four points";
        EXPECT_GT(Inked(*f, 300, 20, 470, 110), 5000) << "rotated";
        EXPECT_GT(Inked(*f, 540, 230, 636, 302), 3000) << "stretched under the blend graph";
        EXPECT_GT(Inked(*f, 10, 392, 200, 412), 200) << "text";
        EXPECT_GT(Inked(*f, 300, 392, 420, 430), 300) << "enlarged text";
        // The graph drawn on: its box, its outline's top row and its text.
        EXPECT_GT(CountIn(*f, 0x145A3C, 500, 420, 620, 460), 3000) << "box on the graph";
        EXPECT_EQ(CountIn(*f, 0xFFFFFF, 502, 422, 618, 423), 116) << "outline on the graph";
        EXPECT_GT(CountIn(*f, 0xFFFFFF, 506, 426, 614, 456), 30) << "text on the graph";
    }
    ExpectAlike(t, int(t.soft.size() / 200));
}

// A graph that is not a blend image steers the blend by its alpha, as its
// texture does on the OpenGL path: the alpha channel, else 0 at the
// transparent colour and full elsewhere. Every mode draws the same.
TEST_F(ThreeModes, PlainGraphsAsBlendGraphsSteerByTheirAlpha) {
    const ThreeFrames t = DrawInEveryMode(PlainBlendGraphs);
    ASSERT_EQ(t.memory.size(), 640u * 480u) << "memory surfaces did not come up";
    ASSERT_EQ(t.soft.size(), 640u * 480u) << "software rendering did not come up";
    for (const auto& [name, f] : t.Named()) {
        SCOPED_TRACE(name);
        for (int x0 : {20, 320}) {
            EXPECT_EQ(Inked(*f, x0 + 1, 21, x0 + 23, 67), 0) << "alpha 0 at " << x0;
            EXPECT_EQ(Inked(*f, x0 + 41, 21, x0 + 63, 67), 22 * 46) << "alpha 255 at " << x0;
        }
        EXPECT_EQ(Inked(*f, 121, 21, 151, 67), 0) << "the transparent colour";
        EXPECT_EQ(Inked(*f, 153, 21, 183, 67), 30 * 46) << "beside it";
        EXPECT_EQ(Inked(*f, 220, 20, 284, 68), 64 * 48) << "opaque";
        EXPECT_EQ(Inked(*f, 21, 101, 67, 195), 0) << "stretched, alpha 0";
        EXPECT_EQ(Inked(*f, 101, 101, 147, 195), 46 * 94) << "stretched, alpha 255";
        EXPECT_EQ(Inked(*f, 221, 101, 283, 195), 0) << "stretched, the transparent colour";
        EXPECT_EQ(Inked(*f, 285, 101, 347, 195), 62 * 94) << "stretched beside it";
        // Held on 2D surfaces.
        for (int x0 : {20, 220, 320}) {
            EXPECT_EQ(Inked(*f, x0 + 1, 241, x0 + 23, 287), 0) << "2D, 0 at " << x0;
            EXPECT_EQ(Inked(*f, x0 + 41, 241, x0 + 63, 287), 22 * 46) << "2D, full at " << x0;
        }
        for (int x0 : {120, 420}) {
            EXPECT_EQ(Inked(*f, x0 + 1, 241, x0 + 31, 287), 0) << "2D, key at " << x0;
            EXPECT_EQ(Inked(*f, x0 + 33, 241, x0 + 63, 287), 30 * 46) << "2D, beside at " << x0;
        }
        EXPECT_EQ(Inked(*f, 21, 321, 43, 367), 0) << "2D, stretched, 0";
        EXPECT_EQ(Inked(*f, 61, 321, 83, 367), 22 * 46) << "2D, stretched, full";
        EXPECT_EQ(Inked(*f, 120, 320, 184, 368), 0) << "2D, filled with alpha 0";
    }
    ExpectAlike(t, 200);
}

}  // namespace
}  // namespace vorn::test
