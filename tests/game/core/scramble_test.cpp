/*
 * Tests the XOR scrambling of a byte span and the one-byte checksum that can go with it. Up to
 * three seeds each start a pass over the span, and the result is held against hand-worked values,
 * a reference implementation and a second call that undoes the first. The checksum covers the
 * plain bytes, so storing sums before scrambling and verifying sums after unscrambling. A failed
 * check ends the process, which is why those cases run as death tests in a child.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "game/core/crt_random.h"
#include "game/core/error_box.h"
#include "game/core/program_end.h"
#include "game/core/scramble.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

// The standard fixes the mt19937 sequence, so a seed gives the same bytes on every platform. The
// cast keeps the low eight bits of each draw.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 engine(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(engine());
    return bytes;
}

TEST(ScrambleFileData, FirstPassXorsTheRuntimeSequence) {
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962,
    // 24464; each XOR value is the draw >> 12.
    std::vector<uint8_t> bytes(12, 0);
    const uint8_t seed[] = {1};
    // The zero bytes turn the output into the XOR values themselves. The end is exclusive, so
    // bytes 0 and 11 lie outside the span, while byte 1 is inside and stays 0 because 41 >> 12 is
    // 0.
    ScrambleFileData("x", bytes, 1, 11, seed, kScrambleNoCheck, nullptr);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 4, 1, 6, 4, 3, 2, 7, 6, 5, 0}));
}

TEST(ScrambleFileData, MatchesTheReferenceForEverySeedCountAndSpan) {
    struct Case {
        std::vector<uint8_t> seeds;
        size_t start, end;
    };
    const Case cases[] = {
        {{}, 0, 100},
        {{0x11}, 3, 100},
        {{0x11, 0xFE}, 7, 99},  // passes 1 and 2 only
        {{0x11, 0xFE, 0x80}, 10, 1000},
        {{0, 0, 5}, 0, 257},    // not all zero: all three passes run
        {{0xFF, 0xFF, 0xFF}, 1, 2},
        {{1, 2, 3}, 50, 50},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mine = RandomBytes(1000, 4);
        // Both sides must start from the same bytes, and whole buffers are compared, so a write
        // outside the span also fails. The span 50..50 covers the empty case.
        std::vector<uint8_t> reference = mine;
        ScrambleFileData("x", mine, c.start, c.end, c.seeds, kScrambleNoCheck, nullptr);
        test::ReferenceScramble(reference, c.start, c.end, c.seeds);
        EXPECT_EQ(mine, reference) << "span " << c.start << ".." << c.end << ", " << c.seeds.size() << " seeds";
    }
}

TEST(ScrambleFileData, TwiceWithTheSameSeedsRestoresTheBytes) {
    const std::vector<uint8_t> plain = RandomBytes(4096, 9);
    std::vector<uint8_t> bytes = plain;
    const uint8_t seeds[] = {0x3A, 0x00, 0xC7};
    ScrambleFileData("x", bytes, 10, bytes.size(), seeds, kScrambleNoCheck, nullptr);
    // Without this check a function that did nothing would pass the round trip.
    EXPECT_NE(bytes, plain);
    ScrambleFileData("x", bytes, 10, bytes.size(), seeds, kScrambleNoCheck, nullptr);
    EXPECT_EQ(bytes, plain);
}

TEST(ScrambleFileData, AllZeroSeedsDoNothingAtAll) {
    test::ReportRecorder reports;
    std::vector<uint8_t> bytes = RandomBytes(64, 1);
    const std::vector<uint8_t> before = bytes;
    const uint8_t seeds[] = {0, 0, 0};
    uint8_t check = 0x55;  // wrong, but never compared
    ScrambleFileData("x", bytes, 0, bytes.size(), seeds, kScrambleVerify, &check);
    ScrambleFileData("x", bytes, 0, bytes.size(), seeds, kScrambleStoreSum, &check);
    EXPECT_EQ(bytes, before);
    EXPECT_EQ(check, 0x55);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST(ScrambleFileData, StoresTheSumOfThePlainBytesThenVerifiesIt) {
    test::ReportRecorder reports;
    std::vector<uint8_t> bytes = RandomBytes(300, 2);
    // Only the span counts, so the first 20 bytes are left out. The check is one byte wide, hence
    // the sum modulo 256.
    unsigned sum = 0;
    for (size_t i = 20; i < 300; ++i) sum += bytes[i];
    const uint8_t seeds[] = {9, 8, 7};
    uint8_t check = 0;
    ScrambleFileData("x", bytes, 20, 300, seeds, kScrambleStoreSum, &check);
    EXPECT_EQ(check, sum % 256);
    ScrambleFileData("x", bytes, 20, 300, seeds, kScrambleVerify, &check);  // unscrambles and passes
    EXPECT_TRUE(reports.errorBoxes().empty());
    // With no seeds the check alone runs, over the plain bytes.
    ScrambleFileData("x", bytes, 20, 300, {}, 1, &check);
    // An empty span sums to 0.
    uint8_t zero = 0;
    ScrambleFileData("x", bytes, 5, 5, seeds, kScrambleVerify, &zero);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// The generator is shared, so the state left behind is part of the result. The third pass seeds it
// with 6 and draws once for every fifth byte: 23 bytes take 5 draws, 40 take 8 and 83 take 17.
// Code working in blocks of eight must not draw further than that.
TEST(ScrambleFileData, LeavesTheSharedGeneratorAfterTheLastPass) {
    // Spans whose last pass takes fewer than, exactly and more than a whole
    // number of eight-step blocks.
    for (size_t size : {23u, 40u, 83u, 1000u}) {
        std::vector<uint8_t> bytes(size);
        const uint8_t seeds[] = {4, 5, 6};
        ScrambleFileData("x", bytes, 0, bytes.size(), seeds, kScrambleNoCheck, nullptr);
        test::ReferenceCrtRandom third(6);
        for (size_t p = 0; p < bytes.size(); p += 5) third.Next();
        EXPECT_EQ(CrtRand(), third.Next()) << size;
    }
}

TEST(ScrambleFileData, SpanOutsideTheBufferIsCut) {
    std::vector<uint8_t> bytes(8, 0);
    const uint8_t seeds[] = {1};
    // The end is cut from 1000 to 8, leaving bytes 6 and 7. The first two draws for seed 1 give 0
    // and 4, so only byte 7 changes.
    ScrambleFileData("x", bytes, 6, 1000, seeds, kScrambleNoCheck, nullptr);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 4}));
    ScrambleFileData("x", bytes, 50, 40, seeds, kScrambleNoCheck, nullptr);  // nothing left
    EXPECT_EQ(bytes[7], 4);
}

// Runs in the death-test child. Both hooks print markers and return, so exit code 1 has to come
// from the failing call itself; if that call came back, RETURNED and exit code 0 would fail the
// test. No seeds are passed, so the bytes are summed as they stand.
void PrintErrorBoxAndFailCheck(const std::string& cp932Name = text::Sjis("データ.dat")) {
    SetErrorBoxSink([](const std::string& a, const std::string& b, const std::string& c) {
        std::fprintf(stderr, "BOX[%s|%s|%s]\n", text::Cp932ToUtf8(a).c_str(), b.c_str(), c.c_str());
    });
    SetFatalEndHandler([](int code, const std::string& why) { std::fprintf(stderr, "END[%d %s]\n", code, why.c_str()); });
    std::vector<uint8_t> bytes = {1, 2, 3, 4};
    uint8_t check = 11;  // the sum is 10
    ScrambleFileData(cp932Name, bytes, 0, 4, {}, kScrambleVerify, &check);
    std::fprintf(stderr, "RETURNED\n");
    std::exit(0);
}

TEST(ScrambleFileDataDeathTest, FailedCheckShowsTheBoxThenEndsWithCodeOne) {
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PrintErrorBoxAndFailCheck(), testing::ExitedWithCode(1),
                "BOX\\[ファイル データ.dat が改竄されたか、破損している可能性があります。\n"
                "ロードを中止します。\\|\\|\\]\n"
                "END\\[1 the game ended: the data file \"データ.dat\" fails its scrambling check \\(changed or damaged\\)\\]");
}

// The closing line goes to standard error: the name from the game's data
// steers no terminal.
TEST(ScrambleFileDataDeathTest, TheClosingLineShowsControlBytesAsQuestionMarks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PrintErrorBoxAndFailCheck("Map\x1B[31m\x07.dat"), testing::ExitedWithCode(1),
                "END\\[1 the game ended: the data file \"Map\\?\\[31m\\?\\.dat\" fails");
}

// And it names the file as the player's other lines do, as the disk has it:
// a lead byte alone as '?', a folder that Shift-JIS cannot spell with its
// own letters, folders apart by '/'.
TEST(ScrambleFileDataDeathTest, TheClosingLineNamesTheFileAsTheDiskDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 0x81 opens a double-byte character, but '.' cannot be its second byte, so it stands alone.
    // In the other name |C3|A9 spells the two UTF-8 bytes of é, and the backslash comes out as
    // '/'.
    const struct {
        std::string cp932, pattern;
    } cases[] = {
        {"Map\x81.dat", "Map\\?\\.dat"},
        {"jeu-|C3|A9\\Map.dat", "jeu-é/Map\\.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(PrintErrorBoxAndFailCheck(c.cp932), testing::ExitedWithCode(1),
                    "END\\[1 the game ended: the data file \"" + c.pattern + "\" fails");
}

}  // namespace
}  // namespace vorn
