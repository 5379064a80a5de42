// The demo's cave keeper as the first thing a player picks: its dungeon's
// speakers are known without the storyteller, so no error band shows, and
// the cave's first speech reaches the game's speech event.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::HoldKey;
using test::Player;
using test::PollUntil;

class DemoCave : public test::PlayerOnXvfb {};

// The start puts the hero below the keeper (18, 9) at once; the speech
// event (common event 120) writes a file instead of showing the line.
// Talking to the keeper and going east once meets the bat, which flies onto
// the hero's cell and speaks as "リナ".
TEST_F(DemoCave, TheCaveWorksWhenItIsTheFirstThingPicked) {
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nmove-to 0 18 10\n");
    test::ReplaceCommonEventCommands(game(), 120, "text S[3] = \"spoken\"\ntext write S[3] to \"Spoken.txt\"\n");
    Player player(game(), errFile());
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("VORN")).empty(); })) << Said();
    std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null").c_str());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Up turns the hero to the keeper (he blocks the step); the decision key
    // talks to him, then takes "東へ進む" of each choice.
    HoldKey("Up");
    const std::string spoken = game() + "/Spoken.txt";
    EXPECT_TRUE(PollUntil(
        player,
        [&] {
            if (std::filesystem::exists(spoken) || Err().find("error box") != std::string::npos) return true;
            HoldKey("Return");
            return false;
        },
        60))
        << Said();
    EXPECT_EQ(Err().find("error box"), std::string::npos) << Err();
    EXPECT_NE(test::ReadFile(spoken).find("spoken"), std::string::npos);
    ASSERT_TRUE(player.Running()) << Err();
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Err();
}

}  // namespace
}  // namespace vorn
