// Refused saves in the real player under the test X server: a save that its
// file has no room for, and named saves whose name would leave the game
// folder. The player is told in the game's error box (echoed on standard
// error), the file keeps the earlier save, and a variable read out of that
// slot afterwards is the file's. A name that begins with a backslash is a
// name inside the game folder. A test play logs each refusal as one line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/log_lines.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class RefusedSave : public test::PlayerOnXvfb {
  protected:
    bool ErrHas(const std::string& text) const { return Err().find(text) != std::string::npos; }
    // A windowed game, in software mode unless told, whose first event is
    // `commands`.
    void StartWith(const std::string& commands, bool soft = true) {
        std::ofstream(game() + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=" << (soft ? 1 : 0) << "\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
        test::ReplaceCommonEventCommands(game(), 0, commands);
    }
    size_t BoxesSaid() const { return test::CountOf(Err(), "error box: "); }
    // Whether a box's band is drawn: dark red at its left edge.
    static bool Banded(const Picture& p) {
        const uint32_t band = p[size_t(240) * 640 + 1];
        return (band >> 16 & 0xFF) > (band >> 8 & 0xFF) + 20;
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
    EXPECT_TRUE(ConfirmUntilEnded(player)) << Said();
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
    EXPECT_TRUE(ConfirmUntilEnded(player)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_TRUE(ErrHas("セーブデータ「..\\Outside」を読み込めませんでした ")) << Err();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "22")
        << "the event went on in the running game";
    EXPECT_EQ(test::ReadFile(outside), "kept");
    EXPECT_FALSE(std::filesystem::exists(game() + "/Save")) << "nothing written";
}

// A save name that an escape gave a control byte ("\." is the pause code
// in text, so "..\..\x" holds two): the save and the load are refused
// for it and say so, with the bytes shown by letter; nothing is written,
// and the event goes on.
TEST_F(RefusedSave, ANameWithAControlByteIsToldAndNothingIsWritten) {
    std::set<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(game())) before.insert(entry.path().filename().string());
    StartWith(
        "set V[9] = 1\n"
        "set V[5] = 11\n"
        "text S[1] = \"..\\..\\x\"\n"
        "raw 220 0 3000001\n" +
        kLoadItAndWriteV5);
    Player player(game(), errFile());
    const std::string cause = "にはファイル名に使えない文字があります";
    ASSERT_TRUE(PollUntil(player, [&] { return ErrHas(cause); })) << Said();
    EXPECT_TRUE(ErrHas("を保存できませんでした")) << Err();
    EXPECT_TRUE(ErrHas("前のセーブファイルはそのまま残っています")) << Err();
    // The name as the box shows it: no byte below a blank reaches the line.
    const std::string err = Err();
    const size_t named = err.find("セーブ名「");
    ASSERT_NE(named, std::string::npos) << err;
    const std::string name = err.substr(named, err.find(cause, named) - named);
    EXPECT_NE(name.find('^'), std::string::npos) << name;
    for (char c : name) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << name;
    ASSERT_TRUE(player.Running()) << "the box waits for the player: " << Err();
    EXPECT_TRUE(ConfirmUntilEnded(player)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_TRUE(ErrHas("を読み込めませんでした " + name + cause)) << Err();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "22") << "the event went on in the running game";
    std::set<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(game())) after.insert(entry.path().filename().string());
    after.erase("Result.txt");
    after.erase("Game.ini");
    before.erase("Game.ini");
    EXPECT_EQ(after, before) << "nothing written in the game folder";
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/x"));
}

// A named save whose name is longer than the disk takes (90 katakana, 270
// bytes in UTF-8, where a file system takes 255 and the save's temporary
// file adds 10): refused before anything is written, with the cause in the
// box, on standard error and in the log of a test play; the saves before it
// stay as they were, a save of 80 katakana among them.
TEST_F(RefusedSave, ANameLongerThanTheDiskTakesIsRefusedWithItsCause) {
    std::string kana80, kana90;
    for (int i = 0; i < 90; ++i) (i < 80 ? kana80 : kana90) += "ア";
    kana90 = kana80 + kana90;
    const long nameMax = pathconf(game().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 0);
    ASSERT_LT(nameMax, 280) << "a file system that takes a name of 90 katakana";
    const std::string room = std::to_string(nameMax - 10);
    StartWith(
        "set V[9] = 1\n"
        "raw 220 0 2\n"
        "text S[1] = \"" + kana80 + "\"\n"
        "raw 220 0 3000001\n"
        "text S[1] = \"" + kana90 + "\"\n"
        "raw 220 0 3000001\n"
        "raw 175\n");
    Player player(game(), errFile(), {{"Test_Of_Main"}, {}});
    ASSERT_TRUE(PollUntil(player, [&] { return ErrHas("セーブデータ「" + kana90 + "」を保存できませんでした"); }))
        << Said();
    const std::vector<char> slot2 = Bytes(game() + "/Save/SaveData02.sav");
    const std::vector<char> named = Bytes(game() + "/" + kana80);
    EXPECT_FALSE(slot2.empty());
    EXPECT_FALSE(named.empty()) << "80 katakana make a save";
    EXPECT_TRUE(ErrHas("セーブ名の「" + kana90 + "」はディスク上で270バイトあり、" + room + "バイトまでしか置けません"))
        << Err();
    EXPECT_TRUE(ErrHas("前のセーブファイルはそのまま残っています")) << Err();
    EXPECT_TRUE(ConfirmUntilEnded(player)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(BoxesSaid(), 1u) << Err();
    EXPECT_EQ(Bytes(game() + "/Save/SaveData02.sav"), slot2);
    EXPECT_EQ(Bytes(game() + "/" + kana80), named);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_TRUE(test::StandsOnceAsALogLine(
        test::ReadFile(game() + "/Log.txt"),
        "save refused, a name of its path is longer than the disk takes (270 bytes, at most " + room +
            "): " + game() + "\\" + kana90));
}

// In a test play each refused save and load, and a save whose file cannot
// be written (its name is a folder's), leave one line each in the log, and
// the game folder's name, which holds a DEL, stands in it as the boxes show
// it.
TEST_F(RefusedSave, EachRefusalIsOneLineOfTheLogOfATestPlay) {
    // Slot 2 refused for a string no save has room for, then a name that
    // leaves the game folder saved and loaded, then slot 3 written.
    StartWith(
        "set V[9] = 1\n"
        "text S[1] = \"0123456789abcdef\"\n"
        "loop 11\n"
        "  text S[1] += S[1]\n"
        "raw 220 0 2\n"
        "text S[1] = \"..\\Outside\"\n"
        "raw 220 0 3000001\n"
        "raw 220 1 3000001\n"
        "raw 220 0 3\n"
        "raw 175\n");
    const std::string folder = dir.path() + "/Del\x7Fgame";
    std::filesystem::rename(game(), folder);
    std::filesystem::create_directories(folder + "/Save/SaveData03.sav");
    Player player(folder, errFile(), {{"Test_Of_Main"}, {}});
    ASSERT_TRUE(PollUntil(player, [&] { return BoxesSaid() >= 1; })) << Err();
    EXPECT_TRUE(ConfirmUntilEnded(player)) << Err();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(BoxesSaid(), 4u) << Err();
    const std::string log = test::ReadFile(folder + "/Log.txt");
    const std::string shown = dir.path() + "/Del^?game";
    for (const std::string& line : {
             "save refused, a value of the game does not fit its field in the file: " + shown +
                 "\\Save\\SaveData02.sav",
             std::string("save refused for its slot or name: 0 ..\\Outside"),
             std::string("load refused for its name: ..\\Outside"),
             "save could not be written: " + shown + "\\Save\\SaveData03.sav",
         })
        EXPECT_TRUE(test::StandsOnceAsALogLine(log, line));
    EXPECT_EQ(log.find('\x7F'), std::string::npos) << log;
}

// The event saves slot 1 (its input log ends there) and replays it; in the
// replay, where slot 1 holds V[9] = 1, it is refused a load first, and that
// box's first poll finds the log ended. `after` follows the refused load in
// the replay.
std::string ReplayEndingInARefusedLoadsBox(const std::string& after) {
    return "set V[9] = 1\n"
           "raw 221 2000006 1 2000009\n"
           "branch\n"
           "  when V[6] == 1\n"
           "    text S[1] = \"..\\Outside\"\n"
           "    raw 220 1 3000001\n" +
           after +
           "raw 220 0 1\n"
           "raw 220 2 1\n";
}
const std::string kRefusedLoadSaid = "error box: セーブデータ「..\\Outside」を読み込めませんでした ";
const std::string kReplayEndSaid = "error box: リプレイデータが終了しました\n";

// A replay that ends while a refused load's box waits: the box of its end
// opens inside that one, and standard error echoes each box once, the inner
// one too.
TEST_F(RefusedSave, ABoxOpenedWhileTheRefusedLoadsBoxWaitsIsEchoedOnce) {
    StartWith(ReplayEndingInARefusedLoadsBox(""));
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return test::CountOf(Err(), kReplayEndSaid) > 0; })) << Said();
    // Both boxes wait, the replay's end for the player's own key.
    EXPECT_TRUE(player.Running());
    const std::string err = Err();
    EXPECT_EQ(test::CountOf(err, kRefusedLoadSaid), 1u) << err;
    EXPECT_EQ(test::CountOf(err, kReplayEndSaid), 1u) << err;
    EXPECT_EQ(BoxesSaid(), 2u) << err;
    EXPECT_LT(err.find(kRefusedLoadSaid), err.find(kReplayEndSaid)) << err;
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(BoxesSaid(), 2u) << "no box at the end\n" << Err();
}

// One left click on the box of the replay's end closes that box alone: the
// refused load's box shows again and waits for its own answer, and the
// event goes on after that one.
TEST_F(RefusedSave, AClickOnTheReplaysEndBoxClosesItAlone) {
    StartWith(ReplayEndingInARefusedLoadsBox(
        "    text S[2] = \"went on\"\n"
        "    text write S[2] to \"Result.txt\"\n"
        "    raw 175\n"));
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return test::CountOf(Err(), kReplayEndSaid) > 0; })) << Said();
    const std::string window = player.WindowTitled("");
    ASSERT_FALSE(window.empty()) << Said();
    ASSERT_TRUE(test::FocusWindow(player, window)) << Said();
    // Nothing under a band is white: white there is a box's own text. The
    // refused load's box has lines in the lower half of the band, where the
    // replay's end box, one line high, lies over them.
    auto lowerLinesShow = [](const Picture& p) {
        for (size_t i = size_t(244) * 640; i < size_t(288) * 640; ++i)
            if ((p[i] >> 16 & 0xFF) > 200 && (p[i] >> 8 & 0xFF) > 200 && (p[i] & 0xFF) > 200) return true;
        return false;
    };
    const Picture inner =
        SettledPicture(player, window, [&](const Picture& p) { return Banded(p) && !lowerLinesShow(p); });
    ASSERT_FALSE(inner.empty()) << "the replay's end box is not shown\n" << Said();

    test::ClickIn(window, 320, 400);
    const Picture outer =
        SettledPicture(player, window, [&](const Picture& p) { return Banded(p) && lowerLinesShow(p); });
    ASSERT_FALSE(outer.empty()) << "the refused load's box did not show again\n" << Said();
    EXPECT_TRUE(player.Running()) << Said();
    EXPECT_FALSE(std::filesystem::exists(game() + "/Result.txt"))
        << "the event went on before the box's answer";

    test::ClickIn(window, 320, 400);
    EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); }))
        << "the refused load's box stays\n" << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "went on");
    EXPECT_EQ(BoxesSaid(), 2u) << Err();
}

// A refused load, the refused save after it and the same load again: each
// box shows over the game's picture, so the third looks exactly as the
// first, with nothing of the second's lines and no darker band. On each of
// the three screens, a test each so that they run side by side.
class BoxesInARow : public RefusedSave {
  protected:
    void ShowOnlyTheirOwnLines(bool soft, const std::vector<std::pair<std::string, std::string>>& environment) {
        StartWith(
            "set V[9] = 1\n"
            "text S[1] = \"..\\Outside\"\n"
            "raw 220 1 3000001\n"
            "raw 220 0 3000001\n"
            "raw 220 1 3000001\n"
            "text S[2] = \"done\"\n"
            "text write S[2] to \"Result.txt\"\n"
            "raw 175\n",
            soft);
        Player player(game(), errFile(), {.arguments = {}, .environment = environment});
        std::string window;
        ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("")).empty(); })) << Said();
        ASSERT_TRUE(test::FocusWindow(player, window)) << Said();
        std::vector<std::vector<uint32_t>> pictures;
        for (size_t box = 1; box <= 3; ++box) {
            SCOPED_TRACE(box);
            ASSERT_TRUE(PollUntil(player, [&] { return BoxesSaid() >= box; })) << Said();
            ASSERT_EQ(BoxesSaid(), box) << "a box closed before its picture was taken\n" << Err();
            pictures.push_back(SettledPicture(player, window, [&](const Picture& p) {
                // Not the last box's picture still.
                return Banded(p) && (box == 1 || p != pictures.back());
            }));
            ASSERT_FALSE(pictures.back().empty()) << "no box shown\n" << Err();
            test::HoldKey("Return");
        }
        EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
        EXPECT_EQ(player.Wait(), 0) << Err();
        EXPECT_EQ(test::ReadFile(game() + "/Result.txt"), "done");
        size_t differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[2][i];
        EXPECT_EQ(differ, 0u) << "pixels of the third box that are not the first's";
        EXPECT_NE(pictures[1], pictures[0]) << "the save's box has its own lines";
    }
};

TEST_F(BoxesInARow, ShowOnlyTheirOwnLinesOnTheSoftwareScreen) { ShowOnlyTheirOwnLines(true, {}); }

TEST_F(BoxesInARow, ShowOnlyTheirOwnLinesOnMemorySurfaces) { ShowOnlyTheirOwnLines(false, {}); }

TEST_F(BoxesInARow, ShowOnlyTheirOwnLinesOnOpenGl) { ShowOnlyTheirOwnLines(false, {{"VORN_SOFTWARE_GL", "1"}}); }

}  // namespace
}  // namespace vorn
