// A save that its file has no room for, in the real player under the test X
// server: the player is told in the game's error box (echoed on standard
// error), the file keeps the earlier save, and a variable read out of that
// slot afterwards is the file's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class RefusedSave : public test::PlayerOnXvfb {
  protected:
    bool ErrHas(const std::string& text) const { return Err().find(text) != std::string::npos; }
};

std::vector<char> Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RefusedSave, TheBoxNamesTheSlotAndTheFileKeepsTheEarlierSave) {
    std::ofstream(game() + "/Game.ini", std::ios::binary)
        << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
    // Slot 2 saved with V[5] = 11; then V[5] = 22 and a string of 32,768
    // bytes, which no save has room for; the save of slot 2 again; V[5] of
    // slot 2 read into V[6] and written out; the end.
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "set V[5] = 11\n"
                                     "raw 220 0 2\n"
                                     "set V[5] = 22\n"
                                     "text S[1] = \"0123456789abcdef\"\n"
                                     "loop 11\n"
                                     "  text S[1] += S[1]\n"
                                     "raw 220 0 2\n"
                                     "raw 221 2000006 2 2000005\n"
                                     "text S[2] = \"\\v[6]\"\n"
                                     "text write S[2] to \"Result.txt\"\n"
                                     "raw 175\n");
    const std::string file = game() + "/Save/SaveData02.sav";
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return ErrHas("セーブデータ02を保存できませんでした"); })) << Said();
    const std::vector<char> saved = Bytes(file);
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(ErrHas("文字列変数が長すぎます")) << Err();
    EXPECT_TRUE(ErrHas("前のセーブファイルはそのまま残っています")) << Err();
    // The box waits for the player.
    ASSERT_TRUE(player.Running()) << Err();
    EXPECT_TRUE(ConfirmUntilEnded(player, 100)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "11");
    EXPECT_EQ(Bytes(file), saved) << "the refused save left the file alone";
}

}  // namespace
}  // namespace vorn
