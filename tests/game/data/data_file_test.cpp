/*
 * Builds small images in memory for each scrambled format, reads them back through DataFileCursor
 * and checks the writer, FinishScrambledImage, against the tests' own finisher. PlainImage lays
 * out the fields, a finisher adds seeds and check byte and scrambles the rest, and ExpectRecords
 * reads the fields in the same order. The check covers the bytes up to the cursor's position, so
 * the reads or a Seek must come before CheckMatches or VerifyCheck. CheckMatches returns the
 * result, while VerifyCheck shows an error box and ends the program on a mismatch, so that case
 * runs in a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/data/data_file.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::ByteWriter;
using test::FixtureHeader;

// Each scrambled format's production layout next to the fixture table.
struct Format {
    const char* name;
    const ScrambledLayout& layout;
    const FixtureHeader& fixture;
};
// The loops below run over this table, so a format added here is covered by them. Layout and
// fixture state the same offsets separately, and a wrong one in either shows up as a mismatch.
const Format kFormats[] = {
    {"Game.dat", kGameDatLayout, test::kGameDatHeader},
    {"database", kDatabaseLayout, test::kDatabaseHeader},
    {"common events", kCommonEventLayout, test::kCommonEventHeader},
    {"tileset", kTileSetLayout, test::kTileSetHeader},
    {"map", kMapLayout, test::kMapHeader},
    {"save", kSaveLayout, test::kSaveHeader},
};

// A header, three records and a trailing byte outside the checked span.
std::vector<uint8_t> PlainImage(const FixtureHeader& header) {
    ByteWriter b;
    // The header stays zero until a finisher fills it. Left that way its seeds are zero too, which
    // makes the image a plain file.
    b.Zeros(header.length).I32(123456).Str32("\x83\x65\x83\x58\x83\x67").I16(-7).U8(0x66);
    return b.bytes();
}

void ExpectRecords(DataFileCursor& cursor) {
    int32_t number;
    std::string text;
    int16_t small;
    uint8_t marker;
    // The reads stop at the first failure, and the ASSERT then leaves this helper before an unset
    // variable is compared. The caller goes on regardless.
    ASSERT_TRUE(cursor.ReadInt32(number) && cursor.ReadString32(text) && cursor.ReadInt16(small) &&
                cursor.ReadUint8(marker));
    EXPECT_EQ(number, 123456);
    EXPECT_EQ(text, "\x83\x65\x83\x58\x83\x67");
    EXPECT_EQ(small, -7);
    EXPECT_EQ(marker, 0x66);
}

TEST(DataFileCursor, ReadsFixturesOfEveryFormat) {
    test::ReportRecorder reports;
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> plain = PlainImage(f.fixture);
        std::vector<uint8_t> file = test::FinishScrambled(plain, f.fixture, {0x21, 0x9C, 0x05});
        // Shows that the bytes really were changed; without that, reading them back would prove
        // nothing about unscrambling.
        EXPECT_NE(std::vector<uint8_t>(file.begin() + 10, file.end()),
                  std::vector<uint8_t>(plain.begin() + 10, plain.end()));
        DataFileCursor cursor(file, f.layout, "file");
        EXPECT_TRUE(cursor.scrambled());
        EXPECT_EQ(cursor.seeds(), (std::array<uint8_t, 3>{0x21, 0x9C, 0x05}));
        EXPECT_EQ(cursor.position(), f.layout.headerLength);
        ExpectRecords(cursor);
        EXPECT_TRUE(cursor.CheckMatches());
        cursor.VerifyCheck();
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST(DataFileCursor, CheckCoversOnlyTheReadSpan) {
    for (const Format& f : kFormats) {
        if (!f.layout.verified) continue;
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> plain = PlainImage(f.fixture);
        plain.push_back(0x99);  // after the last field
        // The last argument ends the checked span before the added 0x99, where the cursor stands
        // after the four fields.
        std::vector<uint8_t> file = test::FinishScrambled(plain, f.fixture, {1, 2, 3}, plain.size() - 1);
        file.back() ^= 0x40;  // changing it breaks nothing
        file[f.layout.checkOffsets[1]] = 0xAB;  // nor do the second and third check bytes
        file[f.layout.checkOffsets[2]] = 0xCD;
        DataFileCursor cursor(file, f.layout, "file");
        ExpectRecords(cursor);
        EXPECT_TRUE(cursor.CheckMatches());

        // Changes made to the file after writing: one that keeps the sum of
        // the plain span goes unnoticed, one that changes it does not.
        auto withPlainBytes = [&](int deltaA, int deltaB) {
            std::vector<uint8_t> tampered = file;
            size_t a = f.layout.headerLength + 1, b = f.layout.headerLength + 6;
            tampered[a] = static_cast<uint8_t>((plain[a] + deltaA) ^ plain[a] ^ file[a]);
            tampered[b] = static_cast<uint8_t>((plain[b] + deltaB) ^ plain[b] ^ file[b]);
            DataFileCursor c(tampered, f.layout, "file");
            // Seek moves to the end of the checked span without reading the fields, which may no
            // longer be readable after the change.
            EXPECT_TRUE(c.Seek(plain.size() - 1));
            return c.CheckMatches();
        };
        EXPECT_TRUE(withPlainBytes(+1, -1));
        EXPECT_FALSE(withPlainBytes(+1, 0));
    }
}

TEST(DataFileCursor, AllZeroSeedsMeanAPlainUncheckedFile) {
    test::ReportRecorder reports;
    std::vector<uint8_t> plain = PlainImage(test::kMapHeader);
    plain[2] = 0xEE;  // a check byte that would be wrong
    DataFileCursor cursor(plain, kMapLayout, "map");
    EXPECT_FALSE(cursor.scrambled());
    ExpectRecords(cursor);
    EXPECT_TRUE(cursor.CheckMatches());
    cursor.VerifyCheck();
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST(DataFileCursor, FileShorterThanItsHeaderFailsAtTheFirstRead) {
    // The constructor does not throw on a short file: it sets the failed state, and reads return
    // false from then on.
    DataFileCursor cursor(std::vector<uint8_t>(19, 1), kSaveLayout, "save");
    EXPECT_TRUE(cursor.failed());
    int32_t v;
    EXPECT_FALSE(cursor.ReadInt32(v));
    DataFileCursor empty({}, kGameDatLayout, "Game.dat");
    EXPECT_TRUE(empty.failed());
}

// Runs in the death test's child process. The box goes to stderr, where EXPECT_EXIT looks for it,
// and exit code 0 means that VerifyCheck returned.
void ReadTamperedMapAndVerify() {
    SetErrorBoxSink([](const std::string& a, const std::string&, const std::string&) {
        std::fprintf(stderr, "BOX[%s]\n", text::Cp932ToUtf8(a).c_str());
    });
    std::vector<uint8_t> file = test::FinishScrambled(PlainImage(test::kMapHeader), test::kMapHeader, {7, 7, 7});
    file[2] ^= 1;
    DataFileCursor cursor(file, kMapLayout, text::Sjis("Data\\マップ.mps"));
    int32_t v;
    cursor.ReadInt32(v);
    cursor.VerifyCheck();
    std::exit(0);
}

TEST(DataFileCursorDeathTest, TamperedFileEndsTheProgramAfterTheBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dot after "Data" stands for the backslash of the path.
    EXPECT_EXIT(ReadTamperedMapAndVerify(), testing::ExitedWithCode(1),
                "BOX\\[ファイル Data.マップ.mps が改竄されたか");
}

TEST(FinishScrambledImage, WritesWhatTheFixtureFinisherWrites) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> plain = PlainImage(f.fixture);
        FixedSeedSource seeds({{0x10, 0x20, 0x30}}, 0xA5);
        std::vector<uint8_t> mine = plain;
        FinishScrambledImage(mine, f.layout, "file", seeds);
        std::vector<uint8_t> fixture = test::FinishScrambled(plain, f.fixture, {0x10, 0x20, 0x30});
        ASSERT_EQ(mine.size(), fixture.size());
        size_t header = f.fixture.length;
        // The body must match byte for byte. In the header just the seeds and the check byte are
        // compared, since the writer puts filler in the rest.
        EXPECT_EQ(std::vector<uint8_t>(mine.begin() + header, mine.end()),
                  std::vector<uint8_t>(fixture.begin() + header, fixture.end()));
        for (size_t offset : f.fixture.seedOffsets) EXPECT_EQ(mine[offset], fixture[offset]);
        if (f.fixture.checkOffset) {
            EXPECT_EQ(mine[*f.fixture.checkOffset], fixture[*f.fixture.checkOffset]);
        }
        // The other check bytes are 0, the rest of the header is filler.
        EXPECT_EQ(mine[f.layout.checkOffsets[1]], 0);
        EXPECT_EQ(mine[f.layout.checkOffsets[2]], 0);
        int filler = 0;
        for (size_t i = 0; i < header; ++i) filler += mine[i] == 0xA5;
        // Three seeds and three check bytes are not filler, so a 10-byte header has 4 filler
        // bytes. The count relies on the computed check byte not being 0xA5 itself; a change to
        // PlainImage or the seeds could make it so.
        EXPECT_EQ(filler, static_cast<int>(header) - 6);

        DataFileCursor cursor(mine, f.layout, "file");
        ExpectRecords(cursor);
        EXPECT_TRUE(cursor.CheckMatches());
    }
}

TEST(FinishScrambledImage, ClockSeedsGiveAReadableFile) {
    std::vector<uint8_t> image = PlainImage(test::kSaveHeader);
    // No seed source is passed, so there are no fixed bytes to compare with, and reading the image
    // back is the test.
    FinishScrambledImage(image, kSaveLayout, "save");
    DataFileCursor cursor(image, kSaveLayout, "save");
    ExpectRecords(cursor);
    EXPECT_TRUE(cursor.CheckMatches());
}

TEST(FinishScrambledImage, ZeroSeedsWriteAPlainFile) {
    FixedSeedSource zero({{0, 0, 0}});
    // Stands in as the source for the call below, which passes none.
    ScopedSeedSource installed(zero);
    std::vector<uint8_t> plain = PlainImage(test::kTileSetHeader);
    std::vector<uint8_t> image = plain;
    FinishScrambledImage(image, kTileSetLayout, "tiles");
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 10, image.end()),
              std::vector<uint8_t>(plain.begin() + 10, plain.end()));
    EXPECT_EQ(image[2], 0);
    DataFileCursor cursor(image, kTileSetLayout, "tiles");
    EXPECT_FALSE(cursor.scrambled());
}

TEST(FixedSeedSource, TakesTheListInTurnAndRepeatsTheLast) {
    FixedSeedSource seeds({{1, 2, 3}, {4, 5, 6}}, 9);
    EXPECT_EQ(seeds.DrawSeeds(), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(seeds.DrawSeeds(), (std::array<uint8_t, 3>{4, 5, 6}));
    // The list has run out here and its last entry is given again, so a list of one entry serves
    // any number of images.
    EXPECT_EQ(seeds.DrawSeeds(), (std::array<uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(seeds.DrawFillerByte(), 9);
}

}  // namespace
}  // namespace vorn
