// The screen on the real window of a private X server: a frame drawn into
// the back screen is read back from the server, not from our own surfaces.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind it define macros that gtest's names clash with.
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <memory>
#include <thread>

#include "media/base/hooks.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"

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

    static unsigned long XWindow() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        auto* w = static_cast<SDL_Window*>(GetMainWindowHandle());
        if (!w || !SDL_GetWindowWMInfo(w, &info)) return 0;
        return info.info.x11.window;
    }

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
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool matched = false;
        std::string report;
        while (!matched && std::chrono::steady_clock::now() < deadline) {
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window::Current().ClientRect().Width() != 1280 &&
           std::chrono::steady_clock::now() < deadline)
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

}  // namespace
}  // namespace vorn
