// One copy of the player per display, whatever DISPLAY calls the display:
// a copy under another name of the display of one that plays is refused
// as a second copy is, and of two copies that start at the same moment one
// plays and the other is refused so.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/app/player_process.h"

namespace vorn {
namespace {

// A refused copy says so in the game's words, in its start failure box
// (echoed as it shows) and in the player's.
constexpr const char* kRefusal[] = {
    "二重起動されています、ソフトを終了します",
    "起動に失敗しました\nこのディスプレイでは、もう一つのプレイヤーがすでに動いています\n",
    "vorn-player: the game could not start: another copy of the player is already running on this "
    "display\n",
};

class OneCopy : public test::PlayerOnXvfb {
  protected:
    // A server that listens on TCP too, as "localhost:N" reaches it.
    static void SetUpTestSuite() {
        server = std::make_unique<test::XvfbServer>(std::vector<std::string>{"-listen", "tcp"});
    }

    std::string ErrOf(const std::string& name) const { return dir.path() + "/" + name + ".txt"; }

    // Whether it plays (shows its window: a refused copy's box confirms
    // itself unseen) before it ends.
    static bool Plays(test::Player& player) {
        return test::PollUntil(player, [&] { return !player.WindowTitled("").empty(); });
    }

    // Ended with status 1, saying why; one that plays instead is ended.
    static void ExpectRefused(test::Player& player, const std::string& errFile) {
        if (Plays(player)) {
            ADD_FAILURE() << "plays beside the first copy";
            kill(player.pid(), SIGTERM);
        } else if (player.Running()) {
            ADD_FAILURE() << "neither plays nor ends after a minute";
        }
        EXPECT_EQ(player.Wait(), 1);
        const std::string said = test::ReadFile(errFile);
        for (const char* line : kRefusal)
            EXPECT_NE(said.find(line), std::string::npos) << line << " in:\n" << said;
    }

    static void End(test::Player& player) {
        EXPECT_TRUE(player.Running());
        kill(player.pid(), SIGTERM);
        EXPECT_EQ(player.Wait(), 0);
    }
};

// The screen number, the Unix socket named or not and the server reached
// over TCP from this machine all name the display the first copy is on.
TEST_F(OneCopy, ACopyUnderAnotherNameOfTheDisplayIsRefused) {
    const std::string number = server->display().substr(1);
    test::Player first(game(), errFile(),
                       {.arguments = {}, .environment = {{"DISPLAY", ":" + number}}});
    ASSERT_TRUE(Plays(first)) << Said();
    for (const std::string& display : {":" + number + ".0", "unix:" + number,
                                       "unix:" + number + ".0", "localhost:" + number + ".0"}) {
        SCOPED_TRACE(display);
        test::Player copy(game(), ErrOf("copy"),
                          {.arguments = {}, .environment = {{"DISPLAY", display}}});
        ExpectRefused(copy, ErrOf("copy"));
    }
    End(first);
}

// Both copies are held once they found no other copy and before either
// made its window, the worst moment two copies started together can meet
// at, then let go together (in either order).
TEST_F(OneCopy, OfTwoCopiesStartedTogetherOnePlaysAndTheOtherIsRefused) {
    for (const bool secondGoesFirst : {false, true}) {
        SCOPED_TRACE(secondGoesFirst ? "the second let go first" : "the first let go first");
        std::vector<std::unique_ptr<test::Player>> copies;
        for (const char* name : {"first", "second"})
            copies.push_back(std::make_unique<test::Player>(
                game(), ErrOf(name),
                test::Player::Options{
                    .arguments = {"Test_Of_Main"}, .environment = {}, .traced = true}));
        for (auto& copy : copies)
            ASSERT_TRUE(copy->HoldAtWrite("二重起動はされていませんでした"))
                << "a copy did not come to log that it met no other within a minute (status "
                << copy->status() << "; 126: it could not be traced)\n"
                << test::ReadFile(ErrOf("first")) << test::ReadFile(ErrOf("second"));
        copies[secondGoesFirst ? 1 : 0]->Release();
        copies[secondGoesFirst ? 0 : 1]->Release();
        int refused = -1;
        test::PollUntil(*copies[0], [&] {
            for (int i : {0, 1})
                if (!copies[i]->Running()) refused = i;
            return refused >= 0;
        });
        ASSERT_GE(refused, 0) << "neither copy was refused within a minute";
        ExpectRefused(*copies[refused], ErrOf(refused ? "second" : "first"));
        test::Player& plays = *copies[1 - refused];
        EXPECT_TRUE(Plays(plays)) << test::ReadFile(ErrOf(refused ? "first" : "second"));
        End(plays);
    }
}

}  // namespace
}  // namespace vorn
