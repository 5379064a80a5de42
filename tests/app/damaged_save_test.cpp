// A damaged save in the real player under the test X server: the diary's
// way of reading a slot's play time reports it, and loading it afterwards
// reports it again instead of loading nothing in silence. The game plays on
// as it was and the file stays as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class DamagedSave : public test::PlayerOnXvfb {
  protected:
    size_t Reports() const {
        return test::CountOf(Err(), "セーブデータ02が破損しています");
    }
    // Saves slot 2, damages its file, then reads its time and loads it.
    void Check(const std::function<void(const std::string&)>& damage);
};

void DamagedSave::Check(const std::function<void(const std::string&)>& damage) {
    std::ofstream(game() + "/Game.ini", std::ios::binary)
        << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nset V[5] = 11\nraw 220 0 2\nraw 175\n");
    {
        Player saving(game(), errFile());
        ASSERT_EQ(saving.Wait(), 0) << Said();
    }
    const std::string file = game() + "/Save/SaveData02.sav";
    damage(file);
    const std::string damaged = test::ReadFile(file);

    // The diary's reading of the play time, then the load, then V[5]
    // written out.
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "set V[5] = 22\n"
                                     "raw 221 2000007 2 9000029\n"
                                     "raw 220 1 2\n"
                                     "text S[2] = \"\\v[5]\"\n"
                                     "text write S[2] to \"Result.txt\"\n"
                                     "raw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return Reports() >= 1; })) << Said();
    EXPECT_TRUE(ConfirmUntilEnded(player)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(Reports(), 2u) << "once for the time, once for the load: " << Err();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "22") << "the running game kept";
    EXPECT_EQ(test::ReadFile(file), damaged) << "the save file left alone";
}

TEST_F(DamagedSave, ACutSaveIsReportedAgainOnLoad) { Check(test::TruncateToHalf); }

TEST_F(DamagedSave, ASaveWithAFlippedByteIsReportedAgainOnLoad) {
    Check([](const std::string& file) { test::XorByteFromEnd(file, 3, 0x55); });
}

// Too short for its start marker: the writer never leaves such a file, so
// it is a save that lost its bytes, not an empty slot.
TEST_F(DamagedSave, AnEmptySaveFileIsReportedAgainOnLoad) {
    Check([](const std::string& file) { std::filesystem::resize_file(file, 0); });
}

}  // namespace
}  // namespace vorn
