// The real player on the demo whose village BGM is an Ogg Vorbis file
// stating codebooks of hundreds of megabytes: standard error names the
// bound it met, once, and the game plays on without it. A chained BGM of
// many links plays.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/log_lines.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/vorbis_headers.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class VorbisBgm : public test::PlayerOnXvfb {
  protected:
    void WriteBgm(const test::Bytes& bgm) {
        std::ofstream(game() + "/Data/BGM/Village.wav", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bgm.data()), std::streamsize(bgm.size()));
    }
};

// The starting event plays the BGM, waits a second and ends the game
// (status 0) with the sound refused.
TEST_F(VorbisBgm, ABgmPastTheCodebookBoundIsNamedAndTheGamePlaysOn) {
    WriteBgm(test::VorbisOfSetup(test::LargeCodebooks(4)));
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nsound bgm 0\nwait 60\nraw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    const std::string err = Err();
    const std::string lead = "vorn: sound \"" + game() + "/Data/BGM/Village.wav\": an Ogg Vorbis sound with codebooks of ";
    EXPECT_EQ(test::CountOf(err, lead), 1u) << err;
    EXPECT_EQ(test::CountOf(err, " MB, more than the 16 MB a sound's codebooks may take\n"), 1u) << err;
}

// A BGM of 199 links of a tenth of a second: its open searched for the
// links for ever when their codebooks counted against 16 MB together.
TEST_F(VorbisBgm, AChainedBgmOfManyLinksPlays) {
    WriteBgm(test::Chained(
        std::vector<test::Bytes>(199, test::EncodeVorbis(test::MusicLike(4410, 44100), 2, 44100))));
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nsound bgm 0\nwait 60\nraw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); }))
        << "the game never ended: " << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(test::CountOf(Err(), "vorn: sound"), 0u) << Err();
}

}  // namespace
}  // namespace vorn
