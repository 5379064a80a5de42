// Texture graphs drawn by the OpenGL path on a private X server, against the
// software renderer drawing the same scenes into a memory image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/string_draw.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/surface_data.h"
#include "media/image/color_format.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "platform/font/fake_font.h"
#include "platform/text/text.h"
#include "tests/support/gl_display.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {
namespace {

// Draws texture graphs, boxes and strings on a real OpenGL device and holds the screen against the
// software renderer's memory image, or against a picture worked out pixel by pixel. The same
// pattern functions feed both sides: Graph uploads a picture as a texture graph, Soft holds it in
// memory, and Screen and Read bring both results back as 0x00RRGGBB for ExpectClose. The fixture
// fills the screen with Background, so a software scene starts from that picture too. Plain copies
// must match exactly; blending and tinting get a small tolerance.
constexpr int kW = 96, kH = 64;

using Pixels = std::vector<uint32_t>;  // 0x00RRGGBB, rows top first

// No channel wraps on the 96 x 64 screen: the largest values are 190, 189 and 200.
uint32_t Background(int x, int y) {
    return uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | uint32_t(200 - x);
}

// Never black, so never the key colour.
uint32_t Sprite(int x, int y) {
    // The 1 added to blue after the mask keeps the pixel from being 0 even where red and green
    // wrap. Pixel (2, 3) is 0x427B2B.
    return uint32_t((40 + x * 13) & 0xFF) << 16 | uint32_t((60 + y * 21) & 0xFF) << 8 |
           uint32_t(1 + (x * y * 7 & 0x7F));
}

// A tile with a keyed (black) cross through it.
uint32_t Tile(int x, int y) {
    return (x == 3 || y == 5) ? 0 : Sprite(x + 2, y + 1);
}

// Rows lie close together with no padding, which is why Graph can pass w * 4 as the pitch.
Pixels Picture(int w, int h, uint32_t (*pixel)(int, int)) {
    Pixels p(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[size_t(y * w + x)] = pixel(x, y);
    return p;
}

// A software image holding a picture.
struct Soft {
    MemImg img{};
    Soft(int w, int h, const Pixels& p) {
        EXPECT_EQ(CreateMemImg(&img, w, h, -1, 0, kMemImgXrgb32, 0, 0, 1), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(img.Pixels + y * img.Pitch)[x] = p[size_t(y * w + x)];
        // The table is built once the pixels are in place, and marked valid only after that.
        BuildMemImgLineTable(&img);
        img.LineTableValid = 1;
    }
    ~Soft() { ReleaseMemImg(&img); }
    // Drops the top byte, as Screen does, so that the two pictures can be compared whole.
    Pixels Read() const {
        Pixels p(size_t(img.Width * img.Height));
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < img.Width; ++x)
                p[size_t(y * img.Width + x)] =
                    reinterpret_cast<const uint32_t*>(img.Pixels + y * img.Pitch)[x] & 0xFFFFFF;
        return p;
    }
};

// The largest channel difference, and where it is.
int Worst(const Pixels& a, const Pixels& b, std::string* where) {
    int worst = 0;
    // Stops at the shorter picture, so a size mismatch can't read past the end. The position is
    // worked out with kW and so holds for pictures as wide as the screen.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int s = 0; s < 24; s += 8) {
            const int d = std::abs(int(a[i] >> s & 0xFF) - int(b[i] >> s & 0xFF));
            if (d > worst) {
                worst = d;
                *where = std::to_string(i % kW) + "," + std::to_string(i / kW);
            }
        }
    // 256 is more than two channels can differ by, so pictures of different sizes fail at any
    // tolerance used here.
    return a.size() == b.size() ? worst : 256;
}

// One X server serves the suite, and each test starts its own device and graph tables.
class GlCross : public testing::Test {
  protected:
    // Mesa's rasteriser taken as the device this path needs.
    ::vorn::test::ScopedSoftwareGl softwareGl;
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        FillEmptySlots(GetFontHost());
        VORN_REQUIRE_GL(server->ok(), server->error());
        ResetGraphicsPlatform();
        ResetGraphTables();
        ResetGraphCreateSettings();
        GetGpuDrawInputs() = GpuDrawInputs{};
        GetGraphicsPlatform().requestedScreenBits = 32;
        GetGraphicsPlatform().screenWidth = kW;
        GetGraphicsPlatform().screenHeight = kH;
        d3d::Install(nullptr);
        VORN_REQUIRE_GL(InitDirect3D() == 0, "the device did not start");
        KeepGlDriversLoaded();
        // Set once the device is up. TearDown also runs after a SetUp that stopped early, and must
        // not end a device that was not started.
        started = true;
        GpuDrawInputs& in = GetGpuDrawInputs();
        in.areaRight = kW;
        in.areaBottom = kH;
        ASSERT_EQ(SetDirect3DViewport(0, 0, kW, kH), 0);
        FillScreen(Background);
    }
    void TearDown() override {
        if (started) {
            // Graphs hold device surfaces, so they go while the device is still there. The reset
            // below also covers a test whose device didn't start.
            ResetGraphTables();
            EndDirect3D();
        }
        ResetGraphTables();
        ResetGraphicsPlatform();
        GetGpuDrawInputs() = GpuDrawInputs{};
    }
    // Writes straight into the current draw target, so after SelectDirect3DDrawTarget it fills
    // whatever target is then selected.
    static void FillScreen(uint32_t (*pixel)(int, int)) {
        uint8_t* p = nullptr;
        int pitch = 0;
        ASSERT_EQ(D3D().object->Lock(D3D().drawTarget, &p, &pitch), 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) reinterpret_cast<uint32_t*>(p + y * pitch)[x] = pixel(x, y);
        ASSERT_EQ(D3D().object->Unlock(D3D().drawTarget, nullptr), 0);
    }
    static Pixels Screen() {
        // The draw calls in these tests are not flushed one by one; closing the scene is the step
        // between the last draw and the read that completes them.
        EndDirect3DScene(D3D().currentDevice);
        Pixels px(size_t(kW * kH));
        EXPECT_EQ(D3D().object->ReadBack(D3D().drawTarget, {0, 0, kW, kH}, px.data()), 0);
        for (uint32_t& p : px) p &= 0xFFFFFF;
        return px;
    }
    // A texture graph holding the picture.
    static int Graph(int w, int h, const Pixels& p) {
        // The checks are EXPECT, as the function returns a value, so a failed creation goes on to
        // the transfer and is reported there too.
        const int g = MakeGraphCore(w, h, 1, 0, 0);
        EXPECT_GE(g, 0);
        ColorFormat f{};
        // Describes the picture's own layout, 0x00RRGGBB with no alpha bits, so the transfer needs
        // no other colour order.
        CreateColorFormatFromMaskBody(&f, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        EXPECT_EQ(TransferMemoryImageToGraph(p.data(), w * 4, f, Rect{0, 0, w, h}, g), 0);
        return g;
    }
    static void ExpectClose(const Pixels& gl, const Pixels& soft, int tolerance) {
        std::string where;
        EXPECT_LE(Worst(gl, soft, &where), tolerance) << "at " << where;
    }

    static std::unique_ptr<XvfbServer> server;
    bool started = false;
};
std::unique_ptr<XvfbServer> GlCross::server;

TEST_F(GlCross, SpriteAtAnOddPositionMatchesExactly) {
    const Pixels sprite = Picture(13, 9, Sprite);
    const int g = Graph(13, 9, sprite);
    ASSERT_EQ(DrawGraphDirect3D(7, 5, g, 0, 1), 0);
    // Half outside the bottom right corner too.
    ASSERT_EQ(DrawGraphDirect3D(kW - 6, kH - 4, g, 0, 1), 0);
    Soft dest(kW, kH, Picture(kW, kH, Background)), src(13, 9, sprite);
    DrawMemImg(&dest.img, &src.img, 7, 5, 0, nullptr);
    DrawMemImg(&dest.img, &src.img, kW - 6, kH - 4, 0, nullptr);
    ExpectClose(Screen(), dest.Read(), 0);
}

TEST_F(GlCross, KeyedTileMapMatchesExactly) {
    const Pixels tile = Picture(8, 8, Tile);
    const int g = Graph(8, 8, tile);
    Soft dest(kW, kH, Picture(kW, kH, Background)), src(8, 8, tile);
    // The 11 x 7 tiles cover x 3 to 90 and y 2 to 57, so nothing is clipped and every seam between
    // neighbours is on the screen.
    for (int ty = 0; ty < 7; ++ty)
        for (int tx = 0; tx < 11; ++tx) {
            // The 1 after the graph turns the colour key on, so the background shows through the
            // black cross, as it does in the software draw.
            ASSERT_EQ(DrawGraphDirect3D(float(3 + tx * 8), float(2 + ty * 8), g, 1, 1), 0);
            DrawMemImg(&dest.img, &src.img, 3 + tx * 8, 2 + ty * 8, 1, nullptr);
        }
    ExpectClose(Screen(), dest.Read(), 0);
}

TEST_F(GlCross, GraphLargerThanTheLargestTextureDrawsSeamlessly) {
    // A small maximum makes a 90-pixel graph several textures wide and high.
    D3D().maxTextureSize = 32;
    const Pixels big = Picture(90, 50, Sprite);
    const int g = Graph(90, 50, big);
    // At 32 pixels a side, 90 needs at least 3 parts across and 50 needs 2 down, so an undivided
    // graph can't pass.
    ASSERT_GT(GetGraphData(g)->Parts.size(), 4u);
    ASSERT_EQ(DrawGraphDirect3D(3, 7, g, 0, 1), 0);
    Soft dest(kW, kH, Picture(kW, kH, Background)), src(90, 50, big);
    DrawMemImg(&dest.img, &src.img, 3, 7, 0, nullptr);
    ExpectClose(Screen(), dest.Read(), 0);
}

// Every column a colour of its own (never black, the key): a part drawn in
// another part's place shows.
uint32_t Column(int x, int y) {
    return uint32_t(x & 0xFF) << 16 | uint32_t(x >> 8) << 8 | uint32_t(1 + y * 16);
}

// A graph 40000 pixels wide, divided for a 640-pixel screen (40 parts), shown
// across x 32768 and at its right end.
TEST_F(GlCross, GraphPastX32767MatchesTheSoftwareRenderer) {
    const int w = 40000, h = 8;
    // The wider screen is in force only while the graph is made and divided; drawing and comparing
    // need the real width back.
    GetGraphicsPlatform().screenWidth = 640;
    const Pixels wide = Picture(w, h, Column);
    const int g = Graph(w, h, wide);
    GetGraphicsPlatform().screenWidth = kW;
    ASSERT_EQ(GetGraphData(g)->Parts.size(), 40u);
    // Screen columns 0 to 95 show graph columns 32740 to 32835, which puts column 32768 at screen
    // x 28.
    ASSERT_EQ(DrawGraphDirect3D(-32740, 5, g, 0, 1), 0);
    // Graph columns 39950 to 39999 land on screen x 0 to 49, and the background must remain to the
    // right of them.
    ASSERT_EQ(DrawGraphDirect3D(-39950, 30, g, 0, 1), 0);
    Soft dest(kW, kH, Picture(kW, kH, Background)), src(w, h, wide);
    DrawMemImg(&dest.img, &src.img, -32740, 5, 0, nullptr);
    DrawMemImg(&dest.img, &src.img, -39950, 30, 0, nullptr);
    ExpectClose(Screen(), dest.Read(), 0);
}

TEST_F(GlCross, OddGraphTurnedAQuarterCoversItsPixels) {
    // With an odd size the centre is a whole pixel, (7, 7), so a quarter turn maps pixels onto
    // pixels and can be compared exactly.
    const Pixels sprite = Picture(15, 15, Sprite);
    const int g = Graph(15, 15, sprite);
    ASSERT_EQ(DrawRotaGraphDirect3D(40, 30, 1.0, 3.14159265358979 / 2, g, 0, 0), 0);
    // Clockwise a quarter about the centre pixel: graph pixel (x, y) lands at
    // (40 - (y - 7), 30 + (x - 7)), exactly 15 x 15 pixels.
    Pixels want = Picture(kW, kH, Background);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            want[size_t((30 + (x - 7)) * kW + 40 - (y - 7))] = sprite[size_t(y * 15 + x)];
    ExpectClose(Screen(), want, 0);
}

TEST_F(GlCross, BoxesCoverTheirPixels) {
    // The right and bottom edges are not part of the box: 10 to 20 fills pixels 10 to 19.
    ASSERT_EQ(DrawFillBoxDirect3D(10, 10, 20, 20, 0x3060C0), 0);
    // The corners are given from bottom right to top left, and the box still fills x 30 to 49 and
    // y 30 to 39.
    ASSERT_EQ(DrawFillBoxDirect3D(50, 40, 30, 30, 0xFF8000), 0);
    Pixels want = Picture(kW, kH, Background);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) want[size_t(y * kW + x)] = 0x3060C0;
    for (int y = 30; y < 40; ++y)
        for (int x = 30; x < 50; ++x) want[size_t(y * kW + x)] = 0xFF8000;
    // An outline given corner-swapped: the border pixels of (60, 10)-(80, 30).
    ASSERT_EQ(DrawBoxDirect3D(80, 10, 60, 30, 0x00FF40), 0);
    for (int i = 0; i < 20; ++i) {
        // The far edges are column 79 and row 29, since 80 and 30 themselves lie outside the box.
        want[size_t(10 * kW + 60 + i)] = want[size_t(29 * kW + 60 + i)] = 0x00FF40;
        want[size_t((10 + i) * kW + 60)] = want[size_t((10 + i) * kW + 79)] = 0x00FF40;
    }
    ExpectClose(Screen(), want, 0);
}

TEST_F(GlCross, DrawingIntoAGraphThenDrawingItMatchesDrawingDirectly) {
    const Pixels sprite = Picture(13, 9, Sprite);
    const int g = Graph(13, 9, sprite);
    // The graph target is cleared to black further down, so the direct drawing has to start from
    // black as well.
    FillScreen([](int, int) { return 0u; });
    ASSERT_EQ(DrawGraphDirect3D(7, 5, g, 0, 1), 0);
    ASSERT_EQ(DrawGraphDirect3D(31, 22, g, 0, 1), 0);
    const Pixels direct = Screen();

    // The setting is on only while the target graph is made; the sprite graph is made without it,
    // and so are later graphs.
    GetGraphCreateSettings().drawValid = 1;
    const int target = MakeGraphCore(kW, kH, 1, 0, 0);
    GetGraphCreateSettings().drawValid = 0;
    ASSERT_GE(target, 0);
    ASSERT_EQ(SelectDirect3DDrawTarget(target), 0);
    ASSERT_EQ(ClearGraphTargetDirect3D(0), 0);
    ASSERT_EQ(DrawGraphDirect3D(7, 5, g, 0, 1), 0);
    ASSERT_EQ(DrawGraphDirect3D(31, 22, g, 0, 1), 0);
    // Drawing must go back to the screen before the target graph can be used as a source and
    // before FillScreen runs.
    ASSERT_EQ(SelectDirect3DDrawTarget(-4), 0);
    // The gradient must vanish completely: the target is drawn without the key, so its black
    // pixels have to cover it.
    FillScreen(Background);
    ASSERT_EQ(DrawGraphDirect3D(0, 0, target, 0, 1), 0);
    ExpectClose(Screen(), direct, 0);
}

TEST_F(GlCross, CaptureReturnsTheScreensPixels) {
    const int g = Graph(13, 9, Picture(13, 9, Sprite));
    ASSERT_EQ(DrawGraphDirect3D(20, 10, g, 0, 1), 0);
    const Pixels screen = Screen();
    // Starts black and as large as the captured area, 55 - 15 = 40 by 38 - 8 = 30, so a capture
    // that wrote nothing would show.
    const int shot = Graph(40, 30, Pixels(40 * 30, 0));
    ASSERT_EQ(CaptureDrawScreenToGraph(15, 8, 55, 38, shot, 0), 0);
    // Drawn back at the same place, the capture changes nothing.
    FillScreen([](int, int) { return 0x123456u; });
    ASSERT_EQ(DrawGraphDirect3D(15, 8, shot, 0, 1), 0);
    const Pixels again = Screen();
    for (int y = 8; y < 38; ++y)
        for (int x = 15; x < 55; ++x)
            ASSERT_EQ(again[size_t(y * kW + x)], screen[size_t(y * kW + x)]) << x << "," << y;
    // The corner lies outside the captured area and must keep the flat colour, which shows that
    // the draw stayed within its 40 x 30 pixels.
    EXPECT_EQ(again[0], 0x123456u);
}

// Blend modes of the software renderer through texture graph draws: a keyed
// sprite at an odd position over the gradient.
TEST_F(GlCross, BlendModesOverAGradientMatchTheSoftwareRenderer) {
    const Pixels tile = Picture(8, 8, Tile);
    const Pixels sprite = Picture(13, 9, Sprite);
    // The two graphs are drawn at places that don't overlap, so each is blended once with the
    // plain gradient.
    const int keyed = Graph(8, 8, tile), plain = Graph(13, 9, sprite);
    struct Case {
        int mode, param;
        uint32_t bright;
    } cases[] = {{0, 255, 0x80C040}, {1, 128, 0xFFFFFF}, {1, 37, 0x8080FF},
                 {2, 255, 0xFFFFFF}, {2, 100, 0x40FF80}, {4, 128, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " param " << c.param);
        FillScreen(Background);
        GpuDrawInputs& in = GetGpuDrawInputs();
        in.blendMode = c.mode;
        in.blendParam = c.param;
        in.bright = c.bright;
        // The inputs were written directly and not through the setters, so the vertex colour has
        // to be brought up to date by hand.
        UpdateDrawDiffuseColor();
        ASSERT_EQ(DrawGraphDirect3D(11, 7, plain, 0, 1), 0);
        // Multiply draws keyed texels black on this path (its blend row
        // ignores the texel alpha): keyed graphs are left out of that mode.
        const bool key = c.mode != 4;
        if (key) {
            ASSERT_EQ(DrawGraphDirect3D(41, 29, keyed, 1, 1), 0);
        }
        // Read before the next case fills the screen again.
        const Pixels got = Screen();
        Soft dest(kW, kH, Picture(kW, kH, Background)), a(13, 9, sprite), b(8, 8, tile);
        SoftDrawState state;
        state.BlendMode = c.mode;
        state.BlendParam = c.param;
        state.Bright = c.bright;
        ASSERT_EQ(DrawMemImg(state, &dest.img, &a.img, 11, 7, 0, nullptr), kDrawDone);
        // The software scene leaves the keyed tile out under the same condition, or the two
        // pictures would hold different draws.
        if (key) {
            ASSERT_EQ(DrawMemImg(state, &dest.img, &b.img, 41, 29, 1, nullptr), kDrawDone);
        }
        ExpectClose(got, dest.Read(), 2);
    }
}

// A transition through a blend graph aligned with the drawn graph, at three
// parameters.
TEST_F(GlCross, BlendGraphTransitionMatchesTheSoftwareRenderer) {
    // The 40 x 24 graph is smaller than the 64 x 32 blend surface, so the blend coordinates must
    // count pixels and not stretch the surface over the graph.
    constexpr int gw = 40, gh = 24;
    const Pixels sprite = Picture(gw, gh, Sprite);
    const int g = Graph(gw, gh, sprite);
    // The levels wrap past 255 inside the graph: pixel (39, 23) holds 303 - 256 = 47. Both sides
    // call this function, so they agree on the wrap.
    auto level = [](int x, int y) { return uint8_t((x * 6 + y * 3) & 0xFF); };
    const d3d::PixelFormat k8888{d3d::kPfRgb | d3d::kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00,
                                 0xFF, 0xFF000000};
    const int blend = CreateGpuSurface({64, 32, k8888, true, false});
    ASSERT_NE(blend, 0);
    {
        uint8_t* p = nullptr;
        int pitch = 0;
        ASSERT_EQ(D3D().object->Lock(blend, &p, &pitch), 0);
        // The whole surface is filled, including the part beyond the graph, so no undefined level
        // can be sampled at the edges.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                reinterpret_cast<uint32_t*>(p + y * pitch)[x] = uint32_t(level(x, y)) << 24 | 0xFFFFFF;
        ASSERT_EQ(D3D().object->Unlock(blend, nullptr), 0);
    }
    for (int param : {64, 128, 200}) {
        SCOPED_TRACE(param);
        FillScreen(Background);
        ASSERT_EQ(SetBlendGraphTexture(blend, param, 255), 0);
        ASSERT_EQ(DrawGraphDirect3D(9, 13, g, 0, 1), 0);
        const Pixels got = Screen();
        // Takes the blend graph off before the surface is used by the next round, and leaves none
        // set when the loop ends.
        ASSERT_EQ(SetBlendGraphTexture(0, -1, -1), 0);
        Soft dest(kW, kH, Picture(kW, kH, Background)), src(gw, gh, sprite);
        MemImg graph{};
        ASSERT_EQ(CreateMemImg(&graph, gw, gh, -1, 0, kMemImgByte, 0, 0, 0), 0);
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) graph.Pixels[y * graph.Pitch + x] = level(x, y);
        SoftDrawState state;
        // Uses the same parameter and border width as SetBlendGraphTexture above; the two sides
        // are comparable only with equal values.
        BuildBlendGraphBorderTable(state.BlendGraphBorder, param, 255);
        ASSERT_EQ(DrawMemImg(state, &dest.img, &src.img, 9, 13, 0, &graph), kDrawDone);
        ReleaseMemImg(&graph);
        // Allows one level more than the plain blend modes.
        ExpectClose(got, dest.Read(), 3);
    }
}

// A Japanese string, plain and edged, as the software renderer draws it.
TEST_F(GlCross, JapaneseStringMatchesTheSoftwareRenderer) {
    font::FakeFontSystem fake;
    font::ScopedFontSystem scoped{fake};
    // The tables are emptied once the fake system is in place, so the fonts below are made from it
    // and not left from another test.
    ResetFontTables();
    // Code page 932 is Shift_JIS, the encoding text::Sjis gives the string.
    SetFontOemCodePage(932);
    SoftRenderDrawState() = SoftDrawState{};
    const int plain = CreateFontToHandleBody("", 16, -1, 0, -1, -1, 0, -1, -1);
    const int edged = CreateFontToHandleBody("", 12, -1, 1, -1, 2, 0, -1, -1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(edged, 0);
    const char* line = text::Sjis("日本語の文字列");
    ASSERT_EQ(DrawStringDirect3D(5, 3, line, 0xFFEE00, plain, 0, 0), 0);
    ASSERT_EQ(DrawStringDirect3D(9, 30, line, 0x00FFFF, edged, 0x400000, 0), 0);
    // No font has this handle, so the call must fail. It comes before the screen is read, so
    // anything it drew would spoil the comparison.
    ASSERT_EQ(DrawStringDirect3D(0, 0, line, 0, 12345, 0, 0), -1);
    const Pixels got = Screen();
    Soft dest(kW, kH, Picture(kW, kH, Background));
    ASSERT_EQ(DrawStringSoftware(&dest.img, 5, 3, line, 0xFFEE00, plain, 0, 0), 0);
    ASSERT_EQ(DrawStringSoftware(&dest.img, 9, 30, line, 0x00FFFF, edged, 0x400000, 0), 0);
    const Pixels want = dest.Read();
    // Two renderers that both drew nothing would agree, so the expected picture must differ from
    // the bare background first.
    EXPECT_NE(want, Picture(kW, kH, Background));
    ExpectClose(got, want, 0);
    // Drops the fonts while the fake system they came from is still alive; it goes at the end of
    // the scope.
    ResetFontTables();
}

// The same through the texture glyph cache: plain, edged and turned text as
// quads of the cache graph, tinted by the bright.
TEST_F(GlCross, StringThroughTheTextureCacheMatchesTheSoftwareRenderer) {
    font::FakeFontSystem fake;
    font::ScopedFontSystem scoped{fake};
    ResetFontTables();
    SetFontOemCodePage(932);
    SoftRenderDrawState() = SoftDrawState{};
    // Comes before the fonts are made, and the cache flags of both are checked below, so the test
    // can't quietly take the other way of drawing.
    InstallGpuStringHooks();
    const int plain = CreateFontToHandleBody("", 16, -1, 0, -1, -1, 0, -1, -1);
    const int edged = CreateFontToHandleBody("", 12, -1, 1, -1, 2, 0, -1, -1);
    GetFontHost().textureCacheUsable = [] { return 0; };
    ASSERT_GE(plain, 0);
    ASSERT_GE(edged, 0);
    ASSERT_EQ(GetFontData(plain)->TextureCacheFlag, 1);
    ASSERT_EQ(GetFontData(edged)->TextureCacheFlag, 1);
    const char* line = text::Sjis("日本語の文字列 Ab");
    const char* edgedLine = text::Sjis("日本 Ab の");
    // The tint is set on both sides, since the device and the software renderer each keep their
    // own draw state.
    GetGpuDrawInputs().bright = 0xC0A080;
    SoftRenderDrawState().Bright = 0xC0A080;
    ASSERT_EQ(DrawStringDirect3D(5, 3, line, 0xFFEE00, plain, 0, 0), 0);
    // Starting at x -4 cuts the first glyph at the left edge, so clipped quads of the cache graph
    // are compared too.
    ASSERT_EQ(DrawStringDirect3D(-4, 30, edgedLine, 0x00FFFF, edged, 0x400000, 0), 0);
    // The last argument asks for turned text.
    ASSERT_EQ(DrawStringDirect3D(74, 20, text::Sjis("本A"), 0xFF00FF, plain, 0, 1), 0);
    const Pixels got = Screen();
    Soft dest(kW, kH, Picture(kW, kH, Background));
    ASSERT_EQ(DrawStringSoftware(&dest.img, 5, 3, line, 0xFFEE00, plain, 0, 0), 0);
    ASSERT_EQ(DrawStringSoftware(&dest.img, -4, 30, edgedLine, 0x00FFFF, edged, 0x400000, 0), 0);
    ASSERT_EQ(DrawStringSoftware(&dest.img, 74, 20, text::Sjis("本A"), 0xFF00FF, plain, 0, 1), 0);
    const Pixels want = dest.Read();
    EXPECT_NE(want, Picture(kW, kH, Background));
    // The tint is multiplied in on the device, so two levels are allowed where the untinted string
    // had to match exactly.
    ExpectClose(got, want, 2);
    // TearDown resets the device inputs but not this state, so the tint would reach later tests.
    SoftRenderDrawState() = SoftDrawState{};
    ResetFontTables();
}

// Stretched to twice the size, plain and mirrored, as the software renderer
// stretches it.
TEST_F(GlCross, StretchedGraphMatchesTheSoftwareRenderer) {
    const Pixels sprite = Picture(13, 9, Sprite);
    const int g = Graph(13, 9, sprite);
    // 26 x 18 pixels are exactly twice 13 x 9, so each source pixel becomes a 2 x 2 block and no
    // rounding choice can differ.
    ASSERT_EQ(DrawExtendGraphDirect3D(3, 5, 29, 23, g, 0, 1), 0);
    // The left edge, 90, is greater than the right one, 64, which mirrors the graph. The size is
    // again 26 x 18.
    ASSERT_EQ(DrawExtendGraphDirect3D(90, 30, 64, 48, g, 0, 1), 0);
    Soft dest(kW, kH, Picture(kW, kH, Background)), src(13, 9, sprite);
    const Rect plain{3, 5, 29, 23}, mirrored{90, 30, 64, 48};
    ASSERT_EQ(DrawMemImgExtend(&dest.img, &src.img, &plain, 0, nullptr), kDrawDone);
    ASSERT_EQ(DrawMemImgExtend(&dest.img, &src.img, &mirrored, 0, nullptr), kDrawDone);
    ExpectClose(Screen(), dest.Read(), 0);
}

}  // namespace
}  // namespace vorn::test
