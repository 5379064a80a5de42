// The player's system message boxes on the test X server, with the box
// switch off (VORN_MESSAGE_BOX empty) so that they wait for a key: drawn
// in the game's own Japanese face, answered by the decision key, and
// echoed on standard error as they show.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/font/freetype_font.h"
#include "platform/text/text.h"
#include "platform/window/box_picture.h"
#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/box_text.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;

// The first drawn frame puts the game's title in place of the start-up text.
constexpr char kPlayingTitle[] = "VORN";

class SystemBox : public test::PlayerOnXvfb {
  protected:
    static test::Player::Options Waiting() { return {.arguments = {}, .environment = {{"VORN_MESSAGE_BOX", ""}}}; }

    // Standard error as lines: each line feed ends one, so an empty line
    // stands as "".
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Err());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The visible window titled with `word` (or, when `whole`, titled
    // just so), whichever process shows it; "" when none came in time.
    static std::string BoxWindow(test::Player& player, const std::string& word, bool whole = false) {
        std::string box;
        PollUntil(player, [&] {
            std::istringstream ids(test::Capture("xdotool search --onlyvisible --name '' 2>/dev/null"));
            for (std::string id; std::getline(ids, id);) {
                const std::string name = test::Capture("xdotool getwindowname " + id + " 2>/dev/null");
                if (whole ? name == word + "\n" : name.find(word) != std::string::npos) return !(box = id).empty();
            }
            return false;
        });
        return box;
    }

    // Presses the key once the box has the keyboard focus (it takes it
    // itself); false when it never had it.
    static bool PressInBox(test::Player& player, const std::string& box, const std::string& key) {
        if (!PollUntil(player, [&] { return test::Capture("xdotool getwindowfocus 2>/dev/null").find(box) == 0; }))
            return false;
        test::HoldKey(key);
        return true;
    }

    // Whether the box window shows the first `count` characters of the
    // text as the game's font draws them; looked at until it is drawn.
    static bool ShowsText(test::Player& player, const std::string& box, const char* utf8, int count, std::string* why) {
        return PollUntil(
            player,
            [&] {
                int width = 0, height = 0;
                const std::vector<uint32_t> pixels = server->CaptureWindow(std::stoul(box), &width, &height);
                return test::ShowsBoxText(pixels, width, height, text::Sjis(utf8), count, why);
            });
    }

    // The game already started once: no first-start notice.
    static void Started(const std::string& folder) {
        std::ofstream(folder + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
    }

    // The game moved to `folder`, started there once already, with its
    // title picture damaged: its box shows as the game starts.
    void MoveWithADamagedTitle(const std::string& folder) {
        sfs::create_directories(sfs::path(folder).parent_path());
        sfs::rename(game(), folder);
        Started(folder);
        test::TruncateToHalf(folder + "/Data/Picture/Title.png");
    }

    // The line of that box, in UTF-8 (with the folder's own letters).
    static std::string TitleBoxLine(const std::string& folder) {
        return "■PictureControl error:ファイル " + folder + "\\Data\\Picture/Title.png が見つかりません";
    }

    static int Terminate(test::Player& player) {
        if (player.Running()) kill(player.pid(), SIGTERM);
        return player.Wait();
    }
};

TEST_F(SystemBox, TheFirstStartNoticeIsReadableAndTheDecisionKeyGoesOn) {
    sfs::remove(game() + "/Game.ini");
    test::Player player(game(), errFile(), Waiting());
    const std::string box = BoxWindow(player, "初回起動メッセージ");
    ASSERT_FALSE(box.empty()) << Said();
    std::string why;
    EXPECT_TRUE(ShowsText(player, box, "これより、処理が高速な「3Dモード」で", 8, &why)) << why;
    // On standard error while it waits, line by line.
    EXPECT_NE(Err().find("』 初回起動メッセージ: これより、処理が高速な「3Dモード」でゲームの起動を行います。\n"
                         "もし起動しなかった場合は、もう一度実行してください。\n"),
              std::string::npos)
        << Err();
    EXPECT_TRUE(PressInBox(player, box, "Return"));
    EXPECT_TRUE(PollUntil(player, [&] {
        return player.WindowTitled("初回起動").empty() && !player.WindowTitled(kPlayingTitle).empty();
    })) << Said();
    EXPECT_EQ(Terminate(player), 0) << Err();
    EXPECT_TRUE(sfs::exists(game() + "/Game.ini"));
}

// A second copy on the folder of one that plays: the window check of the
// library start fails, the copy says so and shows the start failure box,
// readable, with the other copy named as its reason under the line, and
// ends naming the same reason on standard error; the first plays on.
TEST_F(SystemBox, ASecondCopySaysWhyShowsTheFailureAndEnds) {
    test::Player first(game(), errFile());
    ASSERT_TRUE(PollUntil(first, [&] { return !first.WindowTitled(kPlayingTitle).empty(); })) << Said();
    const std::string secondErr = dir.path() + "/second.txt";
    test::Player second(game(), secondErr, Waiting());
    const std::string box = BoxWindow(second, "エラー");
    ASSERT_FALSE(box.empty()) << test::ReadFile(secondErr);
    std::string why;
    EXPECT_TRUE(ShowsText(second, box, "起動に失敗しました", 9, &why)) << why;
    // The reason under it: a player who started the game from a file
    // manager reads no standard error.
    EXPECT_TRUE(ShowsText(second, box, "このディスプレイでは、もう一つのプレイヤーがすでに動いています", 12, &why))
        << why;
    EXPECT_TRUE(PressInBox(second, box, "space"));
    EXPECT_TRUE(PollUntil(second, [&] { return !second.Running(); })) << "the second copy ends";
    EXPECT_EQ(second.Wait(), 1);
    const std::string said = test::ReadFile(secondErr);
    for (const char* line : {"二重起動されています、ソフトを終了します",
                             "エラー: 起動に失敗しました\nこのディスプレイでは、もう一つのプレイヤーがすでに動いています\n",
                             "vorn-player: the game could not start: another copy of the player is already "
                             "running on this display\n"})
        EXPECT_NE(said.find(line), std::string::npos) << line << " in:\n" << said;
    // The library is not to blame.
    EXPECT_EQ(said.find("media library"), std::string::npos) << said;
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(Terminate(first), 0) << Err();
}

// The game in a deep folder shows a damaged picture at its start: the box
// names it by its whole path, a line that wraps, and the box is wide enough
// for every piece of it.
TEST_F(SystemBox, ABoxShowsEveryCharacterOfALongPath) {
    std::string folder = dir.path();
    for (const char* part : {"/a-folder-of-games", "/kept-here-for-a-long-time", "/one-more-level-down",
                             "/and-the-game-itself-at-last"})
        folder += part;
    MoveWithADamagedTitle(folder);
    test::Player player(folder, errFile(), Waiting());
    const std::string box = BoxWindow(player, "ファイル読み込みエラー");
    ASSERT_FALSE(box.empty()) << Said();
    // Standard error, line by line: the picture named once, then the box's
    // words as it echoed them, with no empty line after them.
    const std::string line = TitleBoxLine(folder);
    const std::vector<std::string> said = {
        "vorn: picture \"" + folder +
            "/Data/Picture/Title.png\": not a picture the player reads (PNG data it cannot decode)",
        "ファイル読み込みエラー: " + line,
    };
    ASSERT_EQ(ErrLines(), said) << Err();
    std::string why;
    EXPECT_TRUE(PollUntil(
        player,
        [&] {
            int width = 0, height = 0;
            const std::vector<uint32_t> pixels = server->CaptureWindow(std::stoul(box), &width, &height);
            return test::ShowsWholeLine(pixels, width, height, text::Sjis(line.c_str()), &why);
        }))
        << why;
    EXPECT_TRUE(PressInBox(player, box, "Return"));
    EXPECT_TRUE(PollUntil(player, [&] { return !player.WindowTitled(kPlayingTitle).empty(); })) << Said();
    EXPECT_EQ(Terminate(player), 0) << Err();
    EXPECT_EQ(ErrLines(), said) << "nothing more at the end";
}

// The game in a folder whose name Shift-JIS cannot spell shows a damaged
// picture at its start: the box draws the picture's path with the folder's
// letters as the disk has them, and echoes it so.
TEST_F(SystemBox, ABoxNamesAFileAsTheDiskDoes) {
    const std::string folder = dir.path() + "/jeu-é über";
    MoveWithADamagedTitle(folder);
    test::Player player(folder, errFile(), Waiting());
    const std::string box = BoxWindow(player, "ファイル読み込みエラー");
    ASSERT_FALSE(box.empty()) << Said();
    const std::string line = TitleBoxLine(folder);
    EXPECT_NE(Err().find("ファイル読み込みエラー: " + line + "\n"), std::string::npos) << Err();
    // The box is drawn whole at once: once its first characters show, so
    // does the rest of it.
    std::string why;
    ASSERT_TRUE(ShowsText(player, box, "■PictureControl", 8, &why)) << why;
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = server->CaptureWindow(std::stoul(box), &width, &height);
    EXPECT_TRUE(test::ShowsWholeUtf8Line(pixels, width, height, line, &why)) << why;
    EXPECT_TRUE(PressInBox(player, box, "Return"));
    EXPECT_EQ(Terminate(player), 0) << Err();
}

// A file box that asks OK and Cancel (a picture that is no picture) shows
// both buttons, OK with the focus, just as a box of these two lays itself
// out; Escape answers Cancel, which lets the game go on as OK does.
TEST_F(SystemBox, AFileBoxShowsOkAndCancelAndEscapeGoesOn) {
    Started(game());
    test::TruncateToHalf(game() + "/Data/Picture/Title.png");
    test::Player player(game(), errFile(), Waiting());
    const std::string box = BoxWindow(player, "ファイル読み込みエラー");
    ASSERT_FALSE(box.empty()) << Said();
    const std::string text = "■PictureControl error:ファイル " + game() + "\\Data\\Picture/Title.png が見つかりません\n";
    window::BoxPicture both;
    ASSERT_TRUE(both.Lay(font::FreeTypeSystem(), text::Sjis(text.c_str()), window::MessageBoxButtons::kOkCancel));
    ASSERT_EQ(both.buttons().size(), 2u);
    both.Draw(0, -1);
    int width = 0, height = 0;
    std::vector<uint32_t> shown;
    EXPECT_TRUE(PollUntil(
        player,
        [&] {
            shown = server->CaptureWindow(std::stoul(box), &width, &height);
            for (uint32_t& pixel : shown) pixel &= 0xFFFFFF;
            return width == both.width() && height == both.height() && shown == both.pixels();
        }))
        << "a box of " << width << "x" << height << " pixels, not the " << both.width() << "x" << both.height()
        << " of OK and キャンセル";
    EXPECT_TRUE(PressInBox(player, box, "Escape"));
    EXPECT_TRUE(PollUntil(player, [&] { return !player.WindowTitled(kPlayingTitle).empty(); })) << Said();
    EXPECT_TRUE(player.Running()) << Said();
    EXPECT_EQ(Terminate(player), 0) << Err();
}

// Two pictures that fail one after the other, and a termination signal
// while the first one's box waits: the shutdown closes it, and the second
// box the game meets on its way out is neither shown nor printed. The
// player's own line about the failed load stays.
TEST_F(SystemBox, ABoxMetWhileEndingIsNeitherShownNorPrinted) {
    Started(game());
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\npicture show 1 \"Picture/Gone1.png\" 0 0\n"
                                     "picture show 2 \"Picture/Gone2.png\" 0 0\n");
    test::Player player(game(), errFile(), Waiting());
    const std::string box = BoxWindow(player, "ファイル読み込みエラー");
    ASSERT_FALSE(box.empty()) << Said();
    ASSERT_NE(Err().find("Gone1.png が見つかりません"), std::string::npos) << Err();
    kill(player.pid(), SIGTERM);
    EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << "ends, not hangs";
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(Err().find("Gone2.png が見つかりません"), std::string::npos) << Err();
    EXPECT_NE(Err().find("Gone2.png"), std::string::npos) << "the failed load is still named\n" << Err();
}

// A box the game gives no caption is titled all the same: by the program's
// name while the game's title is not known, by the game's title once it is.
TEST_F(SystemBox, ABoxWithoutACaptionIsTitled) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* title;
        const char* text;
    } cases[] = {
        {"damaged Game.dat", [](const std::string& g) { test::TruncateToHalf(g + "/Game.dat"); }, "vorn-player",
         "基本情報データ Game.dat が破損しています"},
        // Read after Game.dat.
        {"damaged tileset", test::WriteTilesetsWithABadRecordCheck, "ヴォルンの小さな村",
         "タイルセットのロードに失敗しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string g = dir.path() + "/damaged";
        sfs::remove_all(g);
        sfs::copy(game(), g, sfs::copy_options::recursive);
        Started(g);
        c.damage(g);
        test::Player player(g, errFile(), Waiting());
        const std::string box = BoxWindow(player, c.title, true);
        ASSERT_FALSE(box.empty()) << "no box titled " << c.title << "\n" << Err();
        std::string why;
        EXPECT_TRUE(ShowsText(player, box, c.text, 6, &why)) << why;
        // Printed as it shows, without a caption: the title is the window's.
        EXPECT_NE(Err().find(c.text), std::string::npos) << Err();
        EXPECT_EQ(Err().find(std::string(c.title) + ": " + c.text), std::string::npos) << Err();
        Terminate(player);
    }
}

}  // namespace
}  // namespace vorn
