// The real player on games damaged in one place each, as a new user would
// meet them: what it shows, whether play goes on, and how it ends. Under the
// test X server; system boxes confirm themselves and print their text
// (VORN_MESSAGE_BOX=confirm, set by ctest) unless a case makes them wait.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/file_watch.h"
#include "tests/support/made_game.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::Player;
using test::PollUntil;

constexpr char kStartedIni[] = "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
// The first drawn frame puts the game's title in place of the start-up text.
constexpr char kPlayingTitle[] = "VORN";

class DamagedGame : public test::PlayerOnXvfb {
  protected:
    // A fresh copy of the demo under `name`, already started once (no
    // first-start notice) unless `firstStart`.
    std::string Copy(const std::string& name, bool firstStart = false) {
        const std::string g = dir.path() + "/" + name;
        sfs::remove_all(g);
        sfs::copy(game(), g, sfs::copy_options::recursive);
        if (!firstStart) std::ofstream(g + "/Game.ini", std::ios::binary) << kStartedIni;
        return g;
    }
    bool ErrHas(const std::string& text) const { return Err().find(text) != std::string::npos; }
    // Ends a running player with a termination signal; its exit status.
    static int Terminate(Player& player) {
        if (player.Running()) kill(player.pid(), SIGTERM);
        return player.Wait();
    }
};

// A report that the loading of all data answers with "go on with what was
// read": the box, then play, and a normal end.
TEST_F(DamagedGame, ADataFileThatReportsDamageShowsItsBoxAndPlayGoesOn) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* box;
    } cases[] = {
        {"closing version byte",
         [](const std::string& g) { test::XorByteFromEnd(g + "/Data/BasicData/DataBase.dat", 0, 0xC1); },
         "破損しているか"},
        {"cut definitions", [](const std::string& g) { test::TruncateToHalf(g + "/Data/BasicData/DataBase.project"); },
         "破損しているか"},
        {"tileset record", test::WriteTilesetsWithABadRecordCheck, "タイルセット"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string g = Copy("damaged");
        c.damage(g);
        Player player(g, errFile());
        EXPECT_TRUE(PollUntil(player, [&] { return ErrHas(c.box) && !player.WindowTitled(kPlayingTitle).empty(); }))
            << Said();
        EXPECT_EQ(Terminate(player), 0) << Err();
        EXPECT_EQ(test::ReadFile(g + "/Game.ini").rfind("Start=0\r\n", 0), 0u) << "the shutdown ran";
    }
}

// Maps are read when the hero enters them: an empty file name, a missing
// file and a file that fails its scrambling check in maps nobody enters show
// nothing.
TEST_F(DamagedGame, MapsNobodyEntersAreNotRead) {
    const std::string g = Copy("maps");
    test::AddMapRows(g, {"", "MapData/Nowhere.map"});
    test::XorByteFromEnd(g + "/Data/MapData/House.map", 0, 0x5A);
    Player player(g, errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.WindowTitled(kPlayingTitle).empty(); })) << Said();
    EXPECT_EQ(Terminate(player), 0) << Err();
    for (const char* box : {"マップファイル", "改竄", "could not"})
        EXPECT_FALSE(ErrHas(box)) << box << "\n" << Err();
}

// Where the white text of the error band lies in a picture of the window:
// the band's rows are those tinted dark red at both edges of the window
// (the scene behind it is black there).
struct BandText {
    int left = 0, right = 0;  // the outermost columns with text
    int lines = 0;            // runs of rows with text
};
BandText FindBandText(const std::vector<uint32_t>& shot, int width, int height) {
    auto red = [](uint32_t p) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return r >= 40 && g <= r / 2 && b <= r / 2;
    };
    BandText found{width, -1, 0};
    int gap = 2;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = &shot[size_t(y) * size_t(width)];
        bool text = false;
        if (red(row[0]) && red(row[width - 1])) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = row[x];
                if ((p >> 16 & 0xFF) < 180 || (p >> 8 & 0xFF) < 180 || (p & 0xFF) < 180) continue;
                text = true;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
            }
        }
        if (text && gap >= 2) ++found.lines;
        gap = text ? 0 : gap + 1;
    }
    return found;
}

// The starting event moves the hero into a map whose file fails its
// scrambling check: the tamper box waits for the player, every line of it
// inside the window (its line feed starts a second line; a file name too
// long for one line goes on in the next), and its close ends the program
// with status 1 and the player's closing line.
TEST_F(DamagedGame, AMapThatFailsItsCheckWhenEnteredEndsTheGameAfterTheTamperBox) {
    const std::string longName = "長老の小屋_とても長い名前のマップファイル_その二_最後の部屋まで続く.map";
    const struct {
        const char* name;
        std::string file;  // below "Data/MapData"
        int map;
        int lines;
    } cases[] = {
        {"the house", "House.map", 1, 2},
        {"a long file name", longName, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string g = Copy("tampered");
        if (c.file != "House.map") {
            test::AddMapRows(g, {text::Utf8ToCp932("MapData/" + c.file)});
            sfs::copy_file(g + "/Data/MapData/House.map", g + "/Data/MapData/" + c.file);
        }
        test::ReplaceCommonEventCommands(g, 0, "move-to " + std::to_string(c.map) + " 10 11\n");
        test::XorByteFromEnd(g + "/Data/MapData/" + c.file, 0, 0x5A);
        sfs::remove(errFile());  // the last case's words are not this one's
        Player player(g, errFile());
        ASSERT_TRUE(PollUntil(player, [&] { return ErrHas("改竄"); })) << Said();
        EXPECT_NE(Err().find(c.file), std::string::npos) << Err();
        ASSERT_TRUE(player.Running()) << "the box waits for the player\n" << Err();

        const std::string window = player.WindowTitled("");
        ASSERT_FALSE(window.empty()) << Err();
        BandText band;
        EXPECT_TRUE(PollUntil(player, [&] {
            int w = 0, h = 0;
            const std::vector<uint32_t> shot = server->CaptureWindow(std::stoul(window), &w, &h);
            if (w != 640 || h != 480) return false;
            band = FindBandText(shot, w, h);
            return band.lines >= c.lines;
        })) << band.lines << " lines";
        EXPECT_EQ(band.lines, c.lines);
        EXPECT_GE(band.left, 4) << "the start of a line is off the window";
        EXPECT_LE(band.right, 635) << "the end of a line is off the window";

        EXPECT_TRUE(ConfirmUntilEnded(player));
        EXPECT_EQ(player.Wait(), 1) << Err();
        EXPECT_TRUE(ErrHas("vorn-player: the game ended: the data file \"MapData/" + c.file +
                           "\" fails its scrambling check (changed or damaged)\n"))
            << Err();
    }
}

// A transition image that is a playlist naming a file beside the game
// folder: it fails to open as a movie, the file it names is never touched,
// and the transition runs to its end, after which the event ends the game.
// Standard error holds one line, the player's; FFmpeg's own words on the
// refused file are the test play's log's.
TEST_F(DamagedGame, ATransitionImageThatIsAPlaylistOpensNothingAndIsSaidOnce) {
    const std::string g = Copy("playlist");
    const std::string outside = dir.Write("outside.mpg", std::string(4096, 'M'));
    std::ofstream(g + "/Data/SystemFile/Transition.png", std::ios::binary | std::ios::trunc)
        << test::HlsPlaylist("../../../outside.mpg");
    // Transition image 0 over 30 frames, waited for (bit 16); hide, show, end.
    test::ReplaceCommonEventCommands(g, 0, "set V[9] = 1\nraw 160 0 65566\nraw 161\nraw 162\nraw 175\n");
    test::FileAccessWatch watch(outside);
    ASSERT_TRUE(watch.ok());
    Player player(g, errFile(), {.arguments = {"Test_Of_Main"}, .environment = {}});
    EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << "the event's end is reached";
    EXPECT_EQ(Terminate(player), 0) << Err();
    EXPECT_FALSE(watch.Touched());
    const std::string log = test::ReadFile(g + "/Log.txt");
    EXPECT_NE(log.find("ムービーファイルオープン処理時にエラーが発生しました"), std::string::npos) << log;
    EXPECT_NE(log.find("[hls @ "), std::string::npos) << log;
    EXPECT_NE(log.find("Format not on whitelist"), std::string::npos) << log;
    // Neither a picture nor a movie: named once, as the picture it was to
    // be, with why it is neither.
    const std::string err = Err();
    EXPECT_EQ(err, "vorn: picture \"" + g +
                       "/Data/SystemFile/Transition.png\": not a picture the player reads (no BMP, JPEG, PNG, TGA, "
                       "DDS or BGRA data), and not a movie the player plays (no Ogg Theora, MPEG, AVI, ASF or MP4 "
                       "data)\n");
}

// A folder whose name no code page spells, plain and packed: the game's own
// Shift-JIS names resolve inside it, and what the player writes lands in it.
TEST_F(DamagedGame, AGameFolderNamedOutsideShiftJisPlays) {
    std::string error;
    const std::string packed = dir.path() + "/packed";
    ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, packed, {.pack = true}, &error)) << error;
    for (const std::string& source : {game(), packed}) {
        SCOPED_TRACE(source);
        const std::string g = dir.path() + "/jeu-é über";
        sfs::remove_all(g);
        sfs::copy(source, g, sfs::copy_options::recursive);
        Player player(g, errFile());
        ASSERT_TRUE(PollUntil(player, [&] { return !player.WindowTitled(kPlayingTitle).empty(); })) << Said();
        EXPECT_EQ(Terminate(player), 0) << Err();
        EXPECT_EQ(test::ReadFile(g + "/Game.ini").rfind("Start=0\r\n", 0), 0u);
        EXPECT_FALSE(ErrHas("vorn-player:")) << Err();
    }
}

// A termination signal while a box waits ends the player through its normal
// shutdown: during the first-start notice nothing has started and nothing is
// written; during a database's report, or the in-game error box of a starting
// event that reads a variable no one may read, the library has started and
// its end writes "Game.ini".
TEST_F(DamagedGame, ATerminationSignalEndsTheWaitingBox) {
    const auto damagedDatabase = [](const std::string& g) {
        test::XorByteFromEnd(g + "/Data/BasicData/DataBase.dat", 0, 0xC1);
    };
    const struct {
        const char* name;
        bool firstStart;
        std::function<void(const std::string&)> damage;
        const char* systemBoxes;  // error boxes wait for the player in any case
        const char* box;
        bool iniAfter;
    } cases[] = {
        {"first-start notice", true, damagedDatabase, "wait", "初回起動メッセージ", false},
        {"database report", false, damagedDatabase, "wait", "破損しているか", true},
        // V[0] = the variable 1500000, which may not be read.
        {"error box", false,
         [](const std::string& g) { test::ReplaceCommonEventCommands(g, 0, "raw 121 2000000 1500000 0 8\n"); },
         "confirm", "読込先ID", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string g = Copy("waiting", c.firstStart);
        c.damage(g);
        Player player(g, errFile(), {.arguments = {}, .environment = {{"VORN_MESSAGE_BOX", c.systemBoxes}}});
        ASSERT_TRUE(PollUntil(player, [&] { return ErrHas(c.box); })) << Said();
        ASSERT_TRUE(player.Running());
        kill(player.pid(), SIGTERM);
        // Within a minute: its end (and, for the error box, the drawing of
        // its first text, which may still go on when its lines are printed)
        // takes its own time under the sanitizers on a busy machine.
        EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << "ends, not hangs";
        EXPECT_EQ(player.Wait(), 0) << Err();
        EXPECT_EQ(sfs::exists(g + "/Game.ini"), c.iniAfter);
    }
}

// In test play the starting event shows a damaged picture, whose box waits,
// then moves the hero into a map that cannot be read. A termination signal
// while the box waits ends the player with status 0, as any termination
// signal does, whatever the move meets on the way out: a missing map file
// (its box is not shown), or one that fails its scrambling check (its
// tamper box neither).
TEST_F(DamagedGame, ATerminationSignalEndsWithStatusZeroWhateverTheGameMeetsOnTheWayOut) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"missing map", [](const std::string& g) { sfs::remove(g + "/Data/MapData/House.map"); }},
        {"tampered map", [](const std::string& g) { test::XorByteFromEnd(g + "/Data/MapData/House.map", 0, 0x5A); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string g = Copy("leaving");
        test::TruncateToHalf(g + "/Data/Picture/Title.png");
        c.damage(g);
        test::ReplaceCommonEventCommands(g, 0, "set V[9] = 1\npicture show 1 \"Picture/Title.png\" 0 0\nmove-to 1 10 11\n");
        sfs::remove(errFile());
        Player player(g, errFile(), {.arguments = {"Test_Of_Main"}, .environment = {{"VORN_MESSAGE_BOX", "wait"}}});
        ASSERT_TRUE(PollUntil(player, [&] { return ErrHas("ファイル読み込みエラー"); })) << Said();
        ASSERT_TRUE(player.Running()) << "the picture's box waits\n" << Err();
        kill(player.pid(), SIGTERM);
        EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << "ends, not hangs";
        EXPECT_EQ(player.Wait(), 0) << Err();
        for (const char* said : {"vorn-player:", "マップファイル", "改竄"})
            EXPECT_FALSE(ErrHas(said)) << said << "\n" << Err();
    }
}

// What cannot start exits 1 and says why on standard error, after the
// game's own box where it has one.
TEST_F(DamagedGame, AGameThatCannotStartSaysWhyAndExitsOne) {
    std::string error;
    ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, dir.path() + "/packed", {.pack = true}, &error)) << error;
    const struct {
        const char* name;
        std::function<std::string()> make;  // the folder to play
        std::vector<const char*> says;
    } cases[] = {
        {"cut Game.dat",
         [&] {
             const std::string g = Copy("cut");
             test::TruncateToHalf(g + "/Game.dat");
             sfs::remove(g + "/Game.ini");
             return g;
         },
         {"could not be read: \"Game.dat\" (missing or damaged); the game could not start"}},
        {"missing database",
         [&] {
             const std::string g = Copy("nodb");
             sfs::remove(g + "/Data/BasicData/DataBase.dat");
             return g;
         },
         {"読み込みエラー", "a database file is missing"}},
        {"cut archive",
         [&] {
             const std::string g = dir.path() + "/cutarc";
             sfs::copy(dir.path() + "/packed", g, sfs::copy_options::recursive);
             test::TruncateToHalf(g + "/Data.vorn");
             return g;
         },
         {"the archive \"Data.vorn\" cannot be read (damaged, or not made under the game's key)",
          "a database file is missing"}},
        {"empty archive",
         [&] {
             const std::string g = dir.path() + "/emptyarc";
             sfs::copy(dir.path() + "/packed", g, sfs::copy_options::recursive);
             sfs::resize_file(g + "/Data.vorn", 0);
             return g;
         },
         {"the archive \"Data.vorn\" cannot be read (an empty file)"}},
        {"no folder", [&] { return dir.path() + "/none"; }, {"no game folder at", "No such file or directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(c.make(), errFile());
        EXPECT_TRUE(PollUntil(player, [&] { return !player.Running(); }));
        EXPECT_EQ(player.Wait(), 1) << Err();
        for (const char* text : c.says) EXPECT_TRUE(ErrHas(text)) << text << "\n" << Err();
    }
}

}  // namespace
}  // namespace vorn
