// The real executable played as a user would: under a private X server with
// SDL's dummy audio, on the generated demo game; keys through xdotool, the
// game's own Print Screen screenshot, and the end by a termination signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/image/base_image.h"
#include "tests/support/gl_display.h"
#include "tests/support/player_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tileset_fixture.h"
#include "tests/support/xvfb.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;

using test::Capture;
using test::FindScreenshot;
using test::HoldKey;
using test::PollUntil;

// The player built with the tests, on a game folder.
class PlayerProcess : public test::PlayerProcess {
  public:
    PlayerProcess(const std::string& folder, const std::string& errFile)
        : test::PlayerProcess(VORN_PLAYER, folder, errFile) {}
};

class PlayerOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        ASSERT_FALSE(Capture("command -v xdotool").empty()) << "xdotool is missing (scripts/install-deps)";
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
    }
    std::string game() const { return dir.path() + "/game"; }
    std::string errFile() const { return dir.path() + "/stderr.txt"; }
    // What the player said, and its log when it wrote one.
    std::string Said() const { return test::ReadFile(errFile()) + test::ReadFile(game() + "/Log.txt"); }
    void PlayTheDemo(const char* softMode);

    static std::unique_ptr<test::XvfbServer> server;
    test::TempDir dir;
};

std::unique_ptr<test::XvfbServer> PlayerOnXvfb::server;

// The screen opens on the start cell (12, 9) of the village with the hero
// in the middle: the view's top-left corner is at (80, 64) of the map.
constexpr int kViewX = 12 * 32 + 16 - 320, kViewY = 9 * 32 + 16 - 240;

// Whether the shot shows tile `tile` of the village's sheet on map cell
// (cellX, cellY), sampled across the cell.
void ExpectTileAt(const BaseImage& shot, const BaseImage& sheet, int tile, int cellX, int cellY) {
    const test::BlockMatch m = test::CompareBlock(shot, sheet, (tile % 8) * 32, (tile / 8) * 32, 32,
                                                  cellX * 32 - kViewX, cellY * 32 - kViewY, 1, test::kRgb, 0, 5);
    EXPECT_GT(m.compared, 30) << "cell " << cellX << "," << cellY;
    EXPECT_EQ(m.matching, m.compared) << "cell " << cellX << "," << cellY;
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
        for (int x = x1; x < x2; ++x) {
            const uint32_t p = GetBaseImagePixelPacked(&shot, x, y);
            bool near = true;
            for (int s : {0, 8, 16})
                near = near && std::abs(int(p >> s & 0xFF) - int(rgb >> s & 0xFF)) <= 4;
            n += near;
        }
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
void PlayerOnXvfb::PlayTheDemo(const char* softMode) {
    PlayerProcess player(game(), errFile());
    auto windowTitled = [&](const char* word) { return player.WindowTitled(word); };
    // The first drawn frame puts the game's title in place of the start-up text.
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = windowTitled("VORN")).empty(); })) << Said();
    std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());

    // The status title, shown at the next count of frames; pressed again
    // when the key came while an event's wait did not look at it.
    auto statusShown = [&] { return !windowTitled("FPS").empty(); };
    bool status = false;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
        HoldKey("F8");
        status = PollUntil(player, statusShown, 30);
    }
    EXPECT_TRUE(status);
    HoldKey("F8");

    // Screenshots until the starting event's greeting is up (its banner
    // and waits come first); each one's notice waits for a key. A Return
    // that came while the notice was still being drawn is not its key: the
    // notice then takes the next Print, which is pressed again.
    BaseImage shot{};
    bool greeted = false;
    for (int attempt = 0; attempt < 40 && !greeted; ++attempt) {
        HoldKey("Print");
        if (!PollUntil(player, [&] { return !FindScreenshot(game()).empty(); }, 50)) {
            ASSERT_TRUE(player.Running()) << Said();
            continue;
        }
        const std::string file = FindScreenshot(game());
        ASSERT_TRUE(test::LoadPng(file, shot)) << file;
        greeted = GreetingPixels(shot) > 300;
        if (!greeted) sfs::remove(file);
        HoldKey("Return");
    }

    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Said();
    const std::string ini = test::ReadFile(game() + "/Game.ini");
    EXPECT_EQ(ini.rfind("Start=0\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find(softMode), std::string::npos) << ini;

    // The game's own picture, saved before the notice was drawn over it.
    ASSERT_TRUE(greeted) << "no greeting in any screenshot";
    EXPECT_EQ(shot.Width, 640);
    EXPECT_EQ(shot.Height, 480);
    BaseImage sheet{};
    ASSERT_TRUE(test::LoadPng(game() + "/Data/MapChip/Village.png", sheet));
    ExpectTileAt(shot, sheet, 0, 4, 4);  // grass
    ExpectTileAt(shot, sheet, 7, 12, 3);  // the roof, where nobody walks
    ReleaseBaseImageBody(&sheet);
    EXPECT_GT(BluePixels(shot, 128, 96, 512, 211), 25000) << "the enlarged title banner";
    EXPECT_GT(PixelsNear(shot, 0xE07AA6, 144, 208, 176, 256), 50) << "Rina's shirt, an 8-bit sheet";
    EXPECT_EQ(PixelsNear(shot, 0xFE00FE, 0, 0, 640, 480), 0) << "the transparent colour";
    ReleaseBaseImageBody(&shot);
}

TEST_F(PlayerOnXvfb, PlaysTheDemoTakesAScreenshotAndEndsOnATerminationSignal) {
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
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
        if (c.ini) std::ofstream(game() + "/Game.ini") << c.ini;
        std::unique_ptr<test::ScopedSoftwareGl> softwareGl;
        if (c.softwareGl) softwareGl = std::make_unique<test::ScopedSoftwareGl>();
        PlayTheDemo(c.softMode);
        if (HasFatalFailure()) return;
    }
}

// On the OpenGL path a frame is shown straight from the device's picture: the
// village played for more than 60 frames reads it back never, and a Print
// Screen once (the screenshot; the notice then draws over what it read).
// Without the switch Mesa's rasteriser is no device and the log says so.
// Test play writes the log, which counts the read-backs when the device ends.
TEST_F(PlayerOnXvfb, OpenGlFramesAreShownWithoutReadingThePictureBack) {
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
        std::unique_ptr<test::ScopedSoftwareGl> softwareGl;
        if (c.softwareGl) softwareGl = std::make_unique<test::ScopedSoftwareGl>();
        sfs::remove_all(game());
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
        test::PlayerProcess player(VORN_PLAYER, game(), errFile(), {"Test_Of_Main"});
        std::string window;
        // Test play titles the window its own way: any window of the player.
        ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("")).empty(); }))
            << Said();
        std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
        // The status title gives the frames drawn a second.
        int fps = 0;
        // F8 steps through the test play's titles: pressed until one shows it.
        for (int attempt = 0; attempt < 10 && fps <= 0; ++attempt) {
            HoldKey("F8");
            std::string status;
            if (!PollUntil(player, [&] { return !(status = player.WindowTitled("FPS")).empty(); }, 30))
                continue;
            const std::string title = Capture("xdotool getwindowname " + status + " 2>/dev/null");
            const size_t at = title.find("描画FPS");
            if (at != std::string::npos) fps = std::atoi(title.c_str() + at + std::strlen("描画FPS"));
        }
        ASSERT_GT(fps, 0) << "no frame rate in the status title";
        // Twice the time 60 frames take at that rate, and at least two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(120000 / fps, 2000, 30000)));
        if (c.print) {
            HoldKey("Print");
            ASSERT_TRUE(PollUntil(player, [&] { return !FindScreenshot(game()).empty(); }, 100)) << Said();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            HoldKey("Return");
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
class PlayerWithoutOpenGl : public PlayerOnXvfb {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<test::XvfbServer>(std::vector<std::string>{"-extension", "GLX"});
    }
};

TEST_F(PlayerWithoutOpenGl, PlaysTheDemoOnMemorySurfaces) {
    ASSERT_FALSE(server->HasExtension("GLX"));
    PlayTheDemo("SoftModeFlag=0\r\n");
}

TEST_F(PlayerOnXvfb, DamagedGameDatExitsOne) {
    const std::string dat = game() + "/Game.dat";
    sfs::resize_file(dat, sfs::file_size(dat) / 2);
    PlayerProcess player(game(), errFile());
    EXPECT_EQ(player.Wait(), 1);
    const std::string err = test::ReadFile(errFile());
    EXPECT_NE(err.find("could not be read: \"Game.dat\""), std::string::npos) << err;
    EXPECT_FALSE(sfs::exists(game() + "/Game.ini")) << "the library never started";
}

TEST_F(PlayerOnXvfb, ADamagedMapIsNamedAndExitsOneAfterPlay) {
    sfs::remove(game() + "/Data/MapData/House.map");
    PlayerProcess player(game(), errFile());
    // The error box names the map and waits for the player.
    ASSERT_TRUE(PollUntil(player, [&] {
        return test::ReadFile(errFile()).find("MapData/House.map") != std::string::npos;
    })) << Said();
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 1);
    const std::string err = test::ReadFile(errFile());
    EXPECT_NE(err.find("could not be read: map \"MapData/House.map\""), std::string::npos) << Said();
}

// Games damaged in one place each: the player names what it could not read
// and ends with 1, by itself or, while a box waits, on a termination signal.
TEST_F(PlayerOnXvfb, DamagedGamesNameWhatCouldNotBeRead) {
    std::string error;
    ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path() + "/packed", {.pack = true}, &error)) << error;
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* says;
        const char* waitFor;
    } cases[] = {
        {"truncated",
         [](const std::string& g) { sfs::resize_file(g + "/Data.vorn", sfs::file_size(g + "/Data.vorn") / 2); },
         "could not be read: the archive \"Data.vorn\" (damaged, or not made under the game's key)", ""},
        {"emptyarc", [](const std::string& g) { sfs::resize_file(g + "/Data.vorn", 0); },
         "could not be read: the archive \"Data.vorn\" (an empty file)", ""},
        // A tileset record with a wrong check byte: the loader reports it in a
        // box and reads on, so only the box tells that something was not read.
        {"boxed",
         [](const std::string& g) {
             test::TilesetFixture tileset = test::BuildTilesetFixture(0xCF);
             const std::vector<uint8_t> file = tileset.PatchByte(tileset.secondCheckAt, 0xFE).File();
             std::ofstream(g + "/Data/BasicData/TileSetData.dat", std::ios::binary)
                 .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
         },
         "could not be read: the tileset file", "タイルセット"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string g = dir.path() + "/" + c.name;
        sfs::copy(std::string(c.name) == "boxed" ? game() : dir.path() + "/packed", g, sfs::copy_options::recursive);
        c.damage(g);
        PlayerProcess player(g, errFile());
        // Ends by itself, or shows the box that says what it waits for.
        PollUntil(player, [&] { return *c.waitFor && test::ReadFile(errFile()).find(c.waitFor) != std::string::npos; });
        int status = player.status();
        if (player.Running()) {
            kill(player.pid(), SIGTERM);
            status = player.Wait();
        }
        EXPECT_EQ(status, 1) << Said();
        EXPECT_NE(test::ReadFile(errFile()).find(c.says), std::string::npos) << Said();
    }
}

}  // namespace
}  // namespace vorn
