// The real executable played as a user would: under a private X server with
// SDL's dummy audio, on the generated demo game; keys through xdotool, the
// game's own Print Screen screenshot, and the end by a termination signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "media/image/base_image.h"
#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/made_game.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::FindScreenshot;
using test::PollUntil;
using test::PressUntil;
using PlayerProcess = test::Player;

// Pixels of rows y1..y2 where the two pictures differ by more than 40 in a
// channel.
int DifferingPixels(const BaseImage& a, const BaseImage& b, int y1, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = 0; x < 640; ++x) n += !test::PixelNear(a, x, y, GetBaseImagePixelPacked(&b, x, y), 40);
    return n;
}

class DemoOnXvfb : public test::PlayerOnXvfb {
  protected:
    void PlayTheDemo(const char* softMode, const test::PlayerProcess::Options& options = {});
    // Closes the screenshot's notice, drawn over the picture the screenshot
    // saved: it waits for its key once shown, and the key goes once it does.
    static bool CloseTheNotice(PlayerProcess& player, const std::string& window, const std::string& file) {
        BaseImage shot{}, shown{};
        const auto noticeShown = [&] {
            return test::CaptureWindowImage(*server, window, shown) &&
                   DifferingPixels(shot, shown, 192, 288) > 640 * 96 / 2;
        };
        const bool closed = test::LoadPng(file, shot) && PollUntil(player, noticeShown) &&
                            PressUntil(player, "Return", [&] { return !noticeShown(); });
        ReleaseBaseImageBody(&shot);
        ReleaseBaseImageBody(&shown);
        return closed;
    }
};

// The screen opens on the start cell (12, 9) of the village with the hero
// in the middle: the view's top-left corner is at (80, 64) of the map.
// Mesa's rasteriser accepted as a 3D device, as the OpenGL path needs on the
// test X server.
const test::PlayerProcess::Options kSoftwareGl{{}, {{"VORN_SOFTWARE_GL", "1"}}};

constexpr int kViewX = 12 * 32 + 16 - 320, kViewY = 9 * 32 + 16 - 240;

// Whether the shot shows tile `tile` of the village's sheet on map cell
// (cellX, cellY), sampled across the cell.
void ExpectTileAt(const BaseImage& shot, const BaseImage& sheet, int tile, int cellX, int cellY) {
    const test::BlockMatch m = test::CompareBlock(shot, sheet, (tile % 8) * 32, (tile / 8) * 32, 32,
                                                  cellX * 32 - kViewX, cellY * 32 - kViewY, 1, test::kRgb, 0, 5);
    EXPECT_GT(m.compared, 30) << "cell " << cellX << "," << cellY;
    EXPECT_EQ(m.matching, m.compared) << "cell " << cellX << "," << cellY;
}

// The same for the upper half of the cell, sampled more densely: the
// square halves side by side.
void ExpectTileTopAt(const BaseImage& shot, const BaseImage& sheet, int tile, int cellX, int cellY) {
    test::BlockMatch all;
    for (int half : {0, 16}) {
        const test::BlockMatch m =
            test::CompareBlock(shot, sheet, (tile % 8) * 32 + half, (tile / 8) * 32, 16, cellX * 32 - kViewX + half,
                               cellY * 32 - kViewY, 1, test::kRgb, 0, 2);
        all.compared += m.compared;
        all.matching += m.matching;
    }
    EXPECT_GT(all.compared, 30) << "cell " << cellX << "," << cellY;
    EXPECT_EQ(all.matching, all.compared) << "cell " << cellX << "," << cellY;
}

// Near-white pixels of the band where the message window writes its first
// two lines; the ground under it (path and tall grass) has none.
int GreetingPixels(const BaseImage& shot) {
    int n = 0;
    for (int y = 300; y < 350; ++y)
        for (int x = 16; x < 460; ++x) {
            const uint32_t p = GetBaseImagePixelPacked(&shot, x, y);
            if ((p >> 16 & 0xFF) >= 235 && (p >> 8 & 0xFF) >= 235 && (p & 0xFF) >= 235) ++n;
        }
    return n;
}

// Pixels of the shot near a colour (each channel within 4) in a rectangle.
int PixelsNear(const BaseImage& shot, uint32_t rgb, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += test::PixelNear(shot, x, y, rgb, 4);
    return n;
}

// Pixels of the night blue of the title banner's body in a rectangle.
int BluePixels(const BaseImage& shot, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const uint32_t p = GetBaseImagePixelPacked(&shot, x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            n += b >= 70 && b > r + 30 && b > g + 20;
        }
    return n;
}

// Plays the game folder until the greeting, takes the game's screenshot of
// it, ends the player and checks the picture: the map, the greeting's text,
// the enlarged title banner above it, Rina (an 8-bit character sheet) to the
// left of the hero, and no pixel of the transparent colour anywhere.
void DemoOnXvfb::PlayTheDemo(const char* softMode, const test::PlayerProcess::Options& options) {
    PlayerProcess player(game(), errFile(), options);
    auto windowTitled = [&](const char* word) { return player.WindowTitled(word); };
    // The first drawn frame puts the game's title in place of the start-up text.
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = windowTitled("VORN")).empty(); })) << Said();
    ASSERT_TRUE(test::FocusWindow(player, window)) << Said();

    // The status title, shown at the next count of frames, and the game's
    // title again at the next F8.
    auto statusShown = [&] { return !windowTitled("FPS").empty(); };
    EXPECT_TRUE(PressUntil(player, "F8", statusShown));
    EXPECT_TRUE(PressUntil(player, "F8", [&] { return !statusShown(); }));

    // The screenshot once the window shows the starting event's greeting
    // (its banner and waits come first, 150 frames that a loaded machine
    // may take minutes to play): the game's picture of it.
    BaseImage shot{};
    EXPECT_TRUE(PollUntil(
        player, [&] { return test::CaptureWindowImage(*server, window, shot) && GreetingPixels(shot) > 300; },
        1200))
        << "no greeting on the window";
    ASSERT_TRUE(PressUntil(player, "Print", [&] { return !FindScreenshot(game()).empty(); })) << Said();
    const std::string file = FindScreenshot(game());
    EXPECT_TRUE(CloseTheNotice(player, window, file)) << Said();
    ASSERT_TRUE(test::LoadPng(file, shot)) << file;
    const bool greeted = GreetingPixels(shot) > 300;

    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Said();
    const std::string ini = test::ReadFile(game() + "/Game.ini");
    EXPECT_EQ(ini.rfind("Start=0\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find(softMode), std::string::npos) << ini;

    // The game's own picture, saved before the notice was drawn over it.
    ASSERT_TRUE(greeted) << "no greeting in the screenshot";
    EXPECT_EQ(shot.Width, 640);
    EXPECT_EQ(shot.Height, 480);
    BaseImage sheet{};
    ASSERT_TRUE(test::LoadPng(game() + "/Data/MapChip/Village.png", sheet));
    ExpectTileAt(shot, sheet, 0, 4, 4);  // grass
    ExpectTileAt(shot, sheet, 7, 12, 3);  // the roof, where nobody walks
    // Events shown as tiles of the sheet: the stone, and the top half of the
    // notice board (its lower half stands in tall grass).
    ExpectTileTopAt(shot, sheet, 24, 5, 8);
    ExpectTileTopAt(shot, sheet, 26, 8, 10);
    ReleaseBaseImageBody(&sheet);
    EXPECT_GT(BluePixels(shot, 128, 96, 512, 211), 25000) << "the enlarged title banner";
    EXPECT_GT(PixelsNear(shot, 0xE07AA6, 144, 208, 176, 256), 50) << "Rina's shirt, an 8-bit sheet";
    EXPECT_EQ(PixelsNear(shot, 0xFE00FE, 0, 0, 640, 480), 0) << "the transparent colour";
    ReleaseBaseImageBody(&shot);
}

TEST_F(DemoOnXvfb, PlaysTheDemoTakesAScreenshotAndEndsOnATerminationSignal) {
    struct Case {
        const char* name;
        const char* ini;  // NULL: a first start, without Game.ini
        const char* softMode;  // as Game.ini keeps it after the run
        bool softwareGl;  // Mesa's rasteriser accepted as a 3D device
    } cases[] = {
        // The hardware screen with the OpenGL device, as a first start runs.
        {"first start on OpenGL", nullptr, "SoftModeFlag=0\r\n", true},
        // Mesa's rasteriser is no graphics card: memory surfaces, as on a
        // machine without a 3D card.
        {"first start without a graphics card", nullptr, "SoftModeFlag=0\r\n", false},
        {"software renderer", "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n",
         "SoftModeFlag=1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::remove_all(game());
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
        if (c.ini) std::ofstream(game() + "/Game.ini") << c.ini;
        PlayTheDemo(c.softMode, c.softwareGl ? kSoftwareGl : test::PlayerProcess::Options{});
        if (HasFatalFailure()) return;
    }
}

// The frame rate a test play's status title gives ("描画FPS" and the count), or
// -1 while the window has no such title.
int StatusFrameRate(test::PlayerProcess& player) {
    const std::string window = player.WindowTitled("FPS");
    if (window.empty()) return -1;
    const std::string title = test::Capture("xdotool getwindowname " + window + " 2>/dev/null");
    const size_t at = title.find("描画FPS");
    if (at == std::string::npos) return -1;
    return std::atoi(title.c_str() + at + std::strlen("描画FPS"));
}

// On the OpenGL path a frame is shown straight from the device's picture: the
// village played for more than 60 frames (a parallel event counts them)
// reads it back never, and a Print Screen once (the screenshot; the notice
// then draws over what it read).
// Without the switch Mesa's rasteriser is no device and the log says so.
// Test play writes the log, which counts the read-backs when the device ends.
TEST_F(DemoOnXvfb, OpenGlFramesAreShownWithoutReadingThePictureBack) {
    const char* kStarted = "Direct3D 関連の初期化は正常に終了しました";
    const char* kNoDevice = "現在の画面モードで使用できる描画デバイスが見つかりませんでした";
    const struct {
        const char* name;
        bool softwareGl, print;
        const char* readBacks;  // the count the log gives, or NULL
    } cases[] = {
        {"no graphics card", false, false, nullptr},
        {"frames only", true, false, "描画デバイスの画像の読み戻し 0 回"},
        {"a Print Screen", true, true, "描画デバイスの画像の読み戻し 1 回"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::remove_all(game());
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
        test::ReplaceCommonEventCommands(game(), 2,
                                         "wait 61\ntext S[4] = \"played\"\ntext write S[4] to \"Played.txt\"\n");
        test::PlayerProcess::Options options = c.softwareGl ? kSoftwareGl : test::PlayerProcess::Options{};
        options.arguments = {"Test_Of_Main"};
        PlayerProcess player(game(), errFile(), options);
        std::string window;
        // Test play titles the window its own way: any window of the player.
        ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("")).empty(); })) << Said();
        ASSERT_TRUE(test::FocusWindow(player, window)) << Said();
        // Without a device there is nothing to count: that case waits for
        // the start-up's log line only.
        if (!c.softwareGl) {
            EXPECT_TRUE(PollUntil(player, [&] {
                return test::ReadFile(game() + "/Log.txt").find(kNoDevice) != std::string::npos;
            }));
        } else {
            // Test play starts with the status title, which F8 would take
            // away again.
            ASSERT_TRUE(PollUntil(player, [&] { return StatusFrameRate(player) >= 0; })) << "no status title";
            // Its rate is counted once a second: 0 until the first second ended.
            ASSERT_TRUE(PollUntil(player, [&] { return StatusFrameRate(player) > 0; }))
                << "no frame rate in the status title";
            ASSERT_TRUE(PollUntil(player, [&] { return sfs::exists(game() + "/Played.txt"); })) << Said();
        }
        if (c.print) {
            ASSERT_TRUE(PressUntil(player, "Print", [&] { return !FindScreenshot(game()).empty(); }))
                << Said();
            EXPECT_TRUE(CloseTheNotice(player, window, FindScreenshot(game()))) << Said();
        }
        ASSERT_TRUE(player.Running()) << Said();
        kill(player.pid(), SIGTERM);
        EXPECT_EQ(player.Wait(), 0) << Said();
        const std::string log = test::ReadFile(game() + "/Log.txt");
        EXPECT_EQ(log.find(kStarted) != std::string::npos, c.softwareGl) << log;
        EXPECT_EQ(log.find(kNoDevice) != std::string::npos, !c.softwareGl) << log;
        if (c.readBacks) {
            EXPECT_NE(log.find(c.readBacks), std::string::npos) << log;
        }
    }
}

// An X server without OpenGL: the device is refused and the library draws on
// memory surfaces; the demo shows its map, text, pictures and characters as
// it does with the device.
class PlayerWithoutOpenGl : public DemoOnXvfb {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<test::XvfbServer>(std::vector<std::string>{"-extension", "GLX"});
    }
};

TEST_F(PlayerWithoutOpenGl, PlaysTheDemoOnMemorySurfaces) {
    ASSERT_FALSE(server->HasExtension("GLX"));
    PlayTheDemo("SoftModeFlag=0\r\n");
}

}  // namespace
}  // namespace vorn
