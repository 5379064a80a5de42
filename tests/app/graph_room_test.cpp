// The real player on the demo with pictures and a tileset cut into more
// cells than the graph table holds (32768 graphs): cells are cut only while
// the table has room for them, each picture or sheet cut short is named on
// standard error, and the game plays on; a game that still fills the table
// (new pictures, one after another) ends with status 1, and says so.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/png_writer.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class GraphRoom : public test::PlayerOnXvfb {
  protected:
    void SetUp() override {
        PlayerOnXvfb::SetUp();
        // Started once before: no first-start notice.
        std::ofstream(game() + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
    }
    void Write(const std::string& file, int width, int height) {
        std::ofstream(game() + "/Data/" + file, std::ios::binary | std::ios::trunc)
            << test::BuildBlankPng(uint32_t(width), uint32_t(height), 8, 2);
    }
    // The lines of standard error that match `pattern`, each with the
    // numbers it caught.
    std::vector<std::smatch> Lines(const std::string& err, const std::string& pattern) const {
        std::vector<std::smatch> found;
        const std::regex line("^" + pattern + "$", std::regex::multiline);
        for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator(); ++it)
            found.push_back(*it);
        return found;
    }
    std::string Quoted(const std::string& file) const {
        return "vorn: picture \"" + std::regex_replace(game(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
               "/Data/" + file + "\": ";
    }
};

// The starting event shows a picture of 128 x 128 cells (16384, each made)
// before the map's first frame. The tileset's water, an autotile cut into
// quarters of 16 pixels, is 2048 x 2048 (128 x 128 cells): the frame cuts
// the rows the table has room for. A second picture of 100 x 100 cells then
// shows as one cell, and the event ends the game: status 0.
TEST_F(GraphRoom, CellsPastTheTablesRoomAreNamedAndPlayGoesOn) {
    Write("MapChip/Water.png", 2048, 2048);
    Write("Picture/Big.png", 1600, 1200);
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "picture show 1 \"Picture/Big.png\" 0 0 cells 128 128\n"
                                     "wait 5\n"
                                     "picture show 2 \"Picture/Big.png\" 0 0 cells 100 100\n"
                                     "wait 5\n"
                                     "raw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    const std::string err = Err();
    const auto water = Lines(err, Quoted("MapChip/Water.png") +
                                      R"(128 x 128 cells, more than the (\d+) the graph table has room for; )"
                                      R"(its first (\d+) rows are cut, the others draw nothing)");
    ASSERT_EQ(water.size(), 1u) << err;
    // What the first picture left, less the few hundred graphs of the start.
    const int room = std::stoi(water[0][1]);
    EXPECT_LT(room, 32768 - 1024 - 16385) << err;
    EXPECT_GT(room, 32768 - 1024 - 16385 - 1000) << err;
    EXPECT_EQ(std::stoi(water[0][2]), room / 128) << err;
    const auto picture = Lines(err, Quoted("Picture/Big.png") +
                                        R"(100 x 100 cells, more than the (\d+) the graph table has room for; )"
                                        R"(shown as one cell)");
    ASSERT_EQ(picture.size(), 1u) << err;
    EXPECT_LT(std::stoi(picture[0][1]), 128) << err;
    EXPECT_EQ(test::CountOf(err, "\n"), 2u) << "no other line:\n" << err;
}

// Each new division of a picture is an entry of its own: once the cells have
// taken the room, each takes two graphs (the whole picture and one cell), and
// the 1024 kept free run out. The table's end names itself, with status 1.
TEST_F(GraphRoom, AFullTableEndsTheGameWithStatusOneAndSaysSo) {
    Write("Picture/Strip.png", 2048, 1);
    // Picture V[1] of V[1] x 1 cells, for V[1] = 1 to 2000.
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "loop 2000\n"
                                     "  set V[1] += 1\n"
                                     "  raw 150 0 2000001 0 2000001 1 1 255 0 0 100 0 0 6579300 0 \"Picture/Strip.png\"\n"
                                     "raw 175\n");
    Player player(game(), errFile());
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 1) << Err();
    const std::string err = Err();
    const std::string end =
        "vorn: the game ended: the graph table is full (32768 graphs: pictures and their cells, tiles, characters, "
        "windows)\n";
    ASSERT_GE(err.size(), end.size()) << err;
    EXPECT_EQ(err.substr(err.size() - end.size()), end) << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
    // Before it, each picture shown as one cell was named.
    const auto cut = Lines(err, Quoted("Picture/Strip.png") +
                                    R"((\d+) x 1 cells, more than the (\d+) the graph table has room for; )"
                                    R"(shown as one cell)");
    EXPECT_GT(cut.size(), 400u) << err.substr(0, 2000);
}

}  // namespace
}  // namespace vorn
