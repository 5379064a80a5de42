// The views that wait for a key in a test play of the real player, under
// the test X server: the key that closes the variable list (F9) or the
// screenshot's notice is taken by the view, and the game does not also see
// it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::HoldKey;
using test::Player;
using test::PollUntil;

class ClosingKeys : public test::PlayerOnXvfb {
  protected:
    // The mean brightness (0..765) of rows y1..y2 of the window's picture;
    // -1 before it shows.
    int Brightness(const std::string& window, int y1 = 0, int y2 = 480) {
        int w = 0, h = 0;
        const std::vector<uint32_t> shot = server->CaptureWindow(std::stoul(window), &w, &h);
        if (w != 640 || h != 480) return -1;
        uint64_t sum = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = shot[size_t(y) * size_t(w) + size_t(x)];
                sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
            }
        return static_cast<int>(sum / (uint64_t(y2 - y1) * uint64_t(w)));
    }
    bool Stepped() const { return Err().find("error box") != std::string::npos; }
};

// The hero stands on the open grass of the meadow. Once it has settled
// there, a parallel common event watches its row: a step makes it read a
// variable nobody may read, whose error box says so on standard error. The
// list shows over the game darkened; Down turns its pages and closes it.
// Print Screen's notice, a green band, waits for a key: Down closes it.
// Down then walks the hero only when pressed again, after them.
TEST_F(ClosingKeys, TheKeyThatClosesTheListOrTheNoticeDoesNotWalkTheHero) {
    std::ofstream(game() + "/Game.ini", std::ios::binary)
        << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=0\r\n";
    test::ReplaceCommonEventCommands(
        game(), 0,
        "set V[9] = 1\nmove-to 2 16 8\nwait 30\nset V[41] = 1\nwait 5\n"
        "text S[3] = \"armed\"\ntext write S[3] to \"Armed.txt\"\n");
    test::ReplaceCommonEventCommands(game(), 2,
                                     "branch\n"
                                     "  when V[41] == 1\n"
                                     "    get V[42] = hero y\n"
                                     "    set V[41] = 2\n"
                                     "branch\n"
                                     "  when V[41] == 2\n"
                                     "    get V[40] = hero y\n"
                                     "    branch\n"
                                     "      when V[40] != V[42]\n"
                                     "        raw 121 2000000 1500000 0 8\n");
    Player player(game(), errFile(), {{"Test_Of_Main"}, {}});
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("FPS")).empty(); }))
        << Said();
    std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
    ASSERT_TRUE(PollUntil(player, [&] { return std::filesystem::exists(game() + "/Armed.txt"); }))
        << Said();
    const int playing = Brightness(window);
    // The band of the screenshot's notice darkens these rows alone.
    const int playingBand = Brightness(window, 192, 288), playingTop = Brightness(window, 0, 160);
    ASSERT_GT(playing, 0);
    auto noticeShown = [&] {
        return Brightness(window, 192, 288) < playingBand * 2 / 3 &&
               Brightness(window, 0, 160) > playingTop * 3 / 4;
    };

    bool listed = false;
    for (int attempt = 0; attempt < 5 && !listed; ++attempt) {
        HoldKey("F9");
        listed = PollUntil(
            player, [&] { return Brightness(window) < playing / 2; }, 20);
    }
    ASSERT_TRUE(listed) << "the list darkens the game. " << Said();
    bool closed = false;
    for (int page = 0; page < 10 && !closed; ++page) {
        HoldKey("Down");
        closed = PollUntil(
            player, [&] { return Stepped() || Brightness(window) > playing * 3 / 4; }, 10);
    }
    ASSERT_TRUE(closed) << Said();
    EXPECT_FALSE(PollUntil(
        player, [&] { return Stepped(); }, 20))
        << "the closing Down walked the hero. " << Err();

    bool noticed = false;
    for (int attempt = 0; attempt < 5 && !noticed; ++attempt) {
        HoldKey("Print");
        noticed = PollUntil(
            player, [&] { return noticeShown(); }, 30);
    }
    ASSERT_TRUE(noticed) << Said();
    EXPECT_FALSE(test::FindScreenshot(game()).empty());
    bool gone = false;
    for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
        HoldKey("Down");
        // A step shows the error band where the notice was.
        gone = PollUntil(
            player, [&] { return Stepped() || !noticeShown(); }, 10);
    }
    ASSERT_TRUE(gone) << Said();
    EXPECT_FALSE(PollUntil(
        player, [&] { return Stepped(); }, 20))
        << "Down closing the notice walked the hero. " << Err();

    // Down after them walks the hero: the watch works.
    HoldKey("Down");
    EXPECT_TRUE(PollUntil(
        player, [&] { return Stepped(); }, 50))
        << Said();
    ASSERT_TRUE(player.Running()) << Err();
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Err();
}

}  // namespace
}  // namespace vorn
