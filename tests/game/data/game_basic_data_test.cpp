/*
 * Checks how Game.dat is parsed, written and normalised into GameBasicData. Most parser tests
 * start from a hand-built fixture that keeps the plain bytes together with the offset of each
 * field; a test patches a field there, and File() then produces the file under its seeds. The
 * status tells damage, which stops the reading, from a wrong end byte, which does not. The damage
 * table also runs the record reader on a cursor of its own to see where it stopped. The writer is
 * tested by reading its output back with the parser.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/data/game_basic_data.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/game_dat_fixture.h"

namespace vorn {
namespace {


using test::GameDatFixture;
const std::array<uint8_t, 3> kSeeds = GameDatFixture::kSeeds;
const std::string& kTitle = GameDatFixture::Title();
const std::string kKey = GameDatFixture::kKey;

// Each call gives a new fixture, so a test may patch its bytes without touching another's.
GameDatFixture BuildGameDat() { return test::BuildGameDatFixture(); }

TEST(GameBasicData, ConstructionSetsTheDefaults) {
    GameBasicData d;
    EXPECT_EQ(d.settings, (std::vector<int8_t>{32, 8, 8, 1, 0, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 0}));
    EXPECT_EQ(d.values, (std::vector<int16_t>{0}));
    ASSERT_EQ(d.strings.size(), 8u);
    EXPECT_EQ(text::Cp932ToUtf8(d.strings[0]), "新規ゲーム名");
    EXPECT_EQ(d.strings[1], "0000-0000");
    for (size_t i = 2; i < 8; ++i) EXPECT_EQ(d.strings[i], "") << i;
    // The first index past the 18 settings, and below it the first past the 8 strings: both
    // accessors answer with an empty value instead of reading outside the list.
    EXPECT_EQ(d.Setting(18), 0);
    EXPECT_EQ(d.String(8), "");
}

TEST(ParseGameDat, HandBuiltFileReadsBack) {
    GameDatFixture f = BuildGameDat();
    GameBasicData d;
    d.strings[5] = "kept";  // the file holds three strings only
    GameDatLayoutInfo info;
    ASSERT_EQ(ParseGameDat(f.File(), d, &info), GameDatStatus::Ok);

    // Settings and values are replaced whole, so the list grows from the default 18 to the file's
    // 20. Strings are overwritten one by one: with three in the file, the list keeps its 8 entries
    // and entry 5 its old text.
    ASSERT_EQ(d.settings.size(), 20u);  // all 20 kept, 18 and 19 too
    EXPECT_EQ(d.settings[0], 16);
    EXPECT_EQ(d.settings[4], 30);
    EXPECT_EQ(d.settings[1], 101);
    EXPECT_EQ(d.settings[19], 119);
    ASSERT_EQ(d.strings.size(), 8u);
    EXPECT_EQ(d.strings[0], kTitle);
    EXPECT_EQ(d.strings[1], "0001-0002");
    EXPECT_EQ(d.strings[kStringArchiveKey], kKey);
    EXPECT_EQ(d.strings[5], "kept");
    EXPECT_EQ(d.values, (std::vector<int16_t>{-5, 300}));

    EXPECT_EQ(info.seeds, kSeeds);
    EXPECT_EQ(info.settingCount, 20);
    EXPECT_EQ(info.stringCount, 3);
    EXPECT_EQ(info.keyLength, 5);
    EXPECT_EQ(info.endOffset, static_cast<int32_t>(f.endByteAt));
    EXPECT_EQ(info.firstListOffset, static_cast<int32_t>(f.firstList));
    EXPECT_EQ(info.endByte, 0xC2);
}

TEST(ParseGameDat, PlainFileWithZeroSeedsIsReadAsItStands) {
    GameDatFixture f = BuildGameDat();
    GameBasicData d;
    ASSERT_EQ(ParseGameDat(f.File({0, 0, 0}), d), GameDatStatus::Ok);
    EXPECT_EQ(d.strings[0], kTitle);
    // Offset 0 now holds seed 0, which is 0: the key keeps a NUL character.
    EXPECT_EQ(d.strings[kStringArchiveKey], std::string("\0orn!", 5));
}

TEST(ParseGameDat, ZeroKeyLengthGivesAnEmptyKey) {
    GameDatFixture f = BuildGameDat();
    // A length of zero is valid and means no key; it must not be taken for damage.
    f.Patch(f.keyLengthAt, 0);
    GameBasicData d;
    EXPECT_EQ(ParseGameDat(f.File(), d), GameDatStatus::Ok);
    EXPECT_EQ(d.strings[kStringArchiveKey], "");
}

TEST(ParseGameDat, WrongOrMissingEndByteIsReportedButTheDataIsRead) {
    struct Case {
        const char* name;
        int32_t endOffset;  // -1: as built, with the byte changed
    };
    // -1 marks the case that changes the byte itself, so the negative offset is tried with -7.
    for (Case c : {Case{"byte 0xC3", -1}, Case{"offset outside the file", 1 << 20}, Case{"negative offset", -7},
                   Case{"offset 0 (seed byte)", 0}}) {
        GameDatFixture f = BuildGameDat();
        if (c.endOffset == -1)
            f.plain[f.endByteAt] = 0xC3;
        else
            f.Patch(f.endOffsetAt, c.endOffset);
        GameBasicData d;
        EXPECT_EQ(ParseGameDat(f.File(), d), GameDatStatus::WrongEndByte) << c.name;
        // The key comes out complete despite the status, so a caller may still use the data after
        // WrongEndByte.
        EXPECT_EQ(d.strings[kStringArchiveKey], kKey) << c.name;
    }
}

// Every length, so every field boundary and every cut inside a field.
TEST(ParseGameDat, TruncatedAtAnyPointIsNeverOk) {
    GameDatFixture f = BuildGameDat();
    std::vector<uint8_t> file = f.File();
    // The end byte is the last byte of the file. The cut at endByteAt therefore loses nothing else
    // and gives WrongEndByte, while each shorter cut gives Damaged.
    for (size_t length = 0; length < file.size(); ++length) {
        GameBasicData d;
        GameDatStatus status = ParseGameDat(std::vector<uint8_t>(file.begin(), file.begin() + length), d);
        // Only the end byte itself may be missing from a readable file.
        EXPECT_EQ(status, length < f.endByteAt ? GameDatStatus::Damaged : GameDatStatus::WrongEndByte)
            << "cut at " << length;
    }
}

TEST(ParseGameDat, AbsurdCountsOffsetsAndLengthsAreDamage) {
    GameDatFixture base = BuildGameDat();
    const int32_t size = static_cast<int32_t>(base.plain.size());
    // Strings take at least their 4-byte length: one more than the bytes
    // after the count hold that way.
    const int32_t stringsPastTheBytes = (size - static_cast<int32_t>(base.stringCountAt) - 4) / 4 + 1;
    struct Case {
        const char* name;
        // A pointer to member, because the table names a field whose offset is only looked up in
        // the fixture being patched.
        size_t GameDatFixture::*field;
        // Bytes to add within the field: listOffsetsAt holds two 4-byte offsets, so 4 selects that
        // of the second list.
        size_t extra;
        int32_t value;
        // Where reading stops: after the field whose check refuses it, or
        // where a list seeks to and runs off the end.
        size_t GameDatFixture::*stopsAfter;
        size_t stopsAfterBytes;
    };
    // List entries take two bytes, hence the key bound of size / 2. A second list at size - 3
    // yields one entry, reaches size - 1 and cannot read another, so it stops at the end byte. For
    // an offset of INT32_MAX the cursor stays where the first list ended, which is where the
    // second normally begins. The negative first offset is refused only after both offsets are
    // read, hence the 8.
    const Case cases[] = {
        {"negative setting count", &GameDatFixture::settingCountAt, 0, -1, &GameDatFixture::settingCountAt, 4},
        {"huge setting count", &GameDatFixture::settingCountAt, 0, INT32_MAX, &GameDatFixture::settingCountAt, 4},
        {"setting count past the end", &GameDatFixture::settingCountAt, 0, size, &GameDatFixture::settingCountAt, 4},
        {"negative string count", &GameDatFixture::stringCountAt, 0, INT32_MIN, &GameDatFixture::stringCountAt, 4},
        {"huge string count", &GameDatFixture::stringCountAt, 0, INT32_MAX, &GameDatFixture::stringCountAt, 4},
        {"string count past 4 bytes each", &GameDatFixture::stringCountAt, 0, stringsPastTheBytes,
         &GameDatFixture::stringCountAt, 4},
        {"negative string length", &GameDatFixture::firstStringAt, 0, -1, &GameDatFixture::firstStringAt, 4},
        {"huge string length", &GameDatFixture::firstStringAt, 0, INT32_MAX, &GameDatFixture::firstStringAt, 4},
        {"negative key length", &GameDatFixture::keyLengthAt, 0, -1, &GameDatFixture::keyLengthAt, 4},
        {"huge key length", &GameDatFixture::keyLengthAt, 0, INT32_MAX, &GameDatFixture::keyLengthAt, 4},
        {"key longer than the file can index", &GameDatFixture::keyLengthAt, 0, size / 2 + 1,
         &GameDatFixture::keyLengthAt, 4},
        // Allowed by that bound, its first list runs off the end.
        {"key longer than its lists", &GameDatFixture::keyLengthAt, 0, size / 2, &GameDatFixture::endByteAt, 1},
        {"negative value count", &GameDatFixture::valueCountAt, 0, -2, &GameDatFixture::valueCountAt, 4},
        {"huge value count", &GameDatFixture::valueCountAt, 0, INT32_MAX / 2, &GameDatFixture::valueCountAt, 4},
        {"first list before the file", &GameDatFixture::listOffsetsAt, 0, -4, &GameDatFixture::listOffsetsAt, 8},
        {"first list at the end", &GameDatFixture::listOffsetsAt, 0, size, &GameDatFixture::endByteAt, 1},
        {"second list past the end", &GameDatFixture::listOffsetsAt, 4, size - 3, &GameDatFixture::endByteAt, 0},
        {"second list far away", &GameDatFixture::listOffsetsAt, 4, INT32_MAX, &GameDatFixture::secondList, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDatFixture f = base;
        f.Patch(f.*c.field + c.extra, c.value);
        GameBasicData d;
        EXPECT_EQ(ParseGameDat(f.File(), d), GameDatStatus::Damaged);
        // Where the reading stopped shows which check refused it.
        DataFileCursor cursor(f.File(), kGameDatLayout, "Game.dat");
        // ParseGameDat gives back only a status, so the same bytes are read again through a cursor
        // that the test can ask for its position.
        GameBasicData again;
        EXPECT_EQ(ReadGameDatRecords(cursor, again), GameDatStatus::Damaged);
        EXPECT_EQ(cursor.position(), f.*c.stopsAfter + c.stopsAfterBytes);
    }
}

TEST(ParseGameDat, KeyIndexOutsideTheFileIsDamage) {
    GameDatFixture f = BuildGameDat();
    // Entry 3 of the second list: 3 + (size - 3 + 10) points past the end.
    uint16_t past = static_cast<uint16_t>(f.plain.size() - 3 + 10);
    // Entries are stored low byte first, two bytes each, so entry 3 starts at byte 6 of the list.
    f.plain[f.secondList + 6] = static_cast<uint8_t>(past);
    f.plain[f.secondList + 7] = static_cast<uint8_t>(past >> 8);
    GameBasicData d;
    EXPECT_EQ(ParseGameDat(f.File(), d), GameDatStatus::Damaged);
}

TEST(WriteGameDat, RoundTripsThroughTheReader) {
    GameBasicData written;
    // 21 settings and 9 strings, more than the defaults of 18 and 8, so the extra entries survive
    // only if the writer stores the real counts. The negative setting and the bytes 0x01 and 0xFF
    // in the key check that nothing is treated as plain text.
    written.settings = {16, 4, 8, 0, 20, 1, 1, 5, 1, 1, 2, 6, 6, 0, 1, 2, 3, 0, 9, -9, 77};
    written.values = {1, -2, 3000};
    written.strings = {kTitle, "1234-5678", "secret key \x01\xFF", text::Sjis("ＭＳ ゴシック"), "", "f3", "f4",
                       "hero.png", "extra"};
    // Fixed seeds make the output repeatable and let the test find the same three in the layout
    // info.
    FixedSeedSource seeds({{0x80, 0x01, 0xF0}});
    std::optional<std::vector<uint8_t>> file = WriteGameDat(written, seeds);
    ASSERT_TRUE(file);
    // The key string is not stored whole.
    std::string bytes(file->begin(), file->end());
    EXPECT_EQ(bytes.find("secret key"), std::string::npos);

    GameBasicData read;
    GameDatLayoutInfo info;
    ASSERT_EQ(ParseGameDat(*file, read, &info), GameDatStatus::Ok);
    EXPECT_EQ(read.settings, written.settings);
    EXPECT_EQ(read.values, written.values);
    EXPECT_EQ(read.strings, written.strings);
    EXPECT_EQ(info.seeds, (std::array<uint8_t, 3>{0x80, 0x01, 0xF0}));

    GameBasicData noKey = written;
    noKey.strings[kStringArchiveKey].clear();
    file = WriteGameDat(noKey, seeds);
    ASSERT_TRUE(file);
    // The target still holds the key of the first file, so an empty result shows that the reader
    // clears an old key rather than leaving it.
    ASSERT_EQ(ParseGameDat(*file, read), GameDatStatus::Ok);
    EXPECT_EQ(read.strings[kStringArchiveKey], "");
}

TEST(NormaliseBasicData, TileSizeAndFrameRateBecomeUsable) {
    struct Case {
        int8_t tile, rate, tileAfter, rateAfter;
    };
    // Tile sizes 16 and 32 stay and the others here become 32. The rates that stay, 1, 12, 30 and
    // 60, divide 60 evenly; 7, 45 and 59 do not and become 60, as do zero, negative rates and
    // those above 60. The two fields are judged separately: 16 with 59 keeps its tile size.
    const Case cases[] = {
        {32, 60, 32, 60}, {16, 30, 16, 30}, {16, 1, 16, 1},    {0, 0, 32, 60},     {24, 7, 32, 60},
        {-16, -1, 32, 60}, {64, 61, 32, 60}, {127, 127, 32, 60}, {-128, -128, 32, 60},
        {32, 12, 32, 12},  {32, 45, 32, 60}, {16, 59, 16, 60},
    };
    for (const Case& c : cases) {
        GameBasicData d;
        d.settings[kSettingTileSize] = c.tile;
        d.settings[kSettingFrameRate] = c.rate;
        const std::string note = NormaliseBasicData(d);
        // The note is empty exactly when neither field was changed, so it can serve as the sign
        // that a correction took place.
        EXPECT_EQ(note.empty(), c.tile == c.tileAfter && c.rate == c.rateAfter) << note;
        EXPECT_EQ(d.settings[kSettingTileSize], c.tileAfter) << int(c.tile);
        EXPECT_EQ(d.settings[kSettingFrameRate], c.rateAfter) << int(c.rate);
    }
}

}  // namespace
}  // namespace vorn
