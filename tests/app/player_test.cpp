// The real executable played as a user would: under a private X server with
// SDL's dummy audio, on the generated demo game; keys through xdotool, the
// game's own Print Screen screenshot, and the end by a termination signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/image/base_image.h"
#include "tests/app/player_process.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::HoldKey;
using test::PlayerProcess;
using test::PollUntil;

std::string FindScreenshot(const std::string& folder) {
    std::error_code ec;
    for (const auto& e : sfs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("ScreenShot_", 0) == 0) return e.path().string();
    return "";
}

class DemoOnXvfb : public test::PlayerOnXvfb {
  protected:
    void PlayTheDemo(const char* softMode);
};

// The screen opens on the start cell (12, 9) of the village with the hero
// in the middle: the view's top-left corner is at (80, 64) of the map.
constexpr int kViewX = 12 * 32 + 16 - 320, kViewY = 9 * 32 + 16 - 240;

// Whether the shot shows tile `tile` of the village's sheet on map cell
// (cellX, cellY), sampled across the cell.
void ExpectTileAt(const BaseImage& shot, const BaseImage& sheet, int tile, int cellX, int cellY) {
    int compared = 0;
    for (int py = 0; py < 32; py += 5)
        for (int px = 0; px < 32; px += 5) {
            const uint32_t want =
                GetBaseImagePixelPacked(&sheet, (tile % 8) * 32 + px, (tile / 8) * 32 + py) & 0xFFFFFF;
            EXPECT_EQ(GetBaseImagePixelPacked(&shot, cellX * 32 - kViewX + px, cellY * 32 - kViewY + py) & 0xFFFFFF,
                      want)
                << "cell " << cellX << "," << cellY << " +" << px << "," << py;
            ++compared;
        }
    EXPECT_GT(compared, 30);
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

// Plays the game folder until the greeting, takes the game's screenshot of
// it, ends the player and checks the picture.
void DemoOnXvfb::PlayTheDemo(const char* softMode) {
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
        const std::string png = test::ReadFile(file);
        shot = BaseImage{};
        ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, png.data(), png.size(), 1, &shot), 0);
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
    const std::string sheetBytes = test::ReadFile(game() + "/Data/MapChip/Village.png");
    BaseImage sheet{};
    ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, sheetBytes.data(), sheetBytes.size(), 1, &sheet), 0);
    ExpectTileAt(shot, sheet, 0, 4, 4);  // grass
    ExpectTileAt(shot, sheet, 7, 12, 3);  // the roof, where nobody walks
    ReleaseBaseImageBody(&sheet);
    ReleaseBaseImageBody(&shot);
}

TEST_F(DemoOnXvfb, PlaysTheDemoTakesAScreenshotAndEndsOnATerminationSignal) {
    struct Case {
        const char* name;
        const char* ini;  // NULL: a first start, without Game.ini
        const char* softMode;  // as Game.ini keeps it after the run
    } cases[] = {
        // The hardware screen with the OpenGL device, as a first start runs.
        {"first start", nullptr, "SoftModeFlag=0\r\n"},
        {"software renderer", "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n",
         "SoftModeFlag=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::remove_all(game());
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
        if (c.ini) std::ofstream(game() + "/Game.ini") << c.ini;
        PlayTheDemo(c.softMode);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vorn
