// The real player on the demo with a damaged picture, sound and map: each
// failed load names its file and the reason on standard error, once, also
// where no box says more than that the file was not found.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/log_lines.h"
#include "tests/support/terminal_controls.h"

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

// The village's music is a WAVE of 2.6 GB and the house's map a file of
// 268,435,457 bytes (holes on disk): each is named for the cap it met, once,
// the music though the map starts it and the starting event asks for it
// again (its box shows once); the map ends the game.
TEST_F(LoadReports, FilesOverTheirCapAreNamedForItOnce) {
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nsound bgm 0\nwait 5\nmove-to 1 10 11\n");
    std::filesystem::resize_file(game() + "/Data/BGM/Village.wav", 2'600'000'000);
    std::filesystem::resize_file(game() + "/Data/MapData/House.map", 268'435'457);
    Player player(game(), errFile(), {.arguments = {"Test_Of_Main"}, .environment = {}});
    ASSERT_TRUE(PollUntil(player, [&] { return Err().find("error box: ") != std::string::npos; })) << Said();
    ASSERT_TRUE(ConfirmUntilEnded(player)) << Said();
    EXPECT_EQ(player.Wait(), 1) << Err();
    const std::string err = Err();
    for (const std::string& line : {
             "vorn: sound \"" + game() + "/Data/BGM/Village.wav\": a file of 2600000000 bytes, larger than the 256 MB the player reads whole\n",
             "vorn: map \"" + game() + "/Data/MapData/House.map\": a file of 268435457 bytes, larger than the 256 MB the player reads whole\n",
         })
        EXPECT_EQ(test::CountOf(err, line), 1u) << line << "in:\n" << err;
    EXPECT_EQ(test::CountOf(err, "vorn: "), 2u) << err;
    EXPECT_EQ(test::CountOf(err, "音声ファイル読み込みエラー"), 1u) << err;
}

// A termination signal while the music's box waits: what the game meets on
// its way out (the event asking for the music again) names nothing more.
TEST_F(LoadReports, AMusicOverItsCapIsNamedOnceWhenThePlayerEndsAtItsBox) {
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nsound bgm 0\nwait 5\nraw 175\n");
    std::filesystem::resize_file(game() + "/Data/BGM/Village.wav", 268'435'457);
    Player player(game(), errFile(), {.arguments = {"Test_Of_Main"}, .environment = {}});
    ASSERT_TRUE(PollUntil(player, [&] { return Err().find("error box: ") != std::string::npos; })) << Said();
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Err();
    EXPECT_EQ(test::CountOf(Err(), "vorn: sound \"" + game() + "/Data/BGM/Village.wav\": a file of 268435457 bytes, "
                                   "larger than the 256 MB the player reads whole\n"),
              1u)
        << Err();
}

// An event shows at every frame a picture named by a string variable that
// names no string ("<<ERROR>>", which shows no box), then ends the game:
// standard error names the picture once, not at every frame.
TEST_F(LoadReports, APictureNoBoxReportsIsNamedOnceThoughTheGameTriesAtEveryFrame) {
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "loop 180\n"
                                     "  raw 150 16 1 0 1 1 1 255 0 0 100 0 0 6579300 0\n"
                                     "  wait 1\n"
                                     "raw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    const std::string err = Err();
    EXPECT_EQ(test::CountOf(err, "vorn: picture \"" + game() + "/Data/<<ERROR>>\": no such file\n"), 1u) << err;
    EXPECT_EQ(test::CountOf(err, "<<ERROR>>"), 1u) << err;
}

// The event shows a flat 2048 x 2048 JPEG whose last scan comes 10,000
// times more (415 KB, each scan a pass over all its blocks: it held the
// window at full CPU for 22 seconds and said nothing), then ends the game:
// the picture is refused where its repeats pass what its data could code,
// and named once.
TEST_F(LoadReports, AJpegOfRepeatedScansIsRefusedAndNamed) {
    const std::string row(2048, '\x80');
    std::ofstream(game() + "/Data/Picture/Scans.jpg", std::ios::binary)
        << test::RepeatLastScan(test::BuildJpeg({.width = 2048, .height = 2048, .progressive = true},
                                                [&](int) { return reinterpret_cast<const uint8_t*>(row.data()); }),
                                10000);
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\npicture show 1 \"Picture/Scans.jpg\" 0 0\nwait 5\nraw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    const std::string err = Err();
    EXPECT_EQ(test::CountOf(err, "vorn: picture \"" + game() +
                                     "/Data/Picture/Scans.jpg\": a 2048 x 2048 JPEG picture, more scans repeated than "
                                     "its data could code (refused at scan "),
              1u)
        << err;
}

// Names from the game folder that hold bytes which steer a terminal (a
// damaged archive in Data, a map row's file), and a sound effect missing when
// the game plays it, whose box text ends in a line feed; the map ends the
// game. Standard error names them with each such byte as '?', has no empty
// line, and echoes each box once; the test play's log holds the map's box
// as its lines, shown as standard error shows them (no byte of it steers a
// terminal that prints the log), with no empty line after them.
TEST_F(LoadReports, StandardErrorShowsNamesWithoutControlBytesAndEachBoxOnceAsItsLines) {
    std::ofstream(game() + "/Data/Bad\x1B[31mRed\x07.vorn", std::ios::binary) << std::string(64, 'x');
    std::filesystem::remove(game() + "/Data/Sound/Door.wav");
    test::AddMapRows(game(), {"MapData/Gone\x1B]0;t\x07.map"});
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nsound se 3\nmove-to 3 1 1\n");
    Player player(game(), errFile(), {.arguments = {"Test_Of_Main"}, .environment = {}});
    // The sound's box waits for the decision key.
    ASSERT_TRUE(PollUntil(player, [&] { return Err().find("error box: ") != std::string::npos; })) << Said();
    ASSERT_TRUE(ConfirmUntilEnded(player)) << Said();
    EXPECT_EQ(player.Wait(), 1) << Err();
    const std::string err = Err();
    for (char c : err) {
        const auto u = static_cast<unsigned char>(c);
        ASSERT_TRUE((u >= 0x20 && u != 0x7F) || c == '\n') << "byte " << int(u) << " in:\n" << err;
    }
    EXPECT_EQ(err.find("\n\n"), std::string::npos) << err;
    EXPECT_NE(err.front(), '\n') << err;
    EXPECT_EQ(test::CountOf(err, "vorn-player: the archive \"Data/Bad?[31mRed?.vorn\" cannot be read (damaged, or not "
                                 "made under the game's key)\n"),
              1u)
        << err;
    const std::string data = game() + "\\Data\\";
    EXPECT_EQ(test::CountOf(err, "vorn-player: error box: 音声ファイル読み込みエラー ｼｽﾃﾑDBﾀｲﾌﾟ3-3:" + data +
                                     "Sound/Door.wav が見つかりません\n"),
              1u)
        << err;
    EXPECT_EQ(test::CountOf(err, "error box: "), 1u) << err;
    EXPECT_EQ(test::CountOf(err, "読み込みエラー: マップファイル " + data + "MapData/Gone?]0;t?.map がありません\n"), 1u)
        << err;
    EXPECT_EQ(test::CountOf(err, "マップファイル "), 1u) << err;
    const std::string log = test::ReadFile(game() + "/Log.txt");
    EXPECT_TRUE(test::StandsOnceAsALogLine(log, "読み込みエラー"));
    EXPECT_TRUE(test::StandsOnceAsALogLine(log, "マップファイル " + data + "MapData/Gone?]0;t?.map がありません"));
    EXPECT_EQ(log.find_first_of("\x1B\x07"), std::string::npos) << log;
}

// A game in a folder whose name Shift-JIS cannot spell (in UTF-8; in
// Latin-1 with a CSI byte, 0x9B, which an 8-bit terminal obeys): the event
// shows a damaged picture, then leads the hero into a map whose file name
// holds a lead byte alone, 0x81, where only a map differing in that byte
// (0x9F) is on disk. Standard error names each file as the file system does,
// with '?' for the lead byte and the CSI, and the map is not mistaken for
// the other one: it is missing, and the game ends. The boxes' echoes name
// the folder so too, and the test play's log (UTF-8) as the box shows it:
// a byte outside UTF-8 there is U+FFFD.
TEST_F(LoadReports, FilesAreNamedAsTheyAreOnDisk) {
    const struct {
        std::string folder, shown, logged;
    } cases[] = {
        {"jeu-é über", "jeu-é über", "jeu-é über"},
        {"jeu-\xE9\x9B" "1m", "jeu-\xE9?1m", "jeu-\xEF\xBF\xBD\xEF\xBF\xBD" "1m"},
    };
    test::AddMapRows(game(), {"MapData/Gone\x81.map"});
    std::filesystem::copy_file(game() + "/Data/MapData/House.map", game() + "/Data/MapData/Gone\x9F.map");
    test::ReplaceCommonEventCommands(
        game(), 0, "set V[9] = 1\npicture show 1 \"Picture/Title.png\" 0 0\nwait 5\nmove-to 3 10 11\n");
    test::TruncateToHalf(game() + "/Data/Picture/Title.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string g = dir.path() + "/" + c.folder;
        std::filesystem::copy(game(), g, std::filesystem::copy_options::recursive);
        std::filesystem::remove(errFile());
        Player player(g, errFile(),
                      {.arguments = {"Test_Of_Main"}, .environment = {{"VORN_MESSAGE_BOX", "confirm"}}});
        ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Err();
        EXPECT_EQ(player.Wait(), 1) << Err();
        const std::string err = Err(), shown = dir.path() + "/" + c.shown;
        for (const std::string& line : {
                 "vorn: picture \"" + shown + "/Data/Picture/Title.png\": not a picture the player reads (PNG data it cannot decode)",
                 "vorn: map \"" + shown + "/Data/MapData/Gone?.map\": no such file",
                 "ファイル読み込みエラー: ■PictureControl error:ファイル " + shown +
                     "\\Data\\Picture/Title.png が見つかりません",
             })
            EXPECT_EQ(test::CountOf(err, line + "\n"), 1u) << line << "\nin:\n" << err;
        EXPECT_EQ(test::CountOf(err, "読み込みエラー: マップファイル " + shown + "\\Data\\MapData/Gone"), 1u) << err;
        EXPECT_EQ(test::FirstControl(err), "") << err;
        EXPECT_TRUE(test::StandsOnceAsALogLine(test::ReadFile(g + "/Log.txt"),
                                               "■PictureControl error:ファイル " + dir.path() + "/" + c.logged +
                                                   "\\Data\\Picture/Title.png が見つかりません"));
    }
}

}  // namespace
}  // namespace vorn
