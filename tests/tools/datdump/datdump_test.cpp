/*
 * Checks datdump on Game.dat files generated by a fixture, first through direct calls to
 * FindFormat and DumpDataFile, then by running the built command. The direct tests change the
 * fixture's plain bytes at recorded offsets, build the file from them and search the printed text.
 * Status 0 stands for a file that reads well and 1 for a damaged or refused one. The command tests
 * add what a call cannot show: the exact message and the peak memory of the process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_dat_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/datdump/dump.h"

namespace vorn {
namespace {

using datdump::DumpDataFile;
using datdump::FindFormat;

// The format is dereferenced without a check, so this helper relies on "Game.dat" being a known
// name, which the first test asserts.
std::string Dump(std::vector<uint8_t> file, int* status) {
    std::ostringstream out;
    *status = DumpDataFile(std::move(file), "Game.dat", *FindFormat("Game.dat"), out);
    return out.str();
}

// Folder parts with either kind of slash and letter case do not matter, but the whole file name
// must match. A format name given as second argument decides alone: an unknown one gives null even
// beside a file name that would match.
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
    // The first 4 steps over the 32-bit count, the second picks setting byte 4, printed below as
    // "[ 4]".
    f.plain[f.settingCountAt + 4 + 4] = 0;  // frame rate 0: the game runs at 60
    int status = -1;
    std::string out = Dump(f.File(), &status);
    EXPECT_EQ(status, 0) << out;
    // The seeds can be followed from the header line: bytes 0, 8 and 6 of it are 56, 13 and 9A.
    // Likewise key[0] wraps round, 65536 mod 65536 = 0, and so shows header byte 0, which is 56.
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

    // A fresh fixture drops the huge string count, leaving the end byte as the one thing wrong.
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

// A data file larger than the player reads whole is refused before it is
// read, whatever its kind and size (sparse files, 5 GB past what 32 bits
// hold), and named for the cap; the tool holds no more than it does for a
// small file. One at the cap is read.
TEST(Datdump, AFileOverTheCapIsRefusedUnreadAndNamed) {
    test::TempDir dir;
    const std::vector<uint8_t> game = test::BuildGameDatFixture().File();
    // Error output is merged into the captured text, so the refusal can be compared whichever
    // stream carries it.
    const auto run = [&](const std::string& path) {
        return test::RunCommand(std::string(VORN_DATDUMP_PATH) + " '" + path + "' 2>&1");
    };
    const test::CommandResult small = run(dir.Write("small/Game.dat", std::string(game.begin(), game.end())));
    ASSERT_EQ(small.status, 0) << small.out;
    // 3,000,000,000 is past a signed 32-bit size but fits an unsigned one, and 268,435,457 is one
    // byte over 256 x 1024 x 1024.
    const struct {
        const char* name;
        uint64_t size;
    } files[] = {
        {"Big.map", 5'000'000'000},
        {"DataBase.dat", 3'000'000'000},
        {"CommonEvent.dat", 268'435'457},
        {"Game.dat", 268'435'457},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.WriteSized(f.name, std::string(game.begin(), game.end()), f.size);
        const test::CommandResult big = run(path);
        EXPECT_EQ(big.status, 1);
        EXPECT_EQ(big.out, "datdump: " + path + ": a file of " + std::to_string(f.size) +
                               " bytes, larger than the 256 MB the player reads whole\n");
        // The allowance is 64 MB in kilobytes, a quarter of the cap, so reading even the smallest
        // of these files whole would exceed it.
        EXPECT_LT(big.peakKilobytes, small.peakKilobytes + (64 << 10));
    }
    // Exactly 256 MB, so the cap itself is allowed. The file has no written content, hence the
    // check is that the dump reached the header, not that it succeeded.
    const test::CommandResult at = run(dir.WriteSized("at/Game.dat", "", 268'435'456));
    EXPECT_EQ(at.out.find("larger than"), std::string::npos) << at.out;
    EXPECT_NE(at.out.find("header:"), std::string::npos) << at.out;
}

}  // namespace
}  // namespace vorn
