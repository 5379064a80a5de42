// The real player expands the escapes of a text whole: 5000 in one string,
// and those after a value of 16 MB read from a file; a database cell that
// names itself is left as text where it comes back, said once a run on
// standard error and in the test play's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/log_lines.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

class TextEscapesOnXvfb : public test::PlayerOnXvfb {};

std::string Times(const std::string& piece, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
}

TEST_F(TextEscapesOnXvfb, ATextExpandsWholeAndARingIsLeftAsTextAndSaidOnce) {
    constexpr size_t kBig = size_t{2} << 20;
    // Started before: no first-start notice.
    std::ofstream(game() + "/Game.ini", std::ios::binary) << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\n";
    std::ofstream(game() + "/Data/Big.txt", std::ios::binary) << std::string(kBig, 'b');
    // The file name of a map the test never enters.
    test::SetSystemDatabaseString(game(), 0, 2, 0, R"(\sdb[0:2:0])");
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "set V[1] = 7\n"
                                     "text S[1] = \"" + Times(R"(\v[1],)", 5000) + "\"\n"
                                     "text write S[1] to \"Values.txt\"\n"
                                     "text S[5] = file \"Data\\Big.txt\"\n"
                                     "text S[9] = \"nine\"\n"
                                     "text S[2] = \"\\s[5]|\\s[9]\"\n"
                                     "text write S[2] to \"Joined.txt\"\n"
                                     "loop 2\n"
                                     "  text S[3] = \"<\\sdb[0:2:0]>\"\n"
                                     "text write S[3] to \"Ring.txt\"\n"
                                     "raw 175\n");
    Player player(game(), errFile(), {.arguments = {"Test_Of_Main"}, .environment = {}});
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Err();
    const std::string values = test::ReadFile(game() + "/Values.txt");
    EXPECT_TRUE(values == Times("7,", 5000)) << values.size() << " bytes: " << values.substr(values.size() - 40);
    const std::string joined = test::ReadFile(game() + "/Joined.txt");
    EXPECT_EQ(joined.size(), kBig + 5);
    EXPECT_TRUE(joined.ends_with("b|nine"));
    EXPECT_EQ(test::ReadFile(game() + "/Ring.txt"), R"(<\sdb[0:2:0]>)");
    const std::string said =
        R"(escape "\sdb[0:2:0]" brings itself back through its value: where it comes back it is left as text)";
    EXPECT_EQ(test::CountOf(Err(), "vorn: " + said + "\n"), 1u) << Err();
    EXPECT_TRUE(test::StandsOnceAsALogLine(test::ReadFile(game() + "/Log.txt"), said));
}

}  // namespace
}  // namespace vorn
