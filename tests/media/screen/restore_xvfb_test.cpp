// Drawing stays visible after every kind of display restore, in each of the
// three screen modes, through the public entries and the library's own
// hooks on a private X server: text, a graph and a box drawn, the display
// restored or switched, the scene drawn again and read from the game's own
// screenshot and the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/base/hooks.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/base_image.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "media/screen/draw_2d.h"
#include "media/screen/screen_log.h"
#include "media/system/window.h"
#include "platform/d3d/adapter.h"
#include "platform/d3d/recording_adapter.h"
#include "platform/window/window.h"
#include "tests/support/gl_display.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

namespace vorn {
namespace {

// kNoGraphicsCard: the real OpenGL adapter on Mesa's rasteriser without the
// switch that accepts it, so enumeration finds no device (as on a machine
// without a graphics card) at the start and at every restore.
enum class RestorePath { kDevice, kMemorySurfaces, kSoftware, kNoGraphicsCard };
enum class Restore { kFocusRoundTrip, kWindowModeSwitch, kScreenMode, kRenderFlagAfterStart };

struct Case {
    RestorePath mode;
    Restore restore;
};

std::string Name(const testing::TestParamInfo<Case>& info) {
    const char* modes[] = {"Device", "MemorySurfaces", "Software", "NoGraphicsCard"};
    const char* restores[] = {"FocusRoundTrip", "WindowModeSwitch", "ScreenMode", "RenderFlag"};
    return std::string(modes[int(info.param.mode)]) + restores[int(info.param.restore)];
}

constexpr uint32_t kRestoreBackground = 0x283C50;
constexpr uint32_t kGraphColour = 0x00C800;

int Colour(uint32_t rgb) {
    return int(GetColorCode(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)));
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d < -8 || d > 8) return false;
    }
    return true;
}

class DisplayRestore : public test::LibraryOnXvfb, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        d3d::Install(nullptr);
        ASSERT_EQ(UseRealWindow(), 0);
        // No hook installed: LibraryInit installs the library's own.
        Hooks() = LibraryHooks{};
        std::ofstream("block.png", std::ios::binary)
            << test::BuildPngRgb(32, 32, std::vector<uint32_t>(32 * 32, kGraphColour));
    }
    void TearDown() override {
        LibraryEnd();
        d3d::Install(nullptr);
        RestoreLibraryFlags();
    }

    // Starts the library in the case's mode; false (with a skip) when this
    // machine has no OpenGL display for the device mode.
    bool Start(RestorePath mode) {
        if (mode == RestorePath::kSoftware) SetUseHardwareRenderFlag(0);
        if (mode == RestorePath::kMemorySurfaces) {
            refusing.options().openFails = true;
            d3d::Install(&refusing);
        }
        if (mode == RestorePath::kNoGraphicsCard)
            noCard = std::make_unique<test::ScopedEnv>("VORN_SOFTWARE_GL", "0");
        EXPECT_EQ(SetScreenMode(640, 480, 32), 0);
        EXPECT_EQ(LibraryInit(), 0);
        EXPECT_EQ(SetRestoreGraphCallback(+[] {}), 0);
        const GraphicsPlatform& p = GetGraphicsPlatform();
        switch (mode) {
            case RestorePath::kDevice:
                return p.direct3D;
            case RestorePath::kMemorySurfaces:
            case RestorePath::kNoGraphicsCard:
                EXPECT_FALSE(p.direct3D);
                EXPECT_FALSE(p.softwareRender);
                return true;
            case RestorePath::kSoftware:
                EXPECT_TRUE(p.softwareRender);
                return true;
        }
        return false;
    }

    // The scene as a game draws a frame: background box, a graph loaded
    // from a file (graphs do not outlive a mode change), a string. Whether
    // the string drew.
    static bool DrawScene() {
        EXPECT_EQ(SetDrawScreen(kDrawScreenBack), 0);
        EXPECT_EQ(ClearDrawScreen(), 0);
        EXPECT_EQ(DrawBox(0, 0, 640, 480, Colour(kRestoreBackground), 1), 0);
        const int graph = LoadGraph("block.png");
        EXPECT_GE(graph, 0);
        EXPECT_EQ(DrawGraph(100, 100, graph, 0), 0);
        const bool text = DrawString(300, 200, "VORN", Colour(0xFFFFFF), 0) == 0;
        EXPECT_EQ(DeleteGraph(graph, 0), 0);
        return text;
    }

    // Whether a picture of the screen shows the scene; what it shows when not.
    template <class Pixel>
    bool SceneIn(Pixel at, std::string* report) const {
        int lit = 0;
        for (int y = 200; y < 220; ++y)
            for (int x = 300; x < 360; ++x) lit += (at(x, y) & 0xFF) >= 0xC0 ? 1 : 0;
        char line[120];
        std::snprintf(line, sizeof line, "background %06x graph %06x, %d text pixels lit",
                      at(5, 5), at(116, 116), lit);
        *report = line;
        return Near(at(5, 5), kRestoreBackground) && Near(at(600, 400), kRestoreBackground) &&
               Near(at(116, 116), kGraphColour) && Near(at(90, 90), kRestoreBackground) &&
               (textDrawn == 0 || lit >= 20);
    }

    // The game's own screenshot of the back screen after the flip.
    bool SceneInScreenshot(std::string* report) const {
        BaseImage image;
        if (SaveDrawScreenToFile(0, 0, 640, 480, "shot.png", 0) != 0 ||
            LoadImageFromFileOrMemory("shot.png", nullptr, 0, 0, &image) != 0) {
            *report = "no screenshot";
            return false;
        }
        const bool seen = SceneIn(
            [&](int x, int y) {
                int r = 0, g = 0, b = 0, a = 0;
                GetBaseImagePixel(&image, x, y, &r, &g, &b, &a);
                return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            },
            report);
        ReleaseBaseImageBody(&image);
        return seen;
    }

    // What the X server shows in the window. Only in window mode: without a
    // window manager a full-screen window keeps its size while the picture
    // is laid out for the whole desktop.
    bool SceneInWindow(std::string* report) const {
        int w = 0, h = 0;
        const std::vector<uint32_t> shot =
            server->CaptureWindow(test::XWindowOfSdlWindow(GetMainWindowHandle()), &w, &h);
        const window::Rect r = window::Current().PresentRect();
        if (shot.empty() || r.Width() <= 0 || r.Height() <= 0) {
            *report = "window not shown";
            return false;
        }
        return SceneIn(
            [&](int x, int y) {
                const int sx = r.left + int((x + 0.5) * r.Width() / 640);
                const int sy = r.top + int((y + 0.5) * r.Height() / 480);
                return sx < w && sy < h ? shot[size_t(sy) * size_t(w) + size_t(sx)] : 0xDEADu;
            },
            report);
    }

    // Draws and flips frames until the screenshot and, in window mode, the
    // window show the scene (the window may still be mapping); the
    // real-time bound only turns a fault into a failure. The text is looked
    // for when it drew in the first frame.
    void ExpectSceneShown(const char* when) {
        SCOPED_TRACE(when);
        std::string report = "nothing drawn";
        bool matched = false;
        const test::Deadline deadline;
        while (!matched && !deadline.passed()) {
            ProcessMessage();
            const bool text = DrawScene();
            if (textDrawn < 0) textDrawn = text ? 1 : 0;
            ASSERT_EQ(FlipScreen(), 0);
            matched = (text || textDrawn == 0) && SceneInScreenshot(&report);
            if (matched && GetWindowModeFlag()) {
                matched = SceneInWindow(&report);
                report = "window: " + report;
            }
            if (!matched) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(matched) << report;
    }

    int textDrawn = -1;  // whether the string drew in the first frame
    d3d::RecordingAdapter refusing;
    std::unique_ptr<test::ScopedEnv> noCard;
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
};

TEST_P(DisplayRestore, SceneStaysVisible) {
    const Case c = GetParam();
    const bool started = Start(c.mode);
    if (c.mode == RestorePath::kDevice) {
        VORN_REQUIRE_GL(started, "the device did not start");
    }
    ExpectSceneShown("before");
    EXPECT_EQ(textDrawn, 1) << "every mode draws text";
    switch (c.restore) {
        case Restore::kFocusRoundTrip: {
            ASSERT_EQ(ChangeWindowMode(0), 0);
            ExpectSceneShown("full screen");
            // The focus leaves the full-screen window and comes back.
            for (int active : {0, 1}) {
                window::Message m;
                m.type = window::MessageType::kActivate;
                m.a = active;
                window::Current().Post(m);
                ProcessMessage();
            }
            break;
        }
        case Restore::kWindowModeSwitch:
            ASSERT_EQ(ChangeWindowMode(0), 0);
            ExpectSceneShown("full screen");
            ASSERT_EQ(ChangeWindowMode(1), 0);
            break;
        case Restore::kScreenMode:
            ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
            ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
            break;
        case Restore::kRenderFlagAfterStart:
            // A renderer request after start rebuilds the screen in the
            // mode asked for: software stays software, hardware stays
            // hardware.
            ASSERT_EQ(SetUseHardwareRenderFlag(c.mode == RestorePath::kSoftware ? 0 : 1), 0);
            break;
    }
    EXPECT_EQ(GetGraphicsPlatform().direct3D, c.mode == RestorePath::kDevice);
    EXPECT_EQ(GetGraphicsPlatform().softwareRender, c.mode == RestorePath::kSoftware);
    // The on-screen log's font is made again with the screen.
    EXPECT_GE(GetScreenLogFontHandle(), 0);
    ExpectSceneShown("after");
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (RestorePath m : {RestorePath::kDevice, RestorePath::kMemorySurfaces, RestorePath::kSoftware, RestorePath::kNoGraphicsCard})
        for (Restore r : {Restore::kFocusRoundTrip, Restore::kWindowModeSwitch,
                          Restore::kScreenMode, Restore::kRenderFlagAfterStart})
            cases.push_back({m, r});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, DisplayRestore, testing::ValuesIn(Cases()), Name);

}  // namespace
}  // namespace vorn
