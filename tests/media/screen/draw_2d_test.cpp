// Graphs drawn on the 2D path and presented: the pictures equal what the
// software renderer draws on plain images of the same scene, in software
// rendering and through the memory surfaces alike.
#include <gtest/gtest.h>

#include <string>

#include "media/base/hooks.h"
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
#include "tests/media/screen/draw_2d_fixture.h"
#include "tests/media/screen/fresh_library.h"
#include "tests/media/screen/pattern.h"
#include "tests/media/screen/window_thread_clock.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using namespace test;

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
