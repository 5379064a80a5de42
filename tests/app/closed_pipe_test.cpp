// The real player with its standard error into a pipe nobody reads any
// more (`vorn-player GAME 2>&1 | head` after head has gone, a launcher whose
// log pipe closed): what it would say there is dropped, and the game plays
// on to its normal end.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "tests/app/player_process.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

class ClosedPipe : public test::PlayerOnXvfb {};

// A first start: the first-start notice is a box, and a box prints itself
// on standard error before anything else (it confirms itself at once), so
// the first write meets the closed pipe before the game plays.
TEST_F(ClosedPipe, ThePlayerPlaysOnAndEndsNormally) {
    ASSERT_FALSE(std::filesystem::exists(game() + "/Game.ini"));
    test::Player::Options options;
    options.closedStandardError = true;
    options.environment = {{"VORN_MESSAGE_BOX", "confirm"}};
    test::Player player(game(), errFile(), options);
    // The first drawn frame puts the game's title in place of the start-up text.
    ASSERT_TRUE(test::PollUntil(player, [&] { return !player.WindowTitled("VORN").empty(); }))
        << (player.Running() ? "no game window" : "the player ended, status " + std::to_string(player.status()));
    // The start wrote the file; the end writes it again.
    ASSERT_TRUE(std::filesystem::remove(game() + "/Game.ini"));
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0);
    EXPECT_EQ(test::ReadFile(game() + "/Game.ini").rfind("Start=0\r\n", 0), 0u) << "the shutdown wrote Game.ini";
    EXPECT_EQ(Err(), "");
}

}  // namespace
}  // namespace vorn
