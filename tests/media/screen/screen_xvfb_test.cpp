// The screen on the real window of a private X server: a frame drawn into
// the back screen is read back from the server, not from our own surfaces.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind it define macros that gtest's names clash with.

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "media/base/hooks.h"
#include "media/graphics/graph_settings.h"
#include "media/media.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/window.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_platform.h"
#include "media/gpu/gpu.h"
#include "media/screen/draw_2d.h"
#include "media/softrender/soft_render.h"
#include "tests/media/screen/pattern.h"
#include "tests/support/gl_display.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"
#include "tests/support/seam_doubles.h"

namespace vorn {
namespace {

class ScreenOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        window::Install(nullptr);
        ddraw::InstallPresenter(nullptr);
        Hooks() = LibraryHooks{};
        // As the program does: every subsystem's slots, the screen's among them.
        InstallMediaHooks();
        // These scenes prove the memory-surface path: with the OpenGL device
        // running, graphs would be textures instead.
        Neighbours().startDirect3D = [] {};
        Neighbours().endDirect3D = [] {};
        ResetScreenState();
        SetWindowSizeExtendRate(1.0);
    }
    void TearDown() override {
        LibraryEnd();
        ResetScreenState();
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        SetWindowSizeExtendRate(1.0);
        ChangeWindowMode(1);
        Hooks() = LibraryHooks{};
    }

    static unsigned long XWindow() { return test::XWindowOfSdlWindow(GetMainWindowHandle()); }

    // Left half red, right half blue, a green 8 x 8 block at (40, 40).
    static void DrawFrame() {
        ScreenState& s = Screen();
        uint32_t red = GetColorCodeBody(255, 0, 0), blue = GetColorCodeBody(0, 0, 255),
                 green = GetColorCodeBody(0, 255, 0);
        if (s.softImages) {
            Rect left{0, 0, 320, 480}, right{320, 0, 640, 480}, block{40, 40, 48, 48};
            FillMemImg(&s.backImg, &left, red);
            FillMemImg(&s.backImg, &right, blue);
            FillMemImg(&s.backImg, &block, green);
            return;
        }
        ddraw::Rect left{0, 0, 320, 480}, right{320, 0, 640, 480}, block{40, 40, 48, 48};
        BackSurface()->Fill(&left, red);
        BackSurface()->Fill(&right, blue);
        BackSurface()->Fill(&block, green);
    }

    // Presents until the server shows the frame (the window may still be
    // mapping); the real-time bound only turns a fault into a failure.
    static void ExpectFrameInWindow() {
        struct Probe {
            int x, y;
            uint32_t rgb;
        } probes[] = {{5, 5, 0xFF0000},   {600, 400, 0x0000FF}, {44, 44, 0x00FF00},
                      {52, 44, 0xFF0000}, {319, 240, 0xFF0000}, {321, 240, 0x0000FF}};
        std::vector<uint32_t> shot;
        int w = 0, h = 0;
        const test::Deadline deadline;
        bool matched = false;
        std::string report;
        while (!matched && !deadline.passed()) {
            ProcessMessage();
            ASSERT_EQ(ShowFrontScreen(1), 0);
            shot = server->CaptureWindow(XWindow(), &w, &h);
            window::Rect r = window::Current().PresentRect();
            matched = !shot.empty() && r.Width() > 0;
            report.clear();
            for (const Probe& p : probes) {
                if (!matched) break;
                // The centre of the picture pixel, scaled into the present rectangle.
                int x = r.left + int((p.x + 0.5) * r.Width() / 640);
                int y = r.top + int((p.y + 0.5) * r.Height() / 480);
                uint32_t got = x < w && y < h ? shot[size_t(y) * w + x] : 0xDEAD;
                if (got != p.rgb) {
                    matched = false;
                    char line[96];
                    std::snprintf(line, sizeof line, "(%d,%d)->(%d,%d) %06x != %06x", p.x, p.y, x,
                                  y, got, p.rgb);
                    report = line;
                }
            }
            if (!matched) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(matched) << report << " window " << w << "x" << h;
    }

    // Flips until the server shows the 640 x 480 picture (the window may
    // still be mapping); the real-time bound only turns a fault into a failure.
    static void ExpectFlippedPicture(const std::vector<uint32_t>& want) {
        const test::Deadline deadline;
        std::string report = "nothing captured";
        bool matched = false;
        while (!matched && !deadline.passed()) {
            ProcessMessage();
            ASSERT_EQ(FlipScreen(), 0);
            int w = 0, h = 0;
            std::vector<uint32_t> shot = server->CaptureWindow(XWindow(), &w, &h);
            window::Rect r = window::Current().PresentRect();
            matched = !shot.empty() && r.Width() == 640 && r.Height() == 480 && r.right <= w &&
                      r.bottom <= h;
            for (int y = 0; matched && y < 480; ++y)
                for (int x = 0; matched && x < 640; ++x) {
                    uint32_t got = shot[size_t(r.top + y) * w + r.left + x] & 0xFFFFFF;
                    uint32_t expected = want[size_t(y) * 640 + x] & 0xFFFFFF;
                    if (got != expected) {
                        matched = false;
                        char line[80];
                        std::snprintf(line, sizeof line, "(%d,%d) %06x != %06x", x, y, got,
                                      expected);
                        report = line;
                    }
                }
            if (!matched) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(matched) << report;
    }

    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    static std::unique_ptr<test::XvfbServer> server;
};
std::unique_ptr<test::XvfbServer> ScreenOnXvfb::server;

TEST_F(ScreenOnXvfb, HardwareScreenInAWindow) {
    struct Case {
        bool window;
        int bits;
        double rate;
        ddraw::PixelFormat format;
    } cases[] = {
        {true, 32, 1.0, ddraw::PixelFormat::kX8R8G8B8},
        {true, 32, 2.0, ddraw::PixelFormat::kX8R8G8B8},  // scaled by the magnification
        // Full screen is left to the window-double tests: without a window
        // manager the X window never takes the size SDL reports for it.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.window ? "window " : "full ") << c.bits << " x"
                                        << c.rate);
        ASSERT_EQ(ChangeWindowMode(c.window), 0);
        ASSERT_EQ(SetWindowSizeExtendRate(c.rate), 0);
        ASSERT_EQ(SetScreenMode(640, 480, c.bits), 0);
        ASSERT_EQ(LibraryInit(), 0);
        ASSERT_NE(PrimarySurface(), nullptr);
        EXPECT_EQ(PrimarySurface()->Format(), c.format);
        DrawFrame();
        ExpectFrameInWindow();
        ASSERT_EQ(LibraryEnd(), 0);
        EXPECT_EQ(GetMainWindowHandle(), nullptr);
    }
}

// The magnification changed while the screen runs: the next frames are
// scaled into the new client area.
TEST_F(ScreenOnXvfb, MagnificationChangedWhileRunning) {
    ASSERT_EQ(ChangeWindowMode(1), 0);
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    DrawFrame();
    ExpectFrameInWindow();
    ASSERT_EQ(SetWindowSizeExtendRate(2.0), 0);
    const test::Deadline deadline;
    while (window::Current().ClientRect().Width() != 1280 &&
           !deadline.passed())
        ProcessMessage();
    ASSERT_EQ(window::Current().ClientRect().Width(), 1280);
    ExpectFrameInWindow();
}

TEST_F(ScreenOnXvfb, SoftwareScreenAtBothDepths) {
    for (int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        ASSERT_EQ(SetUseDirectDrawFlag(0), 0);
        ASSERT_EQ(SetScreenMode(640, 480, bits), 0);
        ASSERT_EQ(LibraryInit(), 0);
        ASSERT_TRUE(Screen().softImages);
        EXPECT_EQ(Screen().frontImg.FormatIndex, bits == 16 ? kMemImg565 : kMemImgXrgb32);
        DrawFrame();
        ExpectFrameInWindow();
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

TEST_F(ScreenOnXvfb, StartEndAndStartAgain) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(SetScreenMode(640, 480, round == 1 ? 16 : 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        DrawFrame();
        ExpectFrameInWindow();
        ASSERT_EQ(LibraryEnd(), 0);
    }
}


// Graphs loaded from PNG files, drawn on the back screen and flipped: the
// window shows exactly what the software renderer draws for the scene.
TEST_F(ScreenOnXvfb, PngGraphsDrawnAndFlippedAsTheRendererDraws) {
    struct Case {
        bool software;
        int bits;
    } cases[] = {{false, 32}, {true, 16}, {true, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.software ? "software " : "surfaces ") << c.bits);
        ASSERT_EQ(ChangeWindowMode(1), 0);
        if (c.software) {
            ASSERT_EQ(SetUseDirectDrawFlag(0), 0);
        }
        ASSERT_EQ(SetScreenMode(640, 480, c.bits), 0);
        ASSERT_EQ(LibraryInit(), 0);
        // Graph management starts on the front screen; the scene goes to the back.
        ASSERT_EQ(SetDrawScreen(kDrawScreenBack), 0);
        const ScreenState& s = Screen();
        const int index = s.softImages ? s.backImg.FormatIndex
                                       : s.bits == 16 ? kMemImg565 : kMemImgXrgb32;
        MemImg ref{}, plainA{}, plainB{};
        ASSERT_EQ(CreateScreenMemImg(&ref, 640, 480, index), 0);
        FillMemImg(&ref, nullptr, GetColorFormatCode(ref.Format, 0x20, 0x30, 0x40, 255));
        SetBackgroundColor2D(0x203040);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        struct Picture {
            const char* file;
            int w, h, seed;
            MemImg* plain;
        } pictures[] = {{"a.png", 64, 48, 1, &plainA}, {"b.png", 21, 17, 9, &plainB}};
        int graphs[2];
        for (int i = 0; i < 2; ++i) {
            const Picture& p = pictures[i];
            std::vector<uint32_t> pixels = test::Pattern(p.w, p.h, p.seed);
            std::ofstream(p.file, std::ios::binary) << test::BuildPngRgb(p.w, p.h, pixels);
            graphs[i] = LoadGraph(p.file);
            ASSERT_GE(graphs[i], 0) << p.file;
            ASSERT_EQ(test::PlainImage(p.plain, pixels, p.w, p.h, index), 0);
        }
        struct Draw {
            int x, y, picture, trans;
        } draws[] = {{-10, -10, 0, 0}, {600, 450, 0, 1}, {100, 80, 1, 1}, {300, 200, 0, 0}};
        for (const Draw& d : draws) {
            ASSERT_EQ(DrawGraphSurface2D(d.x, d.y, graphs[d.picture], d.trans), 0);
            DrawMemImg(&ref, pictures[d.picture].plain, d.x, d.y, d.trans, nullptr);
        }
        ddraw::PixelFormat format =
            index == kMemImg565 ? ddraw::PixelFormat::kR5G6B5 : ddraw::PixelFormat::kX8R8G8B8;
        std::vector<uint32_t> want(size_t(640) * 480);
        for (int y = 0; y < 480; ++y)
            ddraw::ConvertRowToArgb(format, ref.Pixels + ptrdiff_t(y) * ref.Pitch,
                                    want.data() + size_t(y) * 640, 640);
        ExpectFlippedPicture(want);
        for (MemImg* m : {&ref, &plainA, &plainB}) ReleaseMemImg(m);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

// The hardware screen with the OpenGL device running, as the game draws a
// frame: the back screen cleared, texture graphs drawn on it, a flip. The
// window and the draw screen read back show the frame, the second frame's
// clear included.
TEST_F(ScreenOnXvfb, TextureGraphsOnTheHardwareScreenShowInTheWindow) {
    ::vorn::test::ScopedSoftwareGl softwareGl;
    // The device's own start and end back.
    InstallMediaHooks();
    ASSERT_EQ(ChangeWindowMode(1), 0);
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_FALSE(Screen().softImages);
    VORN_REQUIRE_GL(GetGraphicsPlatform().direct3D, "the device did not start");
    ASSERT_EQ(SetDrawScreen(kDrawScreenBack), 0);
    MemImg ref{}, plainA{}, plainB{};
    ASSERT_EQ(CreateScreenMemImg(&ref, 640, 480, kMemImgXrgb32), 0);
    struct Picture {
        const char* file;
        int w, h, seed;
        MemImg* plain;
    } pictures[] = {{"a.png", 64, 48, 3, &plainA}, {"b.png", 21, 17, 5, &plainB}};
    int graphs[2];
    for (int i = 0; i < 2; ++i) {
        const Picture& p = pictures[i];
        std::vector<uint32_t> pixels = test::Pattern(p.w, p.h, p.seed);
        std::ofstream(p.file, std::ios::binary) << test::BuildPngRgb(p.w, p.h, pixels);
        graphs[i] = LoadGraph(p.file);
        ASSERT_GE(graphs[i], 0) << p.file;
        ASSERT_EQ(GetGraphData(graphs[i])->Flags.TextureFlag, 1) << p.file;
        ASSERT_EQ(test::PlainImage(p.plain, pixels, p.w, p.h, kMemImgXrgb32), 0);
    }
    struct Draw {
        int x, y, picture, trans;
    };
    struct Frame {
        uint32_t background;
        std::vector<Draw> draws;
    } frames[] = {
        {0x203040, {{-10, -10, 0, 0}, {600, 450, 0, 1}, {100, 80, 1, 1}, {300, 200, 0, 0}}},
        // Another background and other places: nothing of the first frame stays.
        {0x605040, {{20, 30, 1, 0}, {400, 100, 0, 1}}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << std::hex << f.background);
        SetBackgroundColor2D(f.background);
        ASSERT_EQ(ClearDrawScreen(), 0);
        FillMemImg(&ref, nullptr,
                   GetColorFormatCode(ref.Format, int(f.background >> 16), int(f.background >> 8 & 0xFF),
                                      int(f.background & 0xFF), 255));
        for (const Draw& d : f.draws) {
            ASSERT_EQ(DrawGraph(d.x, d.y, graphs[d.picture], d.trans), 0);
            DrawMemImg(&ref, pictures[d.picture].plain, d.x, d.y, d.trans, nullptr);
        }
        std::vector<uint32_t> want(size_t(640) * 480);
        for (int y = 0; y < 480; ++y)
            ddraw::ConvertRowToArgb(ddraw::PixelFormat::kX8R8G8B8, ref.Pixels + ptrdiff_t(y) * ref.Pitch,
                                    want.data() + size_t(y) * 640, 640);
        ExpectFlippedPicture(want);
        // The draw screen as a capture reads it.
        ddraw::LockedRect locked;
        ASSERT_EQ(BackSurface()->Lock(nullptr, &locked), ddraw::Result::kOk);
        std::vector<uint32_t> read(640);
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            ddraw::ConvertRowToArgb(ddraw::PixelFormat::kX8R8G8B8, locked.pixels + ptrdiff_t(y) * locked.pitch,
                                    read.data(), 640);
            for (int x = 0; x < 640; ++x)
                wrong += (read[size_t(x)] & 0xFFFFFF) != (want[size_t(y) * 640 + x] & 0xFFFFFF);
        }
        ASSERT_EQ(BackSurface()->Unlock(), ddraw::Result::kOk);
        EXPECT_EQ(wrong, 0);
    }
    for (MemImg* m : {&ref, &plainA, &plainB}) ReleaseMemImg(m);
    ASSERT_EQ(LibraryEnd(), 0);
}

}  // namespace
}  // namespace vorn
