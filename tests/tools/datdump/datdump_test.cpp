#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/game_dat_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/datdump/dump.h"

namespace vorn {
namespace {

using datdump::DumpDataFile;
using datdump::FindFormat;

std::string Dump(std::vector<uint8_t> file, int* status) {
    std::ostringstream out;
    *status = DumpDataFile(std::move(file), "Game.dat", *FindFormat("Game.dat"), out);
    return out.str();
}

TEST(Datdump, FindsFormatsByFileNameOrName) {
    ASSERT_NE(FindFormat("Game.dat"), nullptr);
    EXPECT_STREQ(FindFormat("/games/demo/GAME.DAT")->name, "game");
    EXPECT_STREQ(FindFormat("C:\\demo\\game.dat")->name, "game");
    EXPECT_STREQ(FindFormat("anything.bin", "game")->name, "game");
    EXPECT_EQ(FindFormat("Game.dat.bak"), nullptr);
    EXPECT_EQ(FindFormat("Game.dat", "no such format"), nullptr);
}

TEST(Datdump, PrintsAGeneratedGameDat) {
    test::GameDatFixture f = test::BuildGameDatFixture();
    f.plain[f.settingCountAt + 4 + 4] = 0;  // frame rate 0: the game runs at 60
    int status = -1;
    std::string out = Dump(f.File(), &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* expected : {
             "header: 56 00 00 00 00 00 9A 00 13 00",
             "seeds at 0, 8, 6: 56 13 9A",
             "setting bytes: 20",
             "[ 0]   16  tile size",
             "[ 4]    0  frame rate (the game uses 60)",
             "[19]  119",
             "[ 0] \"テストの冒険\"  title",
             "[ 1] \"0001-0002\"",
             "16-bit values: 2\n  [0] -5\n  [1] 300",
             "key[0] = byte at (65535 + 1) mod 65536 = 0: 56",
             "archive key: \"Vorn!\"",
             "end byte: C2 (ok)",
             "(not compared for this format)",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << "missing: " << expected << "\n" << out;
}

TEST(Datdump, ReportsDamage) {
    test::GameDatFixture f = test::BuildGameDatFixture();
    int status = -1;
    std::string out = Dump(f.Patch(f.stringCountAt, 0x7FFFFFFF).File(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("damaged:"), std::string::npos) << out;

    f = test::BuildGameDatFixture();
    f.plain[f.endByteAt] = 0x00;
    out = Dump(f.File(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("end byte: 00 (expected C2"), std::string::npos) << out;

    out = Dump({1, 2, 3}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("damaged: shorter than its 10-byte header"), std::string::npos) << out;
}

TEST(Datdump, CommandPrintsAFile) {
    test::TempDir dir;
    std::vector<uint8_t> bytes = test::BuildGameDatFixture().File();
    std::string path = dir.Write("Game.dat", std::string(bytes.begin(), bytes.end()));
    const test::CommandResult run = test::RunCommand(std::string(VORN_DATDUMP_PATH) + " '" + path + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("archive key: \"Vorn!\""), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vorn
