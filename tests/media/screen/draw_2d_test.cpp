// Graphs drawn on the 2D path and presented: the pictures equal what the
// software renderer draws on plain images of the same scene, in software
// rendering and through the memory surfaces alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/base/hooks.h"
#include "media/font/entries.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/surface_data.h"
#include "media/image/base_image.h"
#include "media/media.h"
#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/screen.h"
#include "media/screen/surface_2d.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/ddraw/vblank.h"
#include "platform/window/fake_window.h"
#include "tests/media/screen/fresh_library.h"
#include "tests/media/screen/pattern.h"
#include "tests/media/screen/window_thread_clock.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

struct Mode {
    const char* name;
    bool software;
    bool window;
    int desktopBits;
    int bits;
};

const Mode kModes[] = {
    {"software 16", true, true, 32, 16},
    {"software 32", true, true, 32, 32},
    {"surfaces 16", false, true, 16, 16},
    {"surfaces 32", false, true, 32, 32},
    {"full screen 32", false, false, 32, 32},
};

// A pixel of the draw screen or of a graph as 0x00RRGGBB of its channels.
uint32_t RgbOf(const ColorFormat* f, const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, f->PixelBytes);
    int r, g, b;
    GetColorComponents(f, v, &r, &g, &b, nullptr);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t ScreenRgb(int x, int y) {
    ScreenState& s = Screen();
    if (s.softImages)
        return RgbOf(s.backImg.Format, s.backImg.Pixels + ptrdiff_t(y) * s.backImg.Pitch +
                                           ptrdiff_t(x) * s.backImg.Format->PixelBytes);
    ddraw::Surface* back = BackSurface();
    const ColorFormat* f = GetScreenColorFormat();
    return RgbOf(f, back->Pixels() + ptrdiff_t(y) * back->Pitch() + ptrdiff_t(x) * f->PixelBytes);
}

uint32_t GraphRgb(int graph, int x, int y) {
    GraphData* g = GetGraphData(graph);
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* f = nullptr;
    const int handle = g->Parts[0].handle;
    if (LockSurfaceData(handle, &pitch, &pixels, 0, nullptr, &f) != 0) return 0xDEADBEEF;
    uint32_t rgb = RgbOf(f, pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * f->PixelBytes);
    UnlockSurfaceData(handle, nullptr);
    return rgb;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DrawOn2D : public testing::Test, protected FakeScreenHost {
  protected:
    void SetUp() override {
        StartFromFreshLibrary();
        SetWindowSizeExtendRate(1.0);
        SoftRenderDrawState() = SoftDrawState{};
    }
    void TearDown() override {
        for (MemImg* m : {&ref, &refSrcA, &refSrcB}) ReleaseMemImg(m);
        LibraryEnd();
        ResetScreenState();
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        Hooks() = LibraryHooks{};
        SoftRenderDrawState() = SoftDrawState{};
    }

    void Start(const Mode& m) {
        fake.SetDesktop({1280, 1024, m.desktopBits});
        ChangeWindowMode(m.window);
        if (m.software) {
            ASSERT_EQ(SetUseDirectDrawFlag(0), 0);
        }
        ASSERT_EQ(SetScreenMode(640, 480, m.bits), 0);
        ASSERT_EQ(LibraryInit(), 0);
        // Graph management starts on the front screen; draw on the back as the game does.
        ASSERT_EQ(SetDrawScreen(kDrawScreenBack), 0);
        const ScreenState& s = Screen();
        index = s.softImages ? s.backImg.FormatIndex : s.bits == 16 ? kMemImg565 : kMemImgXrgb32;
    }

    // A graph holding the pattern, and the same pixels as a plain image.
    int MakePatternGraph(int w, int h, int seed, MemImg* plain) {
        int g = MakeGraphBody(w, h, 1);
        EXPECT_GE(g, 0);
        std::vector<uint32_t> p = test::Pattern(w, h, seed);
        GraphData* record = GetGraphData(g);
        EXPECT_NE(record, nullptr);
        if (!record) return -1;
        EXPECT_EQ(GetGraphSurfaceMaker(*record).TransferPixels(*record, p.data(), w * 4, *GetMemImgColorFormat(kMemImgXrgb32, 0, 0),
                                                                Rect{0, 0, w, h}),
                  0);
        EXPECT_EQ(test::PlainImage(plain, p, w, h, index), 0);
        return g;
    }

    // The scene on the draw screen and on the reference image.
    void DrawScene() {
        SetBackgroundColor2D(0x203040);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        ASSERT_EQ(CreateScreenMemImg(&ref, 640, 480, index), 0);
        FillMemImg(&ref, nullptr, GetColorFormatCode(ref.Format, 0x20, 0x30, 0x40, 255));
        int a = MakePatternGraph(37, 23, 1, &refSrcA);
        int b = MakePatternGraph(16, 9, 5, &refSrcB);
        int derived = DerivationGraphBody(4, 3, 20, 10, a);
        ASSERT_GE(derived, 0);
        MemImg refDerived;
        ASSERT_NE(CreateSubMemImg(&refDerived, &refSrcA, 4, 3, 20, 10), nullptr);
        struct Draw {
            int x, y, graph, trans, blend, param;
            const MemImg* plain;
        } draws[] = {
            {-5, -7, a, 0, kBlendNone, 0, &refSrcA},      // over the top-left corner
            {620, 470, a, 0, kBlendNone, 0, &refSrcA},    // over the bottom-right corner
            {100, 100, a, 1, kBlendNone, 0, &refSrcA},    // with the key colour left out
            {200, 50, b, 0, kBlendAlpha, 128, &refSrcB},  // blended half and half
            {300, 60, b, 1, kBlendAdd, 200, &refSrcB},
            {400, 10, derived, 0, kBlendNone, 0, &refDerived},
            {700, 10, b, 0, kBlendNone, 0, &refSrcB},     // wholly outside: nothing
        };
        for (const Draw& d : draws) {
            SoftRenderDrawState().BlendMode = d.blend;
            SoftRenderDrawState().BlendParam = d.param;
            EXPECT_EQ(DrawGraphSurface2D(d.x, d.y, d.graph, d.trans), 0);
            DrawMemImg(&ref, d.plain, d.x, d.y, d.trans, nullptr);
        }
        SoftRenderDrawState().BlendMode = kBlendNone;
        // A filled box through the box layer's view of the draw target.
        uint32_t green = GetColorCodeBody(0, 255, 0);
        EXPECT_EQ(DrawFillBoxSoftware(630, 5, 650, 15, int(green)), 0);
        Rect box{630, 5, 640, 15};
        FillBoxMemImg(&ref, &box, green);
    }

    // The presented frame equals the reference, pixel for pixel.
    void ExpectReferenceShown() {
        ASSERT_EQ(presenter.Width(), 640);
        ASSERT_EQ(presenter.Height(), 480);
        ddraw::PixelFormat f = index == kMemImg565 ? ddraw::PixelFormat::kR5G6B5
                                                   : ddraw::PixelFormat::kX8R8G8B8;
        std::vector<uint32_t> row(640);
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            ddraw::ConvertRowToArgb(f, ref.Pixels + ptrdiff_t(y) * ref.Pitch, row.data(), 640);
            for (int x = 0; x < 640; ++x)
                if (presenter.Pixel(x, y) != row[x] && wrong++ < 5)
                    ADD_FAILURE() << "(" << x << "," << y << ") " << std::hex
                                  << presenter.Pixel(x, y) << " != " << row[x];
        }
        EXPECT_EQ(wrong, 0);
    }

    int index = kMemImgXrgb32;
    MemImg ref{}, refSrcA{}, refSrcB{};
};

// The scene drawn, flipped twice: both frames show it, since the back
// screen keeps its picture across a flip, and each flip counts a frame.
TEST_F(DrawOn2D, SceneEqualsTheRendererAndSurvivesFlips) {
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        Start(m);
        DrawScene();
        const uint64_t frames = GetFrameCounter();
        ASSERT_EQ(FlipScreen(), 0);
        ExpectReferenceShown();
        const uint32_t background = presenter.Pixel(320, 400);
        EXPECT_EQ(presenter.Pixel(100, 100), background) << "the key colour left out";
        EXPECT_NE(presenter.Pixel(101, 100), background);
        ASSERT_EQ(FlipScreen(), 0);
        ExpectReferenceShown();
        EXPECT_EQ(GetFrameCounter(), frames + 2);
        for (MemImg* img : {&ref, &refSrcA, &refSrcB}) ReleaseMemImg(img);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}


const Mode kSoftware32 = kModes[1];
const Mode kSurfaces32 = kModes[3];

// Drawing to the front screen and presenting it: the frame is counted and the
// front stays as drawn; the back screen is not copied over it.
TEST_F(DrawOn2D, PresentingTheFrontScreenOnlyCountsTheFrame) {
    for (const Mode& m : {kSoftware32, kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        SetBackgroundColor2D(0xFF0000);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        ASSERT_EQ(FlipScreen(), 0);
        EXPECT_EQ(presenter.Pixel(5, 5), 0xFFFF0000u);
        ASSERT_EQ(SetDrawScreenTarget(kDrawScreenFront, kDrawScreenBack), 0);
        SetBackgroundColor2D(0x0000FF);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        ASSERT_EQ(UpdateFrontScreenRect(Rect{0, 0, 640, 480}), 0);
        if (m.software) {
            EXPECT_EQ(presenter.Pixel(5, 5), 0xFF0000FFu) << "the window follows the front image";
        }
        const uint64_t frames = GetFrameCounter();
        ASSERT_EQ(FlipScreen(), 0);
        EXPECT_EQ(GetFrameCounter(), frames + 1);
        EXPECT_EQ(presenter.Pixel(5, 5), 0xFF0000FFu) << "the front screen, not the back";
        ASSERT_EQ(SetDrawScreenTarget(kDrawScreenBack, kDrawScreenFront), 0);
        EXPECT_EQ(ScreenRgb(5, 5), 0xFF0000u) << "the back screen is untouched";
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// With vertical sync, presentations keep the minimum interval even when the
// vertical blanks come faster.
TEST_F(DrawOn2D, VerticalSyncKeepsTheMinimumInterval) {
    Start(kSurfaces32);
    ddraw::VBlankClock fast(500);
    ddraw::InstallVBlankClock(&fast);
    Screen().waitVSync = 1;
    Screen().minVSyncInterval = 9;
    ASSERT_EQ(FlipScreen(), 0);
    const int64_t first = vorn::Draw2D().lastVSyncMs;
    clock.AdvanceMilliseconds(5);
    ASSERT_EQ(FlipScreen(), 0);
    EXPECT_GE(vorn::Draw2D().lastVSyncMs - first, 9);
    clock.AdvanceMilliseconds(20);
    const int64_t before = clock::NowMilliseconds();
    ASSERT_EQ(FlipScreen(), 0);
    EXPECT_LE(vorn::Draw2D().lastVSyncMs - before, 2) << "past the interval: the next blank only";
    ddraw::InstallVBlankClock(nullptr);
}

// A target that cannot be locked draws nothing and says so.
TEST_F(DrawOn2D, FailedBracketLockDrawsNothing) {
    Start(kSurfaces32);
    SetBackgroundColor2D(0x102030);
    ASSERT_EQ(ClearDrawTarget2D(), 0);
    int g = MakePatternGraph(8, 8, 2, &refSrcA);
    ddraw::LockedRect held;
    ASSERT_EQ(BackSurface()->Lock(nullptr, &held), ddraw::Result::kOk);
    EXPECT_EQ(DrawGraphSurface2D(0, 0, g, 0), -1);
    EXPECT_EQ(DrawFillBoxSoftware(0, 0, 4, 4, int(GetColorCodeBody(255, 255, 255))), -1);
    EXPECT_EQ(BeginSurfaceDraw(nullptr, Rect{0, 0, 4, 4}, 1, nullptr), kBracketFailed);
    EXPECT_EQ(SurfaceDrawTargetMemImg(), nullptr);
    ASSERT_EQ(BackSurface()->Unlock(), ddraw::Result::kOk);
    EXPECT_EQ(ScreenRgb(1, 1), 0x102030u);
    // Outside the draw area the bracket is empty, and a graph there is no failure.
    SoftRenderDrawState().DrawArea = Rect{100, 100, 200, 200};
    EXPECT_EQ(BeginSurfaceDraw(nullptr, Rect{0, 0, 50, 50}, 1, nullptr), kBracketEmpty);
    EXPECT_EQ(DrawGraphSurface2D(0, 0, g, 0), 0);
    EXPECT_EQ(ScreenRgb(1, 1), 0x102030u);
    EXPECT_EQ(DrawGraphSurface2D(0, 0, 12345, 0), -1) << "no such graph";
}

// Screen rectangles into graphs: accepted only with the graph's size and
// inside the draw screen, at every edge.
TEST_F(DrawOn2D, ScreenToGraphAtTheEdges) {
    for (const Mode& m : {kSoftware32, kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        SetBackgroundColor2D(0x102030);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        int pattern = MakePatternGraph(40, 30, 3, &refSrcA);
        ASSERT_EQ(DrawGraphSurface2D(0, 0, pattern, 0), 0);
        ASSERT_EQ(DrawGraphSurface2D(600, 450, pattern, 0), 0);
        const int w = 40, h = 30;
        int g = MakeGraphBody(w, h, 1);
        ASSERT_GE(g, 0);
        struct Case {
            int x1, y1, x2, y2, result;
        } cases[] = {
            {0, 0, w, h, 0},
            {640 - w, 480 - h, 640, 480, 0},
            {-1, 0, w - 1, h, -1},               // left of the screen
            {0, -1, w, h - 1, -1},               // above it
            {641 - w, 0, 641, h, -1},            // past the right edge
            {0, 481 - h, w, 481, -1},            // past the bottom
            {0, 0, w + 1, h, -1},                // not the graph's size
            {10, 10, 10, 10 + h, -1},            // empty
            {w, h, 0, 0, -1},                    // reversed
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
            ASSERT_EQ(TransferScreenToGraph(c.x1, c.y1, c.x2, c.y2, g), c.result);
            if (c.result != 0) continue;
            for (int y : {0, h / 2, h - 1})
                for (int x : {0, w / 2, w - 1})
                    EXPECT_EQ(GraphRgb(g, x, y), ScreenRgb(c.x1 + x, c.y1 + y)) << x << "," << y;
        }
        EXPECT_EQ(TransferScreenToGraph(0, 0, w, h, 99999), -1);
        ReleaseMemImg(&refSrcA);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// Saved BMP files read back through our BMP reader with the screen's pixels.
TEST_F(DrawOn2D, ScreenSavedAsBmpReadsBack) {
    for (const Mode& m : {kModes[0], kSoftware32, kModes[2], kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        DrawScene();
        struct Case {
            Rect asked, saved;
        } cases[] = {
            {{10, 20, 110, 80}, {10, 20, 110, 80}},
            {{600, 440, 700, 500}, {600, 440, 640, 480}},  // clipped to the screen
            {{-3, 5, 1, 6}, {0, 5, 1, 6}},                 // one pixel wide
        };
        for (const Case& c : cases) {
            const Rect& r = c.saved;
            ASSERT_EQ(SaveDrawScreenToFileBody(c.asked.left, c.asked.top, c.asked.right,
                                               c.asked.bottom, "shot.bmp", 0, 80, 0, -1),
                      0);
            std::string file = ReadFile("shot.bmp");
            const int w = r.right - r.left, h = r.bottom - r.top;
            ASSERT_EQ(file.size(), size_t(54 + ((w * 3 + 3) & ~3) * h)) << "24-bit rows of 4n bytes";
            BaseImage image{};
            ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, file.data(), file.size(), 1, &image), 0);
            ASSERT_EQ(image.Width, w);
            ASSERT_EQ(image.Height, h);
            const bool narrow = index == kMemImg565;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t want = ScreenRgb(r.left + x, r.top + y);
                    // 16-bit channels are widened by shifting.
                    if (narrow) want &= 0xF8FCF8;
                    ASSERT_EQ(GetBaseImagePixelPacked(&image, x, y) & 0xFFFFFF, want)
                        << x << "," << y;
                }
            ReleaseBaseImageBody(&image);
        }
        EXPECT_EQ(SaveDrawScreenToFileBody(700, 0, 800, 10, "none.bmp", 0, 80, 0, -1), -1);
        EXPECT_EQ(SaveDrawScreenToFileBody(0, 0, 10, 10, "bad.bmp", 3, 80, 0, -1), -1);
        EXPECT_EQ(SaveDrawScreenToFile(0, 0, 64, 48, "shot.png", 0), 0);
        EXPECT_FALSE(ReadFile("shot.png").empty());
        for (MemImg* img : {&ref, &refSrcA, &refSrcB}) ReleaseMemImg(img);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// A graph as the draw target, a derived one among them: drawing lands in
// the graph's own rectangle of its pixels and nowhere else.
TEST_F(DrawOn2D, GraphsAsDrawTargets) {
    for (const Mode& m : {kSoftware32, kSurfaces32}) {
        SCOPED_TRACE(m.name);
        Start(m);
        int whole = MakeGraphBody(32, 32, 1);
        ASSERT_GE(whole, 0);
        ASSERT_EQ(FillGraphBody(whole, 0, 0, 0, 255), 0);
        int inner = DerivationGraphBody(8, 8, 16, 16, whole);
        ASSERT_GE(inner, 0);
        // Parts are 2D surfaces; a graph derived from a derived one adds the positions.
        int innermost = DerivationGraphBody(2, 3, 4, 4, inner);
        ASSERT_GE(innermost, 0);
        const Surface2D* part = GetSurface2DData(GetGraphData(innermost)->Parts[0].surface2D);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->AreaX, 10);
        EXPECT_EQ(part->AreaY, 11);
        EXPECT_EQ(part->OwnerGraph, innermost);
        EXPECT_EQ(part->SurfaceData, GetGraphData(whole)->Parts[0].handle);
        const int live = GetSurface2DNum();
        ASSERT_EQ(DeleteGraphBody(innermost, 0), 0);
        EXPECT_EQ(GetSurface2DNum(), live - 1);
        EXPECT_EQ(SetDrawScreenTarget(424242, kDrawScreenBack), -1);
        EXPECT_EQ(GetDrawScreenTarget(), kDrawScreenBack) << "a bad handle leaves the target";
        ASSERT_EQ(SetDrawScreenTarget(inner, kDrawScreenBack), 0);
        int w = 0, h = 0;
        GetDrawTargetSize(&w, &h);
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        SetBackgroundColor2D(0x0000FF);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        const ColorFormat* f = GetMemImgColorFormat(kMemImgXrgb32, 0, 0);
        // A box reaching past the target's right and bottom edges is clipped there.
        EXPECT_EQ(DrawFillBoxSoftware(10, 10, 40, 40, int(GetColorFormatCode(f, 255, 0, 0, 255))),
                  0);
        ASSERT_EQ(SetDrawScreenTarget(kDrawScreenBack, inner), 0);
        struct Probe {
            int x, y;
            uint32_t rgb;
        } probes[] = {{7, 7, 0}, {8, 8, 0x0000FF}, {17, 17, 0x0000FF}, {18, 18, 0xFF0000},
                      {23, 23, 0xFF0000}, {24, 24, 0}, {24, 20, 0}, {31, 31, 0}};
        for (const Probe& p : probes)
            EXPECT_EQ(GraphRgb(whole, p.x, p.y), p.rgb) << p.x << "," << p.y;
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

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

TEST(BlendGraphBorder, TableFromParameterAndRange) {
    SoftDrawState saved = SoftRenderDrawState();
    SetBlendGraphBorderTable(-1, 128, 255);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(SoftRenderDrawState().BlendGraphBorder[i], i);
    SetBlendGraphBorderTable(-1, 0, 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(SoftRenderDrawState().BlendGraphBorder[i], 255);
    SoftRenderDrawState() = saved;
}

}  // namespace
}  // namespace vorn
