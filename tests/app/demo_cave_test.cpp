// The demo's cave keeper as the first thing a player picks: its dungeon's
// speakers are known without the storyteller, so no error band shows, and
// the cave's first speech reaches the game's speech event.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;
using test::PressUntil;

class DemoCave : public test::PlayerOnXvfb {};

// The start puts the hero below the keeper (18, 9) at once; the speech
// event (common event 120) writes a file instead of showing the line, and
// a parallel one (common event 2) writes one when the hero stands there
// facing up. Talking to the keeper and going east once meets the bat, which
// flies onto the hero's cell and speaks as "リナ".
TEST_F(DemoCave, TheCaveWorksWhenItIsTheFirstThingPicked) {
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nmove-to 0 18 10\n");
    test::ReplaceCommonEventCommands(game(), 120, "text S[3] = \"spoken\"\ntext write S[3] to \"Spoken.txt\"\n");
    test::ReplaceCommonEventCommands(game(), 2,
                                     "get V[40] = hero facing\n"
                                     "get V[41] = hero x\n"
                                     "get V[42] = hero y\n"
                                     "set V[41] *= 1000\n"
                                     "set V[41] += V[42]\n"
                                     "branch\n"
                                     "  when V[40] == 8\n"
                                     "    branch\n"
                                     "      when V[41] == 18010\n"
                                     "        branch\n"
                                     "          when V[43] == 0\n"
                                     "            set V[43] = 1\n"
                                     "            text S[4] = \"facing\"\n"
                                     "            text write S[4] to \"Facing.txt\"\n");
    Player player(game(), errFile());
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("VORN")).empty(); })) << Said();
    ASSERT_TRUE(test::FocusWindow(player, window)) << Said();
    // Up turns the hero to the keeper (he blocks the step), once the hero
    // stands below him; the decision key talks to him, then takes "東へ進む"
    // of each choice.
    ASSERT_TRUE(PressUntil(player, "Up", [&] { return std::filesystem::exists(game() + "/Facing.txt"); }))
        << Said();
    const std::string spoken = game() + "/Spoken.txt";
    EXPECT_TRUE(PressUntil(player, "Return", [&] {
        return std::filesystem::exists(spoken) || Err().find("error box") != std::string::npos;
    })) << Said();
    EXPECT_EQ(Err().find("error box"), std::string::npos) << Err();
    EXPECT_NE(test::ReadFile(spoken).find("spoken"), std::string::npos);
    ASSERT_TRUE(player.Running()) << Err();
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Err();
}

}  // namespace
}  // namespace vorn
