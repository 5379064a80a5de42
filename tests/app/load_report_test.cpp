// The real player on the demo with a damaged picture, sound and map: each
// failed load names its file and the reason on standard error, once, also
// where no box says more than that the file was not found.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class LoadReports : public test::PlayerOnXvfb {};

// The wind (the village's BGS) plays from the start, the starting event shows
// the title picture and leads the hero into the house, whose map ends the
// game (status 1).
TEST_F(LoadReports, EachFailedLoadNamesItsFileAndTheReasonOnce) {
    test::ReplaceCommonEventCommands(
        game(), 0, "set V[9] = 1\npicture show 1 \"Picture/Title.png\" 0 0\nwait 5\nmove-to 1 10 11\n");
    test::TruncateToHalf(game() + "/Data/Picture/Title.png");
    std::ofstream(game() + "/Data/BGS/Wind.wav", std::ios::binary | std::ios::trunc) << std::string(600, 'w');
    test::TruncateToHalf(game() + "/Data/MapData/House.map");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 1) << Err();
    const std::string err = Err();
    // Named from the game folder on, as the game reaches them.
    for (const std::string& line : {
             "picture \"" + game() + "/Data/Picture/Title.png\": not a picture the player reads (PNG data it cannot decode)",
             "sound \"" + game() + "/Data/BGS/Wind.wav\": not a sound the player plays (no WAVE, MP3 or Ogg Vorbis data)",
             "map \"" + game() + "/Data/MapData/House.map\": damaged (it cannot hold what it states)",
         })
        EXPECT_EQ(test::CountOf(err, "vorn: " + line + "\n"), 1u) << line << "\nin:\n" << err;
}

}  // namespace
}  // namespace vorn
