// The game window closed as a window manager closes it (WM_DELETE_WINDOW,
// what its close button sends) while a box waits for the player, in the real
// player under the test X server: the box ends, the game ends through its
// normal shutdown with status 0, as a termination signal ends it, and
// nothing the game meets on its way out is shown or printed. System boxes
// wait here for a key as a player's do (VORN_MESSAGE_BOX empty).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::Player;
using test::PollUntil;

class WindowClose : public test::PlayerOnXvfb {
  protected:
    struct Case {
        const char* name;
        // The commands of the starting event, and the damage to the game.
        std::string commands;
        std::function<void(const std::string&)> damage;
        // Printed once the box waits; the caption of a system box ("" for
        // the game's own error box, which shows in the game window).
        const char* shown;
        const char* caption;
    };

    // Plays each case until its box waits, closes the game window, and
    // checks the end.
    void CloseWhileTheBoxWaits(const Case& c) {
        SCOPED_TRACE(c.name);
        const std::string g = dir.path() + "/closing";
        sfs::remove_all(g);
        sfs::copy(game(), g, sfs::copy_options::recursive);
        std::ofstream(g + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
        test::ReplaceCommonEventCommands(g, 0, "set V[9] = 1\n" + c.commands);
        c.damage(g);
        sfs::remove(errFile());
        Player player(g, errFile(), {.arguments = {}, .environment = {{"VORN_MESSAGE_BOX", ""}}});
        ASSERT_TRUE(PollUntil(player, [&] { return Err().find(c.shown) != std::string::npos; })) << Said();
        const std::string window = GameWindow(player, c.caption);
        ASSERT_FALSE(window.empty()) << "no game window beside the box\n" << Said();
        ASSERT_TRUE(player.Running()) << "the box waits for the player\n" << Err();
        const std::string before = Err();

        ASSERT_TRUE(server->RequestClose(std::stoul(window)));
        ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); }))
            << "the player runs on after its window was closed\n" << Said();
        EXPECT_EQ(player.Wait(), 0) << Err();
        const std::string err = Err();
        ASSERT_EQ(err.compare(0, before.size(), before), 0) << err;
        // Only the reports of the loads the game met on its way out: no
        // box's words, and no closing line of a game its data ended.
        std::istringstream after(err.substr(before.size()));
        for (std::string line; std::getline(after, line);)
            EXPECT_TRUE(line.starts_with("vorn: map ") || line.starts_with("vorn: picture ")) << line;
        EXPECT_EQ(test::ReadFile(g + "/Game.ini").rfind("Start=0\r\n", 0), 0u) << "the shutdown ran";
    }

    // The game's own window of the player, once a system box of `caption`
    // shows beside it (no box when the caption is empty); "" when none did
    // in time.
    static std::string GameWindow(Player& player, const std::string& caption) {
        if (caption.empty()) return player.WindowTitled("");
        std::string game;
        PollUntil(player, [&] {
            std::istringstream ids(
                test::Capture("xdotool search --onlyvisible --pid " + std::to_string(player.pid()) + " 2>/dev/null"));
            bool box = false;
            game.clear();
            for (std::string id; std::getline(ids, id);) {
                if (id.empty()) continue;
                if (test::Capture("xdotool getwindowname " + id + " 2>/dev/null") == caption + "\n")
                    box = true;
                else
                    game = id;
            }
            return box && !game.empty();
        });
        return game;
    }

    static void RemoveTheHouse(const std::string& g) { sfs::remove(g + "/Data/MapData/House.map"); }
};

constexpr char kIntoTheHouse[] = "move-to 1 10 11\n";

// A system box waits: a picture that cannot be read, after which the event
// walks into a map whose file is missing (whose box the close leaves
// unshown), and that missing map's own box.
TEST_F(WindowClose, ASystemBoxEndsAndTheGameWithStatusZero) {
    const Case cases[] = {
        {"a picture's box, then a missing map",
         std::string("picture show 1 \"Picture/Gone.png\" 0 0\n") + kIntoTheHouse, RemoveTheHouse,
         "Gone.png が見つかりません", "ファイル読み込みエラー"},
        {"the missing map's box", kIntoTheHouse, RemoveTheHouse, "House.map がありません", "読み込みエラー"},
    };
    for (const Case& c : cases) CloseWhileTheBoxWaits(c);
}

// The game's own error box waits in the game window: a refused save, after
// which the event walks into a missing map, and the tamper box of a map
// that fails its scrambling check, after which the game would end with
// status 1.
TEST_F(WindowClose, TheGamesErrorBoxEndsAndTheGameWithStatusZero) {
    const Case cases[] = {
        {"a refused save's box, then a missing map",
         std::string("text S[1] = \"..\\Outside\"\nraw 220 0 3000001\n") + kIntoTheHouse, RemoveTheHouse,
         "を保存できませんでした", ""},
        {"the tamper box", kIntoTheHouse,
         [](const std::string& g) { test::XorByteFromEnd(g + "/Data/MapData/House.map", 0, 0x5A); }, "改竄", ""},
    };
    for (const Case& c : cases) CloseWhileTheBoxWaits(c);
}

}  // namespace
}  // namespace vorn
