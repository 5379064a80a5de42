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
using test::PressUntil;

class ClosingKeys : public test::PlayerOnXvfb {
  protected:
    // The mean brightness (0..765) of rows y1..y2 of the picture; -1 when
    // there is none.
    static int Brightness(const Picture& shot, int y1 = 0, int y2 = 480) {
        if (shot.size() != size_t(640 * 480)) return -1;
        uint64_t sum = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t p = shot[size_t(y) * 640 + size_t(x)];
                sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
            }
        return static_cast<int>(sum / (uint64_t(y2 - y1) * 640));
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
    ASSERT_TRUE(test::FocusWindow(player, window)) << Said();
    ASSERT_TRUE(PollUntil(player, [&] { return std::filesystem::exists(game() + "/Armed.txt"); }))
        << Said();
    const Picture before = WindowPicture(window);
    const int playing = Brightness(before);
    // The band of the screenshot's notice darkens these rows alone.
    const int playingBand = Brightness(before, 192, 288), playingTop = Brightness(before, 0, 160);
    ASSERT_GT(playing, 0);
    auto noticeShown = [&] {
        const Picture now = WindowPicture(window);
        return Brightness(now, 192, 288) < playingBand * 2 / 3 && Brightness(now, 0, 160) > playingTop * 3 / 4;
    };

    ASSERT_TRUE(PressUntil(player, "F9", [&] { return Brightness(WindowPicture(window)) < playing / 2; }))
        << "the list darkens the game. " << Said();
    // Down turns the list's pages and closes it after the last; a Down
    // after that would walk the hero. A page waits for its key once shown
    // and the key before let go: each Down goes once the window stood still
    // on a page the last one did not show.
    bool closed = false;
    const auto listClosed = [&](const Picture& now) {
        return closed = Stepped() || Brightness(now) > playing * 3 / 4;
    };
    Picture page;
    for (int downs = 0; downs <= 10; ++downs) {
        page = SettledPicture(player, window, [&](const Picture& now) { return now != page; }, listClosed);
        if (page.empty()) break;
        HoldKey("Down");
    }
    ASSERT_TRUE(closed) << Said();
    EXPECT_FALSE(PollUntil(
        player, [&] { return Stepped(); }, 20))
        << "the closing Down walked the hero. " << Err();

    ASSERT_TRUE(PressUntil(player, "Print", noticeShown)) << Said();
    EXPECT_FALSE(test::FindScreenshot(game()).empty());
    // The notice waits for its key once shown and Print let go: Down, once.
    ASSERT_FALSE(SettledPicture(player, window, [](const Picture&) { return true; }).empty());
    HoldKey("Down");
    // A step shows the error band where the notice was.
    ASSERT_TRUE(PollUntil(player, [&] { return Stepped() || !noticeShown(); })) << Said();
    EXPECT_FALSE(PollUntil(
        player, [&] { return Stepped(); }, 20))
        << "Down closing the notice walked the hero. " << Err();

    // Down after them walks the hero: the watch works.
    EXPECT_TRUE(PressUntil(player, "Down", [&] { return Stepped(); })) << Said();
    ASSERT_TRUE(player.Running()) << Err();
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Err();
}

}  // namespace
}  // namespace vorn
