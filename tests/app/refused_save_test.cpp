// Refused saves in the real player under the test X server: a save that its
// file has no room for, and named saves whose name would leave the game
// folder. The player is told in the game's error box (echoed on standard
// error), the file keeps the earlier save, and a variable read out of that
// slot afterwards is the file's. A name that begins with a backslash is a
// name inside the game folder.
#include <gtest/gtest.h>

#include <filesystem>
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
    // A windowed game in software mode whose first event is `commands`.
    void StartWith(const std::string& commands) {
        std::ofstream(game() + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
        test::ReplaceCommonEventCommands(game(), 0, commands);
    }
};

// After a named save under S[1] with V[5] = 11: V[5] = 22, the load of that
// save, and V[5] written out (a load that brings the save back stops the
// event before that); the end.
const std::string kLoadItAndWriteV5 =
    "set V[5] = 22\n"
    "raw 220 1 3000001\n"
    "text S[2] = \"\\v[5]\"\n"
    "text write S[2] to \"Result.txt\"\n"
    "raw 175\n";

std::vector<char> Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RefusedSave, TheBoxNamesTheSlotAndTheFileKeepsTheEarlierSave) {
    // Slot 2 saved with V[5] = 11; then V[5] = 22 and a string of 32,768
    // bytes, which no save has room for; the save of slot 2 again; V[5] of
    // slot 2 read into V[6] and written out; the end.
    StartWith(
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

// The event saves under "\Save\Hero" and loads it: the file is the game
// folder's "Save\Hero", and the loaded game (V[5] = 11, the event not yet
// marked done) runs the event again, which writes V[5] out and ends. A load
// that brings nothing back goes on and writes 22.
TEST_F(RefusedSave, ANameBeginningWithABackslashSavesInsideTheGameFolderAndLoadsBack) {
    StartWith(
        "text S[2] = \"\\v[5]\"\n"
        "branch\n"
        "  when V[5] == 11\n"
        "    text write S[2] to \"Result.txt\"\n"
        "    raw 175\n"
        "set V[5] = 11\n"
        "text S[1] = \"\\Save\\Hero\"\n"
        "raw 220 0 3000001\n" +
        kLoadItAndWriteV5);
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << "no box waits: " << Said();
    EXPECT_EQ(player.Wait(), 0) << Said();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "11") << Said();
    EXPECT_FALSE(Bytes(game() + "/Save/Hero").empty()) << "the save is in the game folder";
    EXPECT_FALSE(ErrHas("error box")) << Err();
}

// A name that would leave the game folder: the save and the load are each
// told in their box (on standard error), nothing is written, the file the
// name points at stays as it was, and the event goes on.
TEST_F(RefusedSave, ANameThatLeavesTheGameFolderIsToldAndTheGameGoesOn) {
    const std::string outside = dir.path() + "/Outside";
    std::ofstream(outside, std::ios::binary) << "kept";
    StartWith(
        "set V[9] = 1\n"
        "set V[5] = 11\n"
        "text S[1] = \"..\\Outside\"\n"
        "raw 220 0 3000001\n" +
        kLoadItAndWriteV5);
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] {
        return ErrHas("セーブデータ「..\\Outside」を保存できませんでした");
    })) << Said();
    EXPECT_TRUE(ErrHas("セーブ名「..\\Outside」はゲームのフォルダの外を指しています")) << Err();
    EXPECT_TRUE(ErrHas("前のセーブファイルはそのまま残っています")) << Err();
    ASSERT_TRUE(player.Running()) << "the box waits for the player: " << Err();
    EXPECT_TRUE(ConfirmUntilEnded(player, 200)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_TRUE(ErrHas("セーブデータ「..\\Outside」を読み込めませんでした ")) << Err();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "22")
        << "the event went on in the running game";
    EXPECT_EQ(test::ReadFile(outside), "kept");
    EXPECT_FALSE(std::filesystem::exists(game() + "/Save")) << "nothing written";
}

}  // namespace
}  // namespace vorn
