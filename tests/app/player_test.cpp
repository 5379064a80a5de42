#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

struct PlayerRun {
    int status = -1;
    std::string output;
};

PlayerRun RunPlayer(const std::string& folder) {
    PlayerRun r;
    std::string command = std::string("'") + VORN_PLAYER + "' '" + folder + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

TEST(Player, ReadsTheDemoGameThenSaysItCannotPlayYet) {
    for (bool pack : {false, true}) {
        test::TempDir dir;
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path(), {.pack = pack}, &error)) << error;
        PlayerRun r = RunPlayer(dir.path());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(": 3 maps with "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("every file of the game was read"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("cannot play games yet"), std::string::npos) << r.output;
    }
}

TEST(Player, NamesWhatIsMissing) {
    test::TempDir dir;
    PlayerRun r = RunPlayer(dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("could not be read: \"Game.dat\""), std::string::npos) << r.output;
    r = RunPlayer(dir.path() + "/nowhere");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no game folder"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vorn
