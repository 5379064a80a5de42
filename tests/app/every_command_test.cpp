// The every-command game (tests/app/every_command_game, made by mkgame)
// played by the real player under the test X server: its events run all 55
// event commands and write what they saw into "Results.txt" with command
// 122; the pictures and the map they leave on the screen are probed in the
// game's own screenshot. Every expected value below is worked out by hand
// from the rules of the commands, not read back from the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "media/image/base_image.h"
#include "tests/app/player_process.h"
#include "tests/support/http/http_server.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::PollUntil;

// "KEY REST" per line (CR LF as the game writes text files), by key.
std::map<std::string, std::string> ReadResults(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t blank = line.find(' ');
        if (blank != std::string::npos) out[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return out;
}

class EveryCommandGame : public test::PlayerOnXvfb {
  protected:
    std::string GameSource() const override { return VORN_EVERY_COMMAND_SOURCE; }
    bool Exists(const char* file) const { return sfs::exists(game() + "/" + file); }
};

// What each line of "Results.txt" holds, and why.
const struct {
    const char* key;
    const char* values;
} kExpected[] = {
    // 7; 7 x 6; 2000000000 + 1 saturates at 2000000000; 9 / 0 divides by 1.
    {"121", "7 42 2000000000 9"},
    // The second condition holds (case 2); no condition holds (the 421 case).
    {"111", "2 2"},
    // "apple pie" is not "x" but contains "pie": the second case.
    {"112", "2"},
    // "abc" + "7"; the first line "one" taken out of "one\ntwo\nthree", then
    // its first character "t", then "wo", leaving "three"; the note's text;
    // "<NoFile>" for a missing file; "12abc" into a number; the folder list
    // names the note.
    {"122", "[abc7] [one] [t] [wo] [three] [hello note] [<NoFile>] 12 1"},
    // Not waiting and nothing pressed: 0 over the 5 it held.
    {"123", "0"},
    // The values the issue names: 5, the cell 77 written and read back,
    // event 6's x 5 before and 2 after it was placed on (2, 3).
    {"issue", "5 77 5 2"},
    // Event 6 now stands on (2, 3); the map is 30 wide and is map 0; the
    // hero faces down (2); an auto-run common event has event number 0.
    {"124", "6 30 0 2 0"},
    // 3 rounds; 5 until the break; 4 rounds of which the second continued
    // before its second command; a count of 0 skips its body.
    {"loops", "3 5 4 3 0"},
    // The call ends after its first command (1); parameters 5 and V[10] = 7
    // and the text "abc7" in self variables 0, 1 and 5; event 1's page ran
    // and moved it to x 16.
    {"call", "1 5 7 [abc7] 1 16"},
    // The jump passes over the command that would set 1.
    {"jump", "0"},
    // Type 1 has 3 data and 3 contents; 10 + 5, then divided by 0 (by 1);
    // "pot" + "ted"; set back to the default 10; place 1's x is 4; the user
    // database's second name; lower bound 9 over 0.
    {"250", "3 3 15 [potted] 10 4 [nuts] 9"},
    // Closed by 105 (count 1, request cleared); system string 25 is the
    // expanded text.
    {"101", "1 0 [hello 7]"},
    // A forced close without its exit flag gives the current item (the first,
    // result 2, case 1); with it, 102; two closes counted 10 each.
    {"102", "1 2 21"},
    // Slot 2 written with 444 by the called event and 555 by the parallel
    // one, each read back; the running variable keeps its 5; the message
    // closed as before (a count of 22); the failed load left 7 where it was.
    {"slots", "5 444 1 555 1 22 7"},
    // BGM 1, BGS 0, the stop leaves no BGM (-1).
    {"140", "1 0 -1"},
    // Map 1 at (4, 6); the registered place 0 is map 0 at (5, 5).
    {"130map", "1 4 6 0 5"},
    // The first follower placed on (6, 7).
    {"130", "6 7"},
    // Right, right, down from (10, 10).
    {"201", "12 11"},
    // Held (x 2, unchanged), moved once 230 let it, held again after 231.
    {"230", "1111"},
    // Followers after two inserts at member 2, a replace of member 4, a
    // removal by name and the gaps closed: Girl, Cat, none; the restore
    // brings Villager back as member 3; member 4 cleared.
    {"270", "[CharaChip/Girl.png] [CharaChip/Cat.png] [] [CharaChip/Villager.png] []"},
    // Finished (status 1); the text in the string variable and in the file.
    {"260", "1 [downloaded text] [downloaded text]"},
    // One listed file to load; one event due; speaker row 0 (the hero), face
    // 1 (あきれ), its text; the history row of the event "Trial" counts 1.
    {"10001", "1 1 0 1 [VoiceOfScenario] 1 [Trial]"},
    // The hero's screen x: (640 / 4) + 16 = 176 at camera 0; 3 cells =
    // 384 camera units, (640 - 384) / 4 + 16 = 80; 3 pixels = 12 units more,
    // 61 + 16 = 77; back to the hero at cell 5 puts the camera at 0 again
    // (a map 30 wide lets the view go up to 10 cells right).
    {"281", "176 80 77 176"},
    // After the load: the phase and 111 as saved, 333 and 111 written into
    // the save by 222 (the second read out of it by 221); what came after the
    // save is gone and the loading event went no further.
    {"220", "3 111 333 111 0 0"},
    // The reserved common event ran once.
    {"211", "1"},
    // Grass passes; blocks with attribute 15; passes after the restore;
    // tileset 1's tile 8 blocks.
    {"240", "0 1 0 1"},
    // Picture 15 moved to x 560; 40 wide; picture 16 erased.
    {"150", "560 40 -1"},
    // The test's decision key.
    {"123wait", "10"},
};

// The screen at the screenshot: the map zoomed to 200 % about the view's
// top-left corner, so map pixel (x, y) is drawn at (2x, 2y).
constexpr int kZoom = 2;

// Green and blue of a 32-pixel map cell against tile `tile` of a sheet; the
// red is taken away by the tone.
test::BlockMatch CellAgainstTile(const BaseImage& shot, const BaseImage& sheet, int tile, int cellX, int cellY) {
    return test::CompareBlock(shot, sheet, (tile % 8) * 32, (tile / 8) * 32, 32, cellX * 32 * kZoom,
                              cellY * 32 * kZoom, kZoom, test::kGreen | test::kBlue, 6, 3);
}

// The cell shows `tile` of `sheet` and not `other`.
void ExpectCell(const BaseImage& shot, const BaseImage& sheet, int tile, int other, int cellX, int cellY,
                const char* what) {
    const test::BlockMatch want = CellAgainstTile(shot, sheet, tile, cellX, cellY);
    const test::BlockMatch not_ = CellAgainstTile(shot, sheet, other, cellX, cellY);
    EXPECT_GT(want.compared, 50) << what;
    EXPECT_GE(want.matching * 10, want.compared * 9) << what << ": " << want.matching << "/" << want.compared;
    EXPECT_LT(not_.matching * 10, not_.compared * 6) << what << " also matches the other tile";
}

// The shape digits of the 3 x 3 pond painted with autotile 2 on blank
// cells, quarters upper-left, upper-right, lower-left, lower-right: a
// quarter is 4 with its vertical, horizontal and diagonal neighbour in the
// pond, 3 without the diagonal, 1 with only the vertical one, 2 with only
// the horizontal one, 0 with neither.
const int kPondShapes[3][3][4] = {
    {{0, 2, 1, 4}, {2, 2, 4, 4}, {2, 0, 4, 1}},
    {{1, 4, 1, 4}, {4, 4, 4, 4}, {4, 1, 4, 1}},
    {{1, 4, 0, 2}, {4, 4, 2, 2}, {4, 1, 2, 0}},
};

// One frame of the autotile image: two columns of 16-pixel quarters; shape
// digit d keeps its upper quarters in quarter row 2d and its lower ones in
// 2d + 1. A quarter of map cell (cellX, cellY) shows digit `digit`.
test::BlockMatch QuarterAgainstDigit(const BaseImage& shot, const BaseImage& pond, int cellX, int cellY, int quarter,
                                     int digit) {
    const int qx = quarter % 2, qy = quarter / 2;
    return test::CompareBlock(shot, pond, 16 * qx, 32 * digit + 16 * qy, 16, (cellX * 32 + 16 * qx) * kZoom,
                              (cellY * 32 + 16 * qy) * kZoom, kZoom, test::kGreen | test::kBlue, 6, 2);
}

void ExpectPond(const BaseImage& shot, const BaseImage& pond) {
    ASSERT_EQ(pond.Width, 32);
    ASSERT_EQ(pond.Height, 160);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int q = 0; q < 4; ++q) {
                const int digit = kPondShapes[y][x][q];
                const test::BlockMatch want = QuarterAgainstDigit(shot, pond, 1 + x, 1 + y, q, digit);
                SCOPED_TRACE("pond cell " + std::to_string(x) + "," + std::to_string(y) + " quarter " +
                             std::to_string(q) + " digit " + std::to_string(digit));
                EXPECT_GT(want.compared, 20);
                EXPECT_GE(want.matching * 10, want.compared * 9) << want.matching << "/" << want.compared;
                // The quarter tells its digit from every other digit that
                // looks different there.
                for (int other = 0; other <= 4; ++other) {
                    if (other == digit) continue;
                    const test::BlockMatch o = QuarterAgainstDigit(shot, pond, 1 + x, 1 + y, q, other);
                    const test::BlockMatch same =
                        test::CompareBlock(pond, pond, 16 * (q % 2), 32 * other + 16 * (q / 2), 16, 16 * (q % 2),
                                           32 * digit + 16 * (q / 2), 1, test::kGreen | test::kBlue, 6, 2);
                    if (same.matching * 10 >= same.compared * 9) continue;
                    EXPECT_LT(o.matching, want.matching) << "also digit " << other;
                }
            }
}

// The pictures: each is drawn where its effect left it, in its colour.
void ExpectPictures(const BaseImage& shot) {
    const struct {
        const char* what;
        int x, y;
        uint32_t rgb;
        bool shown;
    } probes[] = {
        // Red (200, 60, 40) with a colour change of red -100 %: no red.
        {"colour change", 30, 440, 0x003c28, true},
        // Blue at (100, 420) offset by (40, 10): at (140, 430)-(180, 470).
        {"offset", 170, 465, 0x28a0dc, true},
        {"offset, left behind", 110, 425, 0x28a0dc, false},
        // Yellow 20 x 20 at (240, 420) zoomed 200 % about its corner.
        {"zoom about a point", 275, 455, 0xe6e63c, true},
        // Grey after a flash that has run out.
        {"flash", 330, 430, 0x787878, true},
        // Green at (400, 420) after a shake of two swings that has ended.
        {"shake", 402, 422, 0x5ac85a, true},
        {"shake, at rest", 444, 425, 0x5ac85a, false},
        // Navy moved from x 480 to 560.
        {"move", 565, 425, 0x3c3cc8, true},
        {"move, left behind", 485, 425, 0x3c3cc8, false},
    };
    for (const auto& p : probes)
        EXPECT_EQ(test::PixelNear(shot, p.x, p.y, p.rgb, 4), p.shown)
            << p.what << " at " << p.x << "," << p.y << ": " << std::hex << GetBaseImagePixelPacked(&shot, p.x, p.y);
}

// The map: tileset 1 in place of tileset 0, a stone wall painted on (6, 1),
// the pond of autotile 2, the erased event gone from (8, 2), the tone's red
// taken away, all at twice the size.
void ExpectMap(const BaseImage& shot, const std::string& game) {
    BaseImage base0{}, base1{}, pond{};
    ASSERT_TRUE(test::LoadPng(game + "/Data/MapChip/Base0.png", base0));
    ASSERT_TRUE(test::LoadPng(game + "/Data/MapChip/Base1.png", base1));
    ASSERT_TRUE(test::LoadPng(game + "/Data/MapChip/Pond.png", pond));
    // Tile 8 is sheet tile 0; the stone wall, tile 11, sheet tile 3.
    ExpectCell(shot, base1, 0, 3, 7, 3, "tileset 1's floor");
    ExpectCell(shot, base1, 3, 0, 6, 1, "the painted stone wall");
    ExpectCell(shot, base1, 0, 3, 8, 2, "the erased event's cell");
    const test::BlockMatch old = CellAgainstTile(shot, base0, 0, 7, 3);
    EXPECT_LT(old.matching * 10, old.compared * 6) << "tileset 0's grass is still drawn";
    ExpectPond(shot, pond);

    // The tone: red 0 where the floor has red.
    int reddish = 0;
    for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 32; x += 3) {
            if ((GetBaseImagePixelPacked(&base1, x, y) >> 16 & 0xFF) > 40) ++reddish;
            EXPECT_LE(GetBaseImagePixelPacked(&shot, (7 * 32 + x) * kZoom + 1, (3 * 32 + y) * kZoom + 1) >> 16 & 0xFF,
                      3u)
                << "red at floor pixel " << x << "," << y;
        }
    EXPECT_GT(reddish, 20) << "the floor has red to take away";
    ReleaseBaseImageBody(&base0);
    ReleaseBaseImageBody(&base1);
    ReleaseBaseImageBody(&pond);
}

TEST_F(EveryCommandGame, RunsEveryCommandInThePlayer) {
    // Software rendering, sound on; no first-start notice.
    std::ofstream(game() + "/Game.ini") << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
    test::HttpServer http;
    test::HttpResponse hello;
    hello.body = "downloaded text";
    http.Serve("/hello.txt", hello);
    std::ofstream(game() + "/Url.txt") << http.Url("/hello.txt");

    test::Player player(game(), errFile());
    std::string window;
    ASSERT_TRUE(PollUntil(player, [&] { return !(window = player.WindowTitled("EVERY")).empty(); })) << Said();
    ASSERT_TRUE(test::FocusWindow(player, window)) << Said();

    // The events run on their own up to the screen's test.
    ASSERT_TRUE(PollUntil(player, [&] { return Exists("Shot.txt"); }, 1800)) << Said();
    BaseImage shot{};
    ASSERT_TRUE(test::PressUntil(player, "Print", [&] { return !test::FindScreenshot(game()).empty(); }))
        << Said();
    ASSERT_TRUE(test::LoadPng(test::FindScreenshot(game()), shot)) << Said();
    // The decision key closes the screenshot's notice and answers the key
    // wait; then the game writes its results, goes back to the title and
    // ends by itself.
    test::PressUntil(player, "Return", [&] { return Exists("Results.txt"); });
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.status(), 0) << Said();

    const std::map<std::string, std::string> results = ReadResults(test::ReadFile(game() + "/Results.txt"));
    for (const auto& e : kExpected) {
        const auto it = results.find(e.key);
        if (it == results.end()) {
            ADD_FAILURE() << "no result for " << e.key << "\n" << Said();
            continue;
        }
        EXPECT_EQ(it->second, e.values) << e.key;
    }
    // After the title restart: fresh variables (V[10] 0), no picture 10,
    // the start map, the first phase.
    EXPECT_EQ(test::ReadFile(game() + "/Restarted.txt"), "restart 0 -1 0 0\r\n");
    // The file the download wrote beside the game.
    EXPECT_EQ(test::ReadFile(game() + "/hello.txt"), "downloaded text");

    ASSERT_EQ(shot.Width, 640);
    ASSERT_EQ(shot.Height, 480);
    ExpectPictures(shot);
    ExpectMap(shot, game());
    ReleaseBaseImageBody(&shot);
}

}  // namespace
}  // namespace vorn
