// The screen started and ended with the library, on the window double, a
// fake clock, the recording presenter and the virtual vertical blank.
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <functional>
#include <thread>

#include "media/base/hooks.h"
#include "media/base/lock.h"
#include "media/base/log.h"
#include "media/font/font_data.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/surface_data.h"
#include "media/graphics/surface_device.h"
#include "media/media.h"
#include "media/screen/draw_2d.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/screen/screen_hooks.h"
#include "media/screen/screen_log.h"
#include "media/screen/screen_surface_device.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/ddraw/presenter.h"
#include "platform/ddraw/vblank.h"
#include "platform/window/fake_window.h"
#include "tests/media/screen/fresh_library.h"
#include "tests/media/screen/window_thread_clock.h"
#include "tests/support/seam_doubles.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using ddraw::PixelFormat;

// Drives the screen through whole lives: a test picks flags and a mode, starts the library, draws
// a frame or makes graphs and fonts, and checks the screen's state while it runs and often again
// after the end. The display, clock and presenter are doubles, so shown pixels, waits and refused
// modes can be read or forced exactly. Flags, hooks, faults and the requested mode are global and
// outlast LibraryEnd, so the fixture resets part of them and tests that loop over cases put back
// the rest. The tests that expect the process to end build their doubles themselves, inside the
// child process.
class ScreenLife : public testing::Test, protected FakeScreenHost {
  protected:
    void SetUp() override {
        // As the program does: every subsystem's slots, the screen's among them.
        StartFromFreshLibrary();
        SetWindowSizeExtendRate(1.0);
        ddraw::Faults() = ddraw::TestFaults{};
    }
    void TearDown() override {
        // Several tests leave a running library to this call, and a failed ASSERT can leave one in
        // any test. The library ends while its hooks are still filled; the screen state and the
        // hooks are cleared only after that.
        LibraryEnd();
        ResetScreenState();
        Hooks() = LibraryHooks{};
        ddraw::Faults() = ddraw::TestFaults{};
    }

    // Draws a frame into the back screen, whichever it is: left half red,
    // right half blue, one green pixel at (10, 20).
    static void DrawFrame() {
        ScreenState& s = Screen();
        int w, h;
        GetDrawScreenSize(&w, &h);
        // The codes belong to the running screen's pixel format, so they are asked for again on
        // each call; a code kept from a 32-bit screen would be wrong on a 16-bit one.
        uint32_t red = GetColorCodeBody(255, 0, 0), blue = GetColorCodeBody(0, 0, 255),
                 green = GetColorCodeBody(0, 255, 0);
        // The software screen keeps its back screen in a MemImg and may have no surface at all, so
        // the branch must come before BackSurface() is used.
        if (s.softImages) {
            // Right and bottom edges are exclusive: {10, 20, 11, 21} covers the single pixel (10,
            // 20), and at 640 wide the halves meet at 320 without overlapping. The dot is filled
            // last because it lies inside the red half.
            Rect left{0, 0, w / 2, h}, right{w / 2, 0, w, h}, dot{10, 20, 11, 21};
            FillMemImg(&s.backImg, &left, red);
            FillMemImg(&s.backImg, &right, blue);
            FillMemImg(&s.backImg, &dot, green);
            return;
        }
        ddraw::Surface* back = BackSurface();
        // A fatal assertion leaves only this function, not the test that called it. The caller
        // goes on to ExpectFrameShown, which then reports the missing picture as well.
        ASSERT_NE(back, nullptr);
        ddraw::Rect left{0, 0, w / 2, h}, right{w / 2, 0, w, h}, dot{10, 20, 11, 21};
        ASSERT_EQ(back->Fill(&left, red), ddraw::Result::kOk);
        ASSERT_EQ(back->Fill(&right, blue), ddraw::Result::kOk);
        ASSERT_EQ(back->Fill(&dot, green), ddraw::Result::kOk);
    }

    // Expects the picture DrawFrame leaves, so it holds only on a 640 x 480 screen. The colours
    // use channels at 0 or 255 alone, which come through a 16-bit screen unchanged; one set of
    // expected ARGB values therefore serves both depths. Pixel (11, 20) must still be red, which
    // shows that the green dot is one pixel wide.
    void ExpectFrameShown() {
        ASSERT_EQ(ShowFrontScreen(1), 0);
        EXPECT_EQ(presenter.Width(), 640);
        EXPECT_EQ(presenter.Height(), 480);
        EXPECT_EQ(presenter.Pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(presenter.Pixel(639, 479), 0xFF0000FFu);
        EXPECT_EQ(presenter.Pixel(10, 20), 0xFF00FF00u);
        EXPECT_EQ(presenter.Pixel(11, 20), 0xFFFF0000u);
    }
};

TEST_F(ScreenLife, SizeBeforeAnyModeIs640x480) {
    int w = 0, h = 0;
    GetDrawScreenSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(GetRequestedColorBitDepth(), 16);
}

// The hardware screen in window mode takes the desktop's depth; in full
// screen the depth asked for. Each shows a frame drawn into the back screen.
TEST_F(ScreenLife, HardwareScreenAtEachDepth) {
    struct Case {
        bool window;
        int desktopBits, requested;
        PixelFormat format;
        // Two rows share a 32-bit desktop and a 16-bit request and differ only in the window flag:
        // the window gets X8R8G8B8, full screen gets R5G6B5. That pair tells the desktop's depth
        // from the requested one.
        int colorType;
    } cases[] = {
        {true, 32, 32, PixelFormat::kX8R8G8B8, kScreenColor888},
        {true, 32, 16, PixelFormat::kX8R8G8B8, kScreenColor888},
        {true, 16, 16, PixelFormat::kR5G6B5, kScreenColor565},
        {false, 32, 16, PixelFormat::kR5G6B5, kScreenColor565},
        {false, 32, 32, PixelFormat::kX8R8G8B8, kScreenColor888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " " << c.desktopBits << " " << c.requested);
        // The desktop is set before the library starts, since in window mode the surface formats
        // checked below come from it.
        fake.SetDesktop({1280, 1024, c.desktopBits});
        ChangeWindowMode(c.window);
        ASSERT_EQ(SetScreenMode(640, 480, c.requested), 0);
        ASSERT_EQ(LibraryInit(), 0);
        // The reference stays good past LibraryEnd, which empties the state rather than replacing
        // it; the check of s.object at the end of the case relies on that.
        ScreenState& s = Screen();
        ASSERT_NE(PrimarySurface(), nullptr);
        EXPECT_EQ(PrimarySurface()->Format(), c.format);
        EXPECT_EQ(BackSurface()->Format(), c.format);
        EXPECT_EQ(s.colorType, c.colorType);
        EXPECT_EQ(s.chain != nullptr, !c.window) << "full screen flips";
        EXPECT_EQ(GetDisplayModeChangedFlag(), c.window ? 0 : 1);
        ASSERT_NE(s.zBuffer, nullptr);
        EXPECT_EQ(s.zBuffer->Format(), PixelFormat::kZ16);
        for (auto& w : s.sysWork) {
            ASSERT_NE(w, nullptr);
            // Comparing with an optional holding 0 demands that a colour key is set and is 0. A
            // surface without a key would fail here.
            EXPECT_EQ(w->ColorKey(), std::optional<uint32_t>(0));
            EXPECT_EQ(w->Location(), ddraw::Memory::kSystem);
        }
        EXPECT_EQ(s.tablesBuilt, 1);
        EXPECT_EQ(GetWaitVSyncFlag(), 1) << "switched on after start-up";
        DrawFrame();
        ExpectFrameShown();
        ASSERT_EQ(LibraryEnd(), 0);
        EXPECT_EQ(PrimarySurface(), nullptr);
        EXPECT_EQ(s.object, nullptr);
        EXPECT_EQ(GetDisplayModeChangedFlag(), 0) << "the desktop's mode is back";
        EXPECT_GE(presenter.Releases(), 1) << "the window's texture goes before the window";
    }
}

// Software rendering: the MemImg screen in the requested format, presented
// (and converted) only when shown.
TEST_F(ScreenLife, SoftwareScreenAtEachDepth) {
    for (int requested : {16, 32}) {
        SCOPED_TRACE(requested);
        // Turning DirectDraw off is enough to get software rendering: the soft render flag is
        // expected to be 1 below although nothing here touches the hardware flag.
        ASSERT_EQ(SetUseDirectDrawFlag(0), 0);
        ASSERT_EQ(SetScreenMode(640, 480, requested), 0);
        ASSERT_EQ(LibraryInit(), 0);
        ScreenState& s = Screen();
        EXPECT_EQ(GetSoftRenderFlag(), 1);
        EXPECT_EQ(GetUseDirectDrawFlag(), 0);
        ASSERT_TRUE(s.softImages);
        EXPECT_EQ(PrimarySurface(), nullptr) << "no surfaces without DirectDraw";
        EXPECT_NE(s.object, nullptr) << "the object still serves the vertical blank";
        int index = requested == 16 ? kMemImg565 : kMemImgXrgb32;
        EXPECT_EQ(s.frontImg.FormatIndex, index);
        EXPECT_EQ(s.backImg.FormatIndex, index);
        EXPECT_EQ(s.zImg.FormatIndex, kMemImgWord);
        EXPECT_FALSE(s.backBorrowed);
        EXPECT_EQ(GetMinVSyncInterval(), -1);
        EXPECT_EQ(GetScreenRefreshRate(), 60);
        DrawFrame();
        ExpectFrameShown();
        ASSERT_EQ(LibraryEnd(), 0);
        EXPECT_FALSE(s.softImages);
        // Both flags outlast LibraryEnd, and the call at the top of the loop changes them both, so
        // both are put back for the next pass and for later tests.
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// Software rendering over DirectDraw surfaces: the back image lives in the
// locked back surface when the formats agree.
TEST_F(ScreenLife, BackImageBorrowsTheBackSurface) {
    ASSERT_EQ(SetUseHardwareRenderFlag(0), 0);
    // The order matters: switching hardware rendering off can take the DirectDraw flag down with
    // it, as SwitchToSoftwareRebuildsARunningScreen shows, so DirectDraw is asked for second. This
    // gives software images while surfaces still exist.
    ASSERT_EQ(SetUseDirectDrawFlag(1), 0);
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ScreenState& s = Screen();
    ASSERT_TRUE(s.softImages);
    ASSERT_TRUE(s.backBorrowed);
    ASSERT_NE(s.back, nullptr);
    // The surface has to stay locked for as long as the image borrows it, because backImg holds
    // the surface's own pixel pointer and pitch and no memory of its own.
    EXPECT_TRUE(s.back->IsLocked());
    EXPECT_EQ(s.backImg.Pixels, s.back->Pixels());
    EXPECT_EQ(s.backImg.Pitch, s.back->Pitch());
    ASSERT_EQ(LibraryEnd(), 0);
    SetUseHardwareRenderFlag(1);
}

TEST_F(ScreenLife, StartEndAndStartAgain) {
    // Later rounds start from whatever the previous end left. A surviving object or a tablesBuilt
    // still at 1 would make the next start differ from the first, so both are checked after each
    // end.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(LibraryInit(), 0);
        ASSERT_NE(PrimarySurface(), nullptr);
        DrawFrame();
        ExpectFrameShown();
        ASSERT_EQ(LibraryEnd(), 0);
        EXPECT_EQ(Screen().object, nullptr);
        EXPECT_EQ(Screen().tablesBuilt, 0);
    }
}

TEST_F(ScreenLife, RefusedDepthsChangeNothing) {
    // The running screen is set to 32 bits, a depth none of the refused cases with a bad depth
    // asks for. A refused call that still stored its request would show up in
    // GetRequestedColorBitDepth.
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    const ddraw::Surface* before = PrimarySurface();
    struct Case {
        int w, h, bits;
    } cases[] = {{640, 480, 24}, {640, 480, 8}, {640, 480, 15}, {0, 480, 32}, {640, 0, 32}};
    // Three cases have a good size and a depth that is not accepted; the last two have a good
    // depth and a zero width or height. Each must be turned down before the running screen is
    // touched.
    for (const Case& c : cases) {
        EXPECT_EQ(SetScreenMode(c.w, c.h, c.bits), -1) << c.w << "x" << c.h << "x" << c.bits;
        EXPECT_EQ(PrimarySurface(), before) << "the screen was not rebuilt";
        EXPECT_EQ(GetRequestedColorBitDepth(), 32);
    }
}

TEST_F(ScreenLife, ModeChangesInQuickSuccessionAreSpaced) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ShowFrontScreen(1), 0);
    ASSERT_EQ(ShowFrontScreen(1), 0);
    // Argument 0 shows the screen again without counting it, so three calls leave the frame
    // counter at 2.
    ASSERT_EQ(ShowFrontScreen(0), 0);
    EXPECT_EQ(GetFrameCounter(), 2u) << "a repaint is not a frame";
    int64_t first = Screen().lastModeChangeMs;
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    int64_t second = Screen().lastModeChangeMs;
    // Times come from the fake clock, so the wait costs no real time. The second change follows
    // the first at once and is held back until at least 2060 ms lie between the two.
    EXPECT_GE(second - first, 2060);
    EXPECT_EQ(GetFrameCounter(), 0u) << "counted again from the mode change";
    // Five seconds is longer than the spacing just measured, so nothing of it is left to wait for.
    // What remains is the short wait made in any case, hence a bound from 60 ms to under 2000 ms.
    clock.AdvanceMilliseconds(5000);
    int64_t before = clock::NowMilliseconds();
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    EXPECT_GE(Screen().lastModeChangeMs - before, 60);
    EXPECT_LT(Screen().lastModeChangeMs - before, 2000) << "a late change waits only 60 ms";
    int w, h;
    GetDrawScreenSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

// The full-screen ladder: the mode asked for, without its refresh rate, the
// old mode, then 640 x 480 x 16.
TEST_F(ScreenLife, FullScreenFallbackLadder) {
    struct Case {
        const char* name;
        // Returns true for a mode the display is to refuse; an empty function refuses none. For
        // example, the last case accepts only 640 wide at 16 bits, so 800 x 600 x 32 fails, the
        // old 640 x 480 x 32 fails too, and 640 x 480 x 16 is taken.
        std::function<bool(const ddraw::DisplayMode&)> refuse;
        int w, h, bits, refresh;
        // 0 means the requested size and depth were reached, even if the refresh rate had to be
        // dropped; -1 means the old mode came back; -2 means the last resort was taken.
        int result;
        ddraw::DisplayMode after;
    } cases[] = {
        {"taken", nullptr, 800, 600, 32, -1, 0, {800, 600, 32, 0}},
        {"without refresh", [](const ddraw::DisplayMode& m) { return m.refresh != 0; }, 800, 600,
         32, 60, 0, {800, 600, 32, 0}},
        {"old mode", [](const ddraw::DisplayMode& m) { return m.width == 800; }, 800, 600, 32, -1,
         -1, {640, 480, 32, 0}},
        {"last resort",
         [](const ddraw::DisplayMode& m) { return !(m.width == 640 && m.bits == 16); }, 800, 600,
         32, -1, -2, {640, 480, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeWindowMode(0);
        ASSERT_EQ(SetScreenMode(640, 480, 32, 0), 0);
        ASSERT_EQ(LibraryInit(), 0);
        // Set only after the start, so that 640 x 480 x 32 is really running and can serve as the
        // old mode. It is cleared again before LibraryEnd, or it would also judge the modes set
        // from then on, the next case's start among them.
        ddraw::Faults().refuseMode = c.refuse;
        EXPECT_EQ(SetScreenMode(c.w, c.h, c.bits, c.refresh), c.result);
        ASSERT_TRUE(Screen().object->CurrentMode());
        EXPECT_EQ(*Screen().object->CurrentMode(), c.after);
        // A negative result still leaves a usable screen: the primary surface must exist and match
        // the mode that was finally set, not the one asked for.
        ASSERT_NE(PrimarySurface(), nullptr);
        EXPECT_EQ(PrimarySurface()->Width(), c.after.width);
        EXPECT_EQ(PrimarySurface()->Format(),
                  c.after.bits == 16 ? PixelFormat::kR5G6B5 : PixelFormat::kX8R8G8B8);
        ddraw::Faults().refuseMode = nullptr;
        ASSERT_EQ(LibraryEnd(), 0);
    }
}

TEST_F(ScreenLife, MeasurementsFollowTheVerticalBlank) {
    struct Case {
        int hz;
        bool reported;
        int refresh;
    } cases[] = {{60, true, 60}, {60, false, 60}, {75, false, 75}, {75, true, 75}, {50, true, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << (c.reported ? " reported" : " measured"));
        // Lives for one pass of the loop and is installed by address, so it must be taken out
        // again before the pass ends, and only after LibraryEnd, while the library can still ask
        // for it.
        ddraw::VBlankClock vb(c.hz);
        vb.SetRateReported(c.reported);
        ddraw::InstallVBlankClock(&vb);
        int64_t start = clock.Slept();
        ASSERT_EQ(LibraryInit(), 0);
        int64_t spent = clock.Slept() - start;
        // A reported rate below 60 counts as unknown and is measured instead.
        EXPECT_EQ(GetScreenRefreshRate(), c.refresh);
        // Integer division rounds down, and the measured time may be one millisecond more: 60 Hz
        // allows 16 to 17, 75 Hz 13 to 14 and 50 Hz 20 to 21.
        int frameMs = 1000 / c.hz;
        EXPECT_GE(GetScreenFrameTime(), frameMs);
        EXPECT_LE(GetScreenFrameTime(), frameMs + 1);
        EXPECT_EQ(GetMinVSyncInterval(), MinVSyncInterval(GetScreenFrameTime()));
        // Pacing, three syncs and at most five passes of at most 21 frames.
        EXPECT_LE(spent, 60 + (3 + 5 * 21) * (frameMs + 2));
        ASSERT_EQ(LibraryEnd(), 0);
        ddraw::InstallVBlankClock(nullptr);
    }
}

TEST_F(ScreenLife, LostSurfacesAreRestoredOnActivation) {
    ASSERT_EQ(LibraryInit(), 0);
    PrimarySurface()->TestSetLost();
    BackSurface()->TestSetLost();
    Screen().zBuffer->TestSetLost();
    ASSERT_NE(Hooks().restoreSurfaces, nullptr);
    // Called directly in place of a window activation. One call has to bring back the primary
    // surface, the back surface and the depth buffer.
    Hooks().restoreSurfaces();
    EXPECT_FALSE(PrimarySurface()->IsLost());
    EXPECT_FALSE(BackSurface()->IsLost());
    EXPECT_FALSE(Screen().zBuffer->IsLost());
}

TEST_F(ScreenLife, SwitchToSoftwareRebuildsARunningScreen) {
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_FALSE(Screen().softImages);
    // The library is not ended first: the flag change itself must replace the surfaces with
    // software images, and drawing must work straight afterwards.
    ASSERT_EQ(SetUseHardwareRenderFlag(0), 0);
    EXPECT_TRUE(Screen().softImages);
    EXPECT_EQ(GetUseDirectDrawFlag(), 0);
    DrawFrame();
    ExpectFrameShown();
    ASSERT_EQ(LibraryEnd(), 0);
    SetUseDirectDrawFlag(1);
    SetUseHardwareRenderFlag(1);
}

// The graph layer learns what the screen is, and holds graphs in the
// screen's surfaces while DirectDraw is in use.
TEST_F(ScreenLife, GraphsFollowTheScreen) {
    struct Case {
        bool software;
        int bits;
    } cases[] = {{false, 32}, {false, 16}, {true, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.software ? "software " : "surfaces ") << c.bits);
        ChangeWindowMode(0);
        if (c.software) SetUseDirectDrawFlag(0);
        ASSERT_EQ(SetScreenMode(640, 480, c.bits), 0);
        // Checked before the library starts: the graph layer has to know the requested depth as
        // soon as the mode is set.
        EXPECT_EQ(GetGraphicsPlatform().requestedScreenBits, c.bits);
        ASSERT_EQ(LibraryInit(), 0);
        // Read again after the mode change and after the end, so the checks further down see the
        // current values through the same reference.
        const GraphicsPlatform& p = GetGraphicsPlatform();
        EXPECT_TRUE(p.started);
        EXPECT_EQ(p.directDraw, !c.software);
        EXPECT_EQ(p.softwareRender, c.software);
        EXPECT_EQ(GetMemorySurfaceDevice() != nullptr, !c.software);
        int graph = MakeGraph(64, 32, 1);
        ASSERT_GE(graph, 0);
        EXPECT_EQ(FillGraph(graph, 255, 0, 0, 255), 0);
        EXPECT_EQ(GetGraphNum(), 1);
        ASSERT_EQ(SetScreenMode(800, 600, c.bits), 0);
        // A mode change deletes every graph; graph management then makes the
        // default font again and the on-screen log its own, whose glyph
        // caches may be graphs of their own.
        EXPECT_EQ(GetGraphData(graph), nullptr);
        // Counted rather than fixed, since a font's glyph cache may or may not be a graph. The
        // total must equal this count, from 0 to 2, which proves that the test's own graph is
        // gone.
        int cacheGraphs = 0;
        for (int handle : {GetDefaultFontHandle(), GetScreenLogFontHandle()}) {
            const FontData* font = GetFontData(handle);
            ASSERT_NE(font, nullptr);
            cacheGraphs += GetGraphData(font->CacheGraph) ? 1 : 0;
        }
        EXPECT_EQ(GetGraphNum(), cacheGraphs);
        EXPECT_EQ(p.screenWidth, 800);
        EXPECT_EQ(p.screenHeight, 600);
        int w = 0, h = 0;
        ASSERT_EQ(GetGraphSize(-2, &w, &h), 0);
        EXPECT_EQ(w, 800);
        // Left undeleted, so that the graph count of 0 after LibraryEnd shows the end itself frees
        // graphs.
        graph = MakeGraph(16, 16, 1);
        ASSERT_GE(graph, 0);
        ASSERT_EQ(LibraryEnd(), 0);
        EXPECT_FALSE(p.started);
        EXPECT_EQ(GetGraphNum(), 0);
        EXPECT_EQ(GetMemorySurfaceDevice(), nullptr);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        SetScreenMode(640, 480, 32);
    }
}

// The display restore makes every surface again and keeps every handle:
// graphs are filled by the game's callback, fonts stay, frames show.
TEST_F(ScreenLife, DisplayRestoreKeepsHandlesAndShowsFramesAgain) {
    // Static so that the callback below can count without capturing anything. It therefore keeps
    // its value between passes and is set to 0 at the start of each.
    static int restores = 0;
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "surfaces");
        restores = 0;
        ChangeWindowMode(0);
        if (software) SetUseDirectDrawFlag(0);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        const int graph = MakeGraph(8, 8, 1);
        ASSERT_GE(graph, 0);
        const int font = GetDefaultFontHandle();
        ASSERT_EQ(SetRestoreGraphCallback([] { ++restores; }), 0);
        ASSERT_NE(Hooks().restoreGraphSystem, nullptr);
        {
            // The window procedure runs it under the library lock; the
            // message thread's pad step must not run meanwhile.
            LibraryLockScope hold;
            Hooks().restoreGraphSystem();
        }
        EXPECT_EQ(restores, 1);
        int w = 0, h = 0;
        EXPECT_EQ(GetGraphSize(graph, &w, &h), 0);
        EXPECT_EQ(IsFontHandleValid(font), 1);
        EXPECT_EQ(FillGraph(graph, 0, 255, 0, 255), 0);
        DrawFrame();
        ExpectFrameShown();
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
    ChangeWindowMode(1);
}

// After an inactive pause every graph's lost surfaces come back in place.
TEST_F(ScreenLife, GraphSurfacesLostInAPauseAreRestored) {
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    const int graph = MakeGraph(8, 8, 1);
    ASSERT_GE(graph, 0);
    const GraphData* g = GetGraphData(graph);
    // The graph must be held in a surface and not a texture, because the next lines follow it from
    // its first part to the surface data and on to the screen device's surface by id.
    ASSERT_FALSE(g->Flags.TextureFlag);
    const SurfaceData* d = GetSurfaceData(g->Parts.at(0).handle);
    ASSERT_NE(d, nullptr);
    ddraw::Surface* surface = ScreenDeviceSurface(d->SurfaceId);
    ASSERT_NE(surface, nullptr);
    surface->TestSetLost();
    ASSERT_NE(Hooks().restoreAllGraphSurfaces, nullptr);
    {
        LibraryLockScope hold;
        Hooks().restoreAllGraphSurfaces();
    }
    // The pointer was taken before the loss, so this checks the very same surface: it is restored
    // where it is, not replaced by a new one.
    EXPECT_FALSE(surface->IsLost());
    ASSERT_EQ(LibraryEnd(), 0);
}

// Graph management makes the default font; a mode change deletes every
// font but makes the default one again as it was set.
TEST_F(ScreenLife, ModeChangeKeepsTheDefaultFontsSettings) {
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_EQ(IsFontHandleValid(GetDefaultFontHandle()), 1);
    ASSERT_EQ(SetFontSize(24), 0);
    const int other = CreateFontToHandle("", 12, -1, -1, -1, -1, 0, -1, 0);
    ASSERT_EQ(IsFontHandleValid(other), 1);
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    EXPECT_EQ(IsFontHandleValid(other), 0);
    // The handle is asked for again because the font was deleted and remade. The size of 24 was
    // set by the test before the change, so finding it here shows the settings were carried over.
    EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 24);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(GetFontNum(), 0);
    SetScreenMode(640, 480, 32);
}

TEST(ScreenSurfaceDevice, FormatsOfRequests) {
    struct Case {
        // Fields not named in a case are zero. The last case asks for 16 bits and a blend image
        // together and gets the 8-bit alpha format, so the blend flag outweighs the depth.
        GraphCreateFlags flags;
        ddraw::PixelFormat format;
        int bits;
    } cases[] = {
        {{.ColorBitDepth = 16}, PixelFormat::kR5G6B5, 16},
        {{.ColorBitDepth = 32}, PixelFormat::kX8R8G8B8, 32},
        {{.AlphaChFlag = 1, .ColorBitDepth = 32}, PixelFormat::kA8R8G8B8, 32},
        {{.ColorBitDepth = 16, .BlendImageFlag = 1}, PixelFormat::kA8, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SurfaceFormatFor(c.flags), c.format);
        EXPECT_EQ(ColorFormatOf(c.format)->ColorBitDepth, c.bits);
    }
    EXPECT_EQ(ColorFormatOf(PixelFormat::kA8R8G8B8)->AlphaMask, 0xFF000000u);
    EXPECT_EQ(ColorFormatOf(PixelFormat::kR5G6B5)->RedMask, 0xF800u);
}

TEST(ScreenFatal, WindowLargerThanTheDesktopEndsTheProcess) {
    testing::FLAGS_gtest_death_test_style = "fast";
    test::TempDir dir;
    // The block runs in a child process, so its doubles, hooks and working directory never reach
    // the other tests. A 1024 x 768 window on an 800 x 600 desktop must end the process inside
    // LibraryInit with status 255; status 3 would mean that the call returned.
    EXPECT_EXIT(
        {
            test::ScopedCwd cwd(dir.path());
            window::FakeWindowSystem fake;
            fake.SetDesktop({800, 600, 32});
            window::ScopedWindowSystem scoped(fake);
            clock::FakeClock clock;
            clock::ScopedClock scopedClock(clock);
            ddraw::FakePresenter presenter;
            ddraw::ScopedPresenter scopedPresenter(presenter);
            Hooks() = LibraryHooks{};
            InstallScreenHooks();
            test::FillEmptySlots(Hooks());
            test::FillEmptySlots(Neighbours());
            test::FillEmptySlots(GetGraphicsSystemLinks());
            SetOutputLogFlag(1);
            ChangeWindowMode(1);
            SetScreenMode(1024, 768, 32);
            LibraryInit();
            std::_Exit(3);
        },
        testing::ExitedWithCode(255), "");
    // The log file is UTF-8 on this platform.
    std::string log = test::ReadFile(dir.path() + "/Log.txt");
    // The child has ended by now and wrote its log into the directory it had made current. The
    // parent never changed its own, so it reads the file by its full path.
    EXPECT_NE(log.find("デスクトップ画面のサイズが足りません、ソフトを終了します"),
              std::string::npos);
}

TEST(ScreenFatal, NoModeAtAllEndsTheProcess) {
    testing::FLAGS_gtest_death_test_style = "fast";
    test::TempDir dir;
    // Here the start must succeed, and only then are all modes refused, the old one and the last
    // resort included. Status 3 means the start failed and 4 that the mode change returned; 255 is
    // the expected end.
    EXPECT_EXIT(
        {
            test::ScopedCwd cwd(dir.path());
            window::FakeWindowSystem fake;
            window::ScopedWindowSystem scoped(fake);
            clock::FakeClock clock;
            clock::ScopedClock scopedClock(clock);
            ddraw::FakePresenter presenter;
            ddraw::ScopedPresenter scopedPresenter(presenter);
            Hooks() = LibraryHooks{};
            InstallScreenHooks();
            test::FillEmptySlots(Hooks());
            test::FillEmptySlots(Neighbours());
            test::FillEmptySlots(GetGraphicsSystemLinks());
            SetOutputLogFlag(1);
            ChangeWindowMode(0);
            SetScreenMode(640, 480, 32);
            if (LibraryInit() != 0) std::_Exit(3);
            ddraw::Faults().refuseMode = [](const ddraw::DisplayMode&) { return true; };
            SetScreenMode(800, 600, 32);
            std::_Exit(4);
        },
        testing::ExitedWithCode(255), "");
    // The log file is UTF-8 on this platform.
    std::string log = test::ReadFile(dir.path() + "/Log.txt");
    EXPECT_NE(log.find("予期せぬ画面モード変更不能現象が起きました2"), std::string::npos);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Start-up ends with the drawing self-test: three graphs made, drawn and
// deleted (the graph table hands out checks in order from the start), the
// blend mode and the front screen as draw screen left as start-up set them,
// and no graph of it left behind.
TEST_F(ScreenLife, StartUpRunsTheDrawingSelfTest) {
    int checks[2] = {}, graphs[2] = {};
    for (bool selfTest : {false, true}) {
        SCOPED_TRACE(selfTest ? "self-test" : "no self-test");
        Hooks() = LibraryHooks{};
        InstallMediaHooks();
        // Replaced with an empty function to give a run to compare with. The hooks are cleared and
        // installed afresh at the top of each pass, so the second pass has the real self-test
        // back.
        if (!selfTest) Hooks().drawSelfTest = [] {};
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        EXPECT_EQ(GetDrawScreen(), kDrawScreenFront);
        EXPECT_EQ(GetDrawState().blendMode, 0);
        const int graph = MakeGraph(8, 8, 0);
        ASSERT_GE(graph, 0);
        // Takes the 11-bit check number from bits 16 to 26 of the handle; the shift binds tighter
        // than the mask. If the plain run's graph gets check n, the run with the self-test must
        // get n + 3, one step for each graph made before it.
        checks[selfTest] = graph >> 16 & 0x7FF;
        graphs[selfTest] = GetGraphNum();
        ASSERT_EQ(LibraryEnd(), 0);
    }
    EXPECT_EQ(checks[1] - checks[0], 3);
    // The check numbers show that the self-test made its graphs; equal graph counts show that it
    // deleted them again.
    EXPECT_EQ(graphs[1], graphs[0]);
}

// The on-screen log holds a 16-pixel font from start-up to the end, made
// again when a mode change deleted every font.
TEST_F(ScreenLife, OnScreenLogFontLivesWithTheScreen) {
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(GetScreenLogActive(), 1);
    const int font = GetScreenLogFontHandle();
    ASSERT_GE(font, 0);
    EXPECT_EQ(GetFontSizeToHandle(font), 16);
    EXPECT_EQ(GetScreenLogFlag(), 0);
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    // Asks for the handle anew, since the one fetched before the mode change belonged to a font
    // that has been deleted.
    EXPECT_EQ(IsFontHandleValid(GetScreenLogFontHandle()), 1);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(GetScreenLogActive(), 0);
    EXPECT_EQ(GetScreenLogFontHandle(), -1);
}

}  // namespace
}  // namespace vorn
