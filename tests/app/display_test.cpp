// The real player where nothing it shows can be seen: without a usable
// display the start fails as the game says ("起動に失敗しました", status 1)
// at once, never running on without a window; on a driver named on purpose
// that shows nothing, the game plays, its boxes wait for nobody, and it
// meets no other copy of the player.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/made_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

// A display name no X server holds here. A player there holds no one-copy
// lock (there is no display to hold it on), so a run of these tests beside
// this one does not meet this one's players there.
std::string DisplayOfNoServer() {
    for (int n = 600;; ++n) {
        const std::string number = std::to_string(n);
        if (!sfs::exists("/tmp/.X" + number + "-lock") && !sfs::exists("/tmp/.X11-unix/X" + number))
            return ":" + number;
    }
}

class PlayerWithoutDisplay : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
    }
    std::string game() const { return dir.path() + "/game"; }
    std::string errFile() const { return dir.path() + "/stderr.txt"; }
    std::string Err() const { return test::ReadFile(errFile()); }

    test::TempDir dir;
};

// Each a first start (the notice is printed and confirms itself): ended,
// never playing on without a window, with the game's failure box printed,
// the reason under its line, and the same reason from the player and SDL's
// own words. The end is waited for as long as any start is: a loaded
// machine may take more than a few seconds over the start.
TEST_F(PlayerWithoutDisplay, NoUsableDisplayEndsTheStartWithStatusOne) {
    const std::string noServer = DisplayOfNoServer();
    const struct {
        const char* name;
        Environment environment;
    } cases[] = {
        {"DISPLAY names no server", {{"DISPLAY", noServer}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
        {"Wayland named, no compositor",
         {{"DISPLAY", noServer}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "wayland"}}},
        {"a driver SDL does not have", {{"DISPLAY", noServer}, {"SDL_VIDEODRIVER", "nosuch"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sfs::remove(game() + "/Game.ini");
        test::Player player(game(), errFile(), {.arguments = {}, .environment = c.environment});
        if (!test::PollUntil(player, [&] { return !player.Running(); })) {
            ADD_FAILURE() << "still running after 60 s\n" << Err();
            continue;  // killed with the player
        }
        EXPECT_EQ(player.Wait(), 1) << Err();
        for (const char* says : {"起動に失敗しました\n使えるディスプレイか映像ドライバーがありません", "vorn: no display: ",
                                 "the game could not start: no usable display or video driver"})
            EXPECT_NE(Err().find(says), std::string::npos) << says << "\n" << Err();
    }
}

// SDL's offscreen driver, asked for by name: the game plays where nobody
// sees it. Its starting event moves the hero into a map that fails its
// scrambling check; the tamper box waits for no key, and the game ends as
// it does once that box is closed. The first-start notice, a real box (no test mode),
// has no display either: printed and confirmed.
TEST_F(PlayerWithoutDisplay, OnADriverThatShowsNothingTheBoxesWaitForNobody) {
    test::ReplaceCommonEventCommands(game(), 0, "move-to 1 10 11\n");
    test::XorByteFromEnd(game() + "/Data/MapData/House.map", 0, 0x5A);
    test::Player player(game(), errFile(),
                        {.arguments = {},
                         .environment = {{"SDL_VIDEODRIVER", "offscreen"}, {"VORN_MESSAGE_BOX", ""}, {"DISPLAY", ""}}});
    ASSERT_TRUE(test::PollUntil(player, [&] { return !player.Running(); }, 600)) << "still running\n" << Err();
    EXPECT_EQ(player.Wait(), 1) << Err();
    for (const char* says : {"初回起動メッセージ", "改竄", "House.map"})
        EXPECT_NE(Err().find(says), std::string::npos) << says << "\n" << Err();
}

// One copy of the player per display holds where people share a display.
// A copy on a driver that shows nothing is on a display of its own: it
// meets no other copy, though DISPLAY names the test server for both.
class CopiesShowingNothing : public test::PlayerOnXvfb {
  protected:
    // Plays its own copy of the game in test play (which writes the log);
    // `driver` empty for the test server's display.
    std::unique_ptr<test::Player> Start(const std::string& name, const char* driver) {
        const std::string folder = dir.path() + "/" + name;
        std::string error;
        EXPECT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, folder, {}, &error)) << error;
        return std::make_unique<test::Player>(
            folder, dir.path() + "/" + name + ".txt",
            test::Player::Options{.arguments = {"Test_Of_Main"}, .environment = {{"SDL_VIDEODRIVER", driver}}});
    }
    std::string Said(const std::string& name) const {
        return test::ReadFile(dir.path() + "/" + name + ".txt") + test::ReadFile(dir.path() + "/" + name + "/Log.txt");
    }
    // Whether the copy made its window (and so holds the lock, if any).
    bool MadeItsWindow(test::Player& player, const std::string& name) const {
        return test::PollUntil(player, [&] { return test::CountOf(Said(name), "ＩＭＥを無効にしました") > 0; });
    }
};

// Each copy starts once the one before has its window, and each makes its
// own: one that shows nothing, one on the display beside it, and another
// that shows nothing beside both.
TEST_F(CopiesShowingNothing, NeitherRefuseNorAreRefused) {
    const struct {
        const char* folder;
        const char* driver;
    } copies[] = {{"offscreen", "offscreen"}, {"shown", ""}, {"dummy", "dummy"}};
    std::vector<std::unique_ptr<test::Player>> players;
    for (const auto& c : copies) {
        SCOPED_TRACE(c.folder);
        players.push_back(Start(c.folder, c.driver));
        EXPECT_TRUE(MadeItsWindow(*players.back(), c.folder)) << Said(c.folder);
        EXPECT_EQ(test::CountOf(Said(c.folder), "二重起動されています"), 0u) << Said(c.folder);
    }
    for (auto& player : players) {
        EXPECT_TRUE(player->Running());
        kill(player->pid(), SIGTERM);
    }
    for (auto& player : players) EXPECT_EQ(player->Wait(), 0);
}

}  // namespace
}  // namespace vorn
