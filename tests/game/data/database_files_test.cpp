// The database files: their layout, loading in both formats, damaged and
// missing files, the loading of all data and the variable database of a save.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/core/program_end.h"
#include "game/data/common_event.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/database_writer.h"
#include "platform/text/text.h"
#include "tests/game/data/db_test_helpers.h"
#include "tests/support/byte_writer.h"
#include "tests/support/common_event_fixture.h"
#include "tests/support/db_fixture.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::ByteWriter;
using test::DbFixture;
using test::DbLeadForm;

// Format bytes. A ".dat" opens and closes with one of them; a ".project" starts straight with its
// definition count, so ReadDbProject has to be told the format by its caller.
constexpr uint8_t kC0 = 0xC0, kC1 = 0xC1;

// The layout pinned by bytes written out by hand.

TEST(DbDatLayout, EachLeadFormAndTheRowLayout) {
    // The bytes are put together by hand and not by the game's writer, so an error that reader and
    // writer had in common would still show here. The first byte is the format, the next integer
    // the number of types.
    ByteWriter b;
    b.U8(kC1).I32(3);
    // Lead 5: the five descriptors follow at once; a row is its three
    // integers, then its two strings.
    b.I32(5).I32(1000).I32(2000).I32(1001).I32(2001).I32(1002);
    // One row, grouped by kind: the integers 11, 22, 33 for descriptors 1000, 1001, 1002, then the
    // strings for 2000 and 2001, although the columns themselves alternate between the two kinds.
    b.I32(1).I32(11).I32(22).I32(33).Str32("a").Str32("bc");
    // Lead -1: the column count follows.
    b.I32(-1).I32(1).I32(1000).I32(2).I32(7).I32(8);
    // Lead -3: the data-name mode, then the column count; descriptors 1000,
    // 2000, 1001 make each row two integers and one string.
    b.I32(-3).I32(20005).I32(3).I32(1000).I32(2000).I32(1001).I32(1).I32(-4).I32(5).Str32("s");
    // The format byte is repeated after the last type. ReadDbDat returns it in closingVersion, and
    // a byte that is missing or differs makes the file damaged.
    b.U8(kC1);

    RecordReader r(b.bytes());
    Database db;
    DbDatInfo info;
    ASSERT_EQ(ReadDbDat(r, db.types, db.formatVersion, &info), DbDatStatus::Ok);
    // Nothing may be left over: a reader that took one field too few could still give plausible
    // types.
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(db.formatVersion, kDbFormatC1);
    EXPECT_EQ(info.typeCount, 3);
    // The leads are reported as they stood in the file. A lead of 0 or more is itself the column
    // count; a negative one is a marker that the type keeps.
    EXPECT_EQ(info.leads, (std::vector<int32_t>{5, -1, -3}));
    EXPECT_EQ(info.closingVersion, 0xC1);
    ASSERT_EQ(db.types.size(), 3u);

    const DbTypeData& t0 = db.types[0];
    EXPECT_EQ(t0.formatMarker, -2);  // a new type's, kept
    EXPECT_EQ(t0.dataNameMode, 0);
    EXPECT_EQ(t0.columns, (std::vector<int32_t>{1000, 2000, 1001, 2001, 1002}));
    // A row holds two separate lists, so a value's place in its list differs from its column
    // number.
    EXPECT_EQ(t0.rows, (std::vector<DbDataRow>{{{11, 22, 33}, {"a", "bc"}}}));
    EXPECT_EQ(db.types[1].formatMarker, -1);
    EXPECT_EQ(db.types[1].rows, (std::vector<DbDataRow>{{{7}, {}}, {{8}, {}}}));
    EXPECT_EQ(db.types[2].formatMarker, -3);
    EXPECT_EQ(db.types[2].dataNameMode, 20005);
    EXPECT_EQ(db.types[2].rows, (std::vector<DbDataRow>{{{-4, 5}, {"s"}}}));

    // The getters take the column number and go through the descriptor: column 4 has 1002, which
    // is integer 2 of the row, so 33. In the next line column 3 has 2001, which is string 1, so
    // "bc".
    EXPECT_EQ(db.GetDbIntValue(0, 0, 4), 33);
    EXPECT_EQ(db.GetDbStringValue(0, 0, 3), "bc");
    EXPECT_EQ(db.GetDbIntValue(2, 0, 2), 5);
    EXPECT_EQ(db.GetDbStringValue(2, 0, 1), "s");
}

// A lead that is a bare count says nothing about marker or mode, so ReadDbTypeData must leave both
// as they were. Values unlike those of a new type (-2 and 0) are set first, so that a reset would
// be noticed.
TEST(DbDatLayout, ABareCountKeepsTheMarkerAndModeOfTheTypeReadInto) {
    DbTypeData type;
    type.formatMarker = -1;
    type.dataNameMode = 3;
    ByteWriter b;
    // Lead 1 means one column, descriptor 2000 makes it a string, and the single row then holds
    // just "x".
    b.I32(1).I32(2000).I32(1).Str32("x");
    RecordReader r(b.bytes());
    int32_t lead = 0;
    ASSERT_TRUE(ReadDbTypeData(r, type, &lead));
    EXPECT_EQ(lead, 1);
    EXPECT_EQ(type.formatMarker, -1);
    EXPECT_EQ(type.dataNameMode, 3);
    EXPECT_EQ(type.rows, (std::vector<DbDataRow>{{{}, {"x"}}}));
}

TEST(DbDatLayout, RowsWithoutContentsShareOneBudgetPerFile) {
    // They take no bytes, so only the budget of 100,000 bounds them.
    auto file = [](std::vector<int32_t> rowCounts) {
        ByteWriter b;
        b.U8(kC1).I32(static_cast<int32_t>(rowCounts.size()));
        // Lead 0 is a column count of zero, so the row count follows at once and each type takes
        // eight bytes however many rows it claims.
        for (int32_t rows : rowCounts) b.I32(0).I32(rows);
        return b.U8(kC1).bytes();
    };
    struct Case {
        std::vector<int32_t> rowCounts;
        DbDatStatus status;
        // The types read whole before the refusal; the type that fails is not kept.
        size_t typesKept;
    };
    // The budget runs across the types of one file. 40,000 and 60,000 use it up exactly and pass;
    // with three times 40,000 the third type would bring the total to 120,000, so it is refused
    // and two types stay. A negative row count is refused as well.
    const Case cases[] = {
        {{100000}, DbDatStatus::Ok, 1},
        {{40000, 60000}, DbDatStatus::Ok, 2},
        {{40000, 40000, 40000}, DbDatStatus::Damaged, 2},
        {{100001}, DbDatStatus::Damaged, 0},
        {{3, -1}, DbDatStatus::Damaged, 1},
    };
    for (const Case& c : cases) {
        RecordReader r(file(c.rowCounts));
        Database db;
        EXPECT_EQ(ReadDbDat(r, db.types, db.formatVersion), c.status);
        EXPECT_EQ(db.types.size(), c.typesKept);
        if (!db.types.empty()) { EXPECT_EQ(db.types[0].rows.size(), static_cast<size_t>(c.rowCounts[0])); }
    }
}

TEST(DbFileLayout, StringsLongerThanTheEditorMakesAreKeptWhole) {
    // The editor stops row strings at 2,000 bytes and definition strings at
    // 2,048; longer ones are read whole rather than cut or overrun.
    const std::string longText(5000, 'x');
    ByteWriter dat;
    // One type with one string column and one row, so the long text is the only value in the file
    // and is reached as type 0, data 0, content 0.
    dat.U8(kC0).I32(1).I32(1).I32(2000).I32(1).Str32(longText).U8(kC0);
    RecordReader r(dat.bytes());
    Database db;
    ASSERT_EQ(ReadDbDat(r, db.types, db.formatVersion), DbDatStatus::Ok);
    EXPECT_EQ(db.GetDbStringValue(0, 0, 0), longText);
    ByteWriter project;
    // One definition without contents or data: the name, two zero counts, then the memo. In format
    // 0xC0 it ends there, so both long strings can be checked with nothing after them.
    project.I32(1).Str32(longText).I32(0).I32(0).Str32(longText);
    RecordReader p(project.bytes());
    ASSERT_TRUE(ReadDbProject(p, kDbFormatC0, db.definitions));
    EXPECT_EQ(db.GetDbTypeName(0), longText);
    EXPECT_EQ(db.definitions[0].memo, longText);
}

// A 0xC0 definition is its name, the counted content names, the counted data names and the memo.
// The fields that the format lacks must still come out at full size, so that code using them need
// not ask for the format.
TEST(DbProjectLayout, FormatC0EndsADefinitionAfterItsMemo) {
    ByteWriter b;
    b.I32(2);
    b.Str32("T0").I32(2).Str32("c0").Str32("c1").I32(1).Str32("d0").Str32("memo0");
    b.Str32("T1").I32(0).I32(0).Str32("");
    RecordReader r(b.bytes());
    std::vector<DbTypeDef> defs;
    ASSERT_TRUE(ReadDbProject(r, kDbFormatC0, defs));
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].name, "T0");
    EXPECT_EQ(defs[0].contentNames, (std::vector<std::string>{"c0", "c1"}));
    EXPECT_EQ(defs[0].dataNames, std::vector<std::string>{"d0"});
    EXPECT_EQ(defs[0].memo, "memo0");
    // One zero default for each of the two contents, and the full 100 setting bytes, although the
    // file held neither.
    EXPECT_EQ(defs[0].contentDefaults, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(defs[0].contentSettings, std::vector<uint8_t>(100));
    EXPECT_TRUE(defs[1].contentNames.empty());
    EXPECT_TRUE(defs[1].dataNames.empty());

    // The same bytes in the other format run into the next definition.
    RecordReader again(b.bytes());
    // In format 0xC1 a count of setting bytes follows the memo, so the length of the name "T1" is
    // taken for that count. From there the fields are out of step and the bytes run out.
    EXPECT_FALSE(ReadDbProject(again, kDbFormatC1, defs));
}

// After the memo come five blocks, each with its own count: setting bytes, strings, string lists,
// integer lists and defaults. A count may be smaller than the number of contents, here three; the
// contents it leaves out get empty or zero values.
TEST(DbProjectLayout, FormatC1GoesOnWithTheContentFields) {
    ByteWriter b;
    b.I32(1).Str32("T").I32(3).Str32("a").Str32("b").Str32("c").I32(2).Str32("d0").Str32("d1").Str32("memo");
    b.I32(3).U8(9).U8(8).U8(7);                                  // setting bytes
    b.I32(2).Str32("s0").Str32("s1");                            // content strings of contents 0 and 1
    b.I32(1).I32(2).Str32("x").Str32("y");                       // string list of content 0
    // Three lists, each led by its length: 0 gives an empty list, 1 gives {42}, and 2 gives {-1,
    // -2}.
    b.I32(3).I32(0).I32(1).I32(42).I32(2).I32(-1).I32(-2);       // integer lists
    b.I32(2).I32(100).I32(200);                                  // defaults of contents 0 and 1
    RecordReader r(b.bytes());
    std::vector<DbTypeDef> defs;
    ASSERT_TRUE(ReadDbProject(r, kDbFormatC1, defs));
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(defs.size(), 1u);
    const DbTypeDef& d = defs[0];
    // The setting bytes always fill an array of 100, whatever the count; the three bytes read take
    // the first places and the rest stay zero.
    std::vector<uint8_t> settings(100);
    settings[0] = 9, settings[1] = 8, settings[2] = 7;
    EXPECT_EQ(d.contentSettings, settings);
    // Lists are sized to the contents before their entries are read.
    EXPECT_EQ(d.contentStrings, (std::vector<std::string>{"s0", "s1", ""}));
    EXPECT_EQ(d.contentStringLists, (std::vector<std::vector<std::string>>{{"x", "y"}, {}, {}}));
    EXPECT_EQ(d.contentIntLists, (std::vector<std::vector<int32_t>>{{}, {42}, {-1, -2}}));
    EXPECT_EQ(d.contentDefaults, (std::vector<int32_t>{100, 200, 0}));
}

TEST(DbProjectLayout, CountsBeyondTheFormatFail) {
    // The shared start of a definition with two contents (N = 2), no data and an empty memo. What
    // extras adds therefore begins at the count of setting bytes, and zero counts lead on to the
    // later blocks.
    auto definitionWith = [](std::function<void(ByteWriter&)> extras) {
        ByteWriter b;
        b.I32(1).Str32("T").I32(2).Str32("a").Str32("b").I32(0).Str32("");
        extras(b);
        return b.bytes();
    };
    const std::vector<uint8_t> damaged[] = {
        definitionWith([](ByteWriter& b) { b.I32(101).Zeros(101); }),                      // settings > 100
        definitionWith([](ByteWriter& b) { b.I32(0).I32(3).Str32("").Str32("").Str32(""); }),  // strings > N
        definitionWith([](ByteWriter& b) { b.I32(0).I32(0).I32(0).I32(0).I32(3).Zeros(12); }),  // defaults > N
        definitionWith([](ByteWriter& b) { b.I32(0).I32(0).I32(1).I32(-1); }),  // negative list length
        definitionWith([](ByteWriter& b) { b.I32(-1); }),                       // negative count
        ByteWriter().I32(1).Str32("T").I32(0x7FFFFFFF).bytes(),                  // content names beyond the file
        ByteWriter().I32(0x10000000).bytes(),                                    // definitions beyond the file
        ByteWriter().I32(1).RawStr32(1000, "short").bytes(),                     // a name beyond the file
    };
    for (const std::vector<uint8_t>& bytes : damaged) {
        RecordReader r(bytes);
        std::vector<DbTypeDef> defs;
        EXPECT_FALSE(ReadDbProject(r, kDbFormatC1, defs));
        // The refused definition is dropped whole, even where its names had already been read.
        EXPECT_TRUE(defs.empty());
    }
}

// Files in a game folder.

class DbFolder : public ::testing::Test {
protected:
    // The member dir has to be declared before cwd, because members are built in the order of
    // declaration and cwd needs its path. It also means that cwd is destroyed first, while the
    // folder still exists.
    DbFolder() : cwd(dir.path()) {}

    void WriteFile(const std::string& windowsPath, const std::vector<uint8_t>& bytes) {
        test::WriteGameFile(dir, windowsPath, bytes);
    }

    // The one message box shown, as UTF-8 text and caption.
    std::pair<std::string, std::string> OnlyMessage(const test::ReportRecorder& r) const {
        EXPECT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_TRUE(r.errorBoxes().empty());
        // The checks above are EXPECT and not ASSERT, since ASSERT can't be used in a function
        // that returns a value. The test runs on after a failure, so an empty list must be caught
        // before its first element is read.
        if (r.messageBoxes().empty()) return {};
        EXPECT_EQ(r.messageBoxes()[0].buttons, MessageBoxButtons::Ok);
        return {text::Cp932ToUtf8(r.messageBoxes()[0].text), text::Cp932ToUtf8(r.messageBoxes()[0].caption)};
    }

    test::TempDir dir;
    test::ScopedCwd cwd;
    test::ReportRecorder reports;
};

// A database with one type in each lead form, Japanese texts, a type without
// data and a type without contents.
DbFixture RichFixture(uint8_t version) {
    // Each type covers one case of the ".dat" layout or of the getters. ExpectRichContents checks
    // the same values by type number, so the two must be changed together, and so must the order
    // of the types.
    DbFixture f;
    f.version = version;
    auto& items = f.Type(text::Sjis("アイテム"));
    items.memo = text::Sjis("道具の一覧");
    // The lead is the bare count 3, so the file names no marker and the loaded type keeps the -2
    // of a new type.
    items.lead = DbLeadForm::ColumnCount;
    items.Int(text::Sjis("価格"), 10).Str(text::Sjis("名前")).Int("Weight", -3);
    items.columns[0].setting = 4;
    items.columns[1].text = "help";
    items.columns[1].textList = {"x", "y"};
    items.columns[2].numberList = {1, 2, 3};
    items.Row(text::Sjis("薬草"), {50, std::string(text::Sjis("薬草")), 1})
        .Row("Ether", {-120, std::string("Ether"), 2});
    auto& flags = f.Type("Flags");
    // Written with a marker alone, which loads as -1, and the column count straight after it.
    flags.lead = DbLeadForm::MarkerOnly;
    flags.Int("On", 1).Row("f0", {0}).Row("f1", {1}).Row("f2", {7});
    auto& linked = f.Type("Linked");
    // A marker other than -1, -2 and -3, to see that the number read is kept and not turned into a
    // known one.
    linked.marker = -9;
    linked.dataNameMode = 1;
    linked.Str("Label").Row("l0", {std::string("first")});
    f.Type("NoData").Int("A", 99).Str("B");
    // Its data take no bytes, so there can be more of them than bytes follow.
    f.Type("NoContents").Row("n0", {}).Row("n1", {}).Row("n2", {});
    return f;
}

void ExpectRichContents(const Database& db, uint8_t version) {
    EXPECT_EQ(db.formatVersion, version);
    ASSERT_EQ(db.GetDbTypeCount(), 5);
    ASSERT_EQ(db.definitions.size(), 5u);
    EXPECT_EQ(db.GetDbTypeName(0), text::Sjis("アイテム"));
    EXPECT_EQ(db.definitions[0].memo, text::Sjis("道具の一覧"));
    EXPECT_EQ(db.GetDbContentName(0, 1), text::Sjis("名前"));
    EXPECT_EQ(db.GetDbDataName(0, 0), text::Sjis("薬草"));
    EXPECT_EQ(db.GetDbIntValue(0, 1, 0), -120);
    EXPECT_EQ(db.GetDbStringValue(0, 0, 1), text::Sjis("薬草"));
    EXPECT_EQ(db.GetDbIntValue(0, 1, 2), 2);
    EXPECT_EQ(db.types[0].formatMarker, -2);
    EXPECT_EQ(db.types[1].formatMarker, -1);
    EXPECT_EQ(db.GetDbIntValue(1, 2, 0), 7);
    EXPECT_EQ(db.types[2].formatMarker, -9);
    // The fixture calls this data "l0", but with data-name mode 1 the name returned is the string
    // stored in the row's first column.
    EXPECT_EQ(db.GetDbDataName(2, 0), "first");
    // A type without data counts -1 and not 0, so a caller can't take the result as a size
    // unchecked. Type 4 is the reverse case: no contents, yet three data.
    EXPECT_EQ(db.GetDbDataCount(3), -1);
    EXPECT_EQ(db.GetDbContentCount(4), 0);
    EXPECT_EQ(db.GetDbDataCount(4), 3);
    EXPECT_EQ(db.GetDbDataName(4, 2), "n2");
    // The content fields exist in format 0xC1 alone. For 0xC0 the fixture's defaults, help text
    // and lists never reach the file, so their zero or empty values are expected.
    if (version == kC1) {
        EXPECT_EQ(db.definitions[0].contentDefaults, (std::vector<int32_t>{10, 0, -3}));
        EXPECT_EQ(db.definitions[0].contentSettings[0], 4);
        EXPECT_EQ(db.definitions[0].contentStrings[1], "help");
        EXPECT_EQ(db.definitions[0].contentStringLists[1], (std::vector<std::string>{"x", "y"}));
        EXPECT_EQ(db.definitions[0].contentIntLists[2], (std::vector<int32_t>{1, 2, 3}));
    } else {
        EXPECT_EQ(db.definitions[0].contentDefaults, (std::vector<int32_t>{0, 0, 0}));
        EXPECT_EQ(db.definitions[0].contentStrings[1], "");
    }
}

TEST_F(DbFolder, BuilderFilesLoadAndWriteBackInBothFormats) {
    // Two formats with two sets of seeds make four passes. In each the pair of files is loaded as
    // the fixture builds it, then again as the game's writer makes it from the loaded database.
    for (uint8_t version : {kC0, kC1}) {
        for (std::array<uint8_t, 3> seeds : {DbFixture::kSeeds, std::array<uint8_t, 3>{0, 0, 0}}) {
            SCOPED_TRACE(testing::Message() << "version " << int(version) << ", seed 0 " << int(seeds[0]));
            DbFixture f = RichFixture(version);
            f.WriteTo(dir, kUserDbName, seeds);
            Database db;
            ASSERT_EQ(db.LoadDatabase(kUserDbName), DbLoadResult::Loaded);
            ExpectRichContents(db, version);
            // The format is also recorded under the database's name, apart from the Database
            // object, so it can be asked for without one.
            EXPECT_EQ(LoadedDbFormatVersion(kUserDbName), version);

            // The game's writer gives files that load to the same database.
            FixedSeedSource writerSeeds({seeds});
            WriteFile("Data\\BasicData\\DataBase.dat", WriteDbDatFile(db, writerSeeds));
            WriteFile("Data\\BasicData\\DataBase.project", WriteDbProjectFile(db));
            Database again;
            ASSERT_EQ(again.LoadDatabase(kUserDbName), DbLoadResult::Loaded);
            // The databases are compared and not the bytes: the fixture mixes several lead forms,
            // while the writer uses a single one, so the files may differ where the contents
            // agree.
            EXPECT_EQ(again, db);
        }
    }
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST(DbWriter, WritesTheBytesTheBuilderWrites) {
    // Stricter than loading the files back, since the bytes must be equal. That works only after
    // every type is given the writer's lead form and both sides get the same seeds.
    for (uint8_t version : {kC0, kC1}) {
        DbFixture f = RichFixture(version);
        for (auto& type : f.types) type.lead = DbLeadForm::MarkerAndMode;  // the form the writer uses
        Database db = test::ParseDbFixture(f);
        FixedSeedSource seeds({DbFixture::kSeeds}, 0);
        EXPECT_EQ(WriteDbDatFile(db, seeds), f.Dat());
        EXPECT_EQ(WriteDbProjectFile(db), f.Project());
    }
}

// Byte 2 lies in the ten-byte header. For a plain file a wrong value there is ignored and the load
// succeeds, while a change to the same byte in ATamperedDatEndsTheProgramAfterTheBox ends the
// program.
TEST_F(DbFolder, APlainDatIsNotChecked) {
    DbFixture f = RichFixture(kC1);
    std::vector<uint8_t> plain = f.PlainDat();
    plain[2] = 0x5A;  // a check byte that matches nothing
    WriteFile("Data\\BasicData\\SysDataBase.dat", test::FinishScrambled(plain, test::kDatabaseHeader, {0, 0, 0}));
    WriteFile("Data\\BasicData\\SysDataBase.project", f.Project());
    Database db;
    EXPECT_EQ(db.LoadDatabase(kSystemDbName), DbLoadResult::Loaded);
    ExpectRichContents(db, kC1);
}

void LoadTamperedDatabase() {
    // This runs in the child process of a death test, whose standard error is all the parent can
    // match, so the box text is printed there.
    SetErrorBoxSink([](const std::string& a, const std::string&, const std::string&) {
        std::fprintf(stderr, "BOX[%s]\n", text::Cp932ToUtf8(a).c_str());
    });
    Database db;
    db.LoadDatabase(kSystemDbName);
    // Reached only if the load returns. Code 0 then fails the expected code 1, so a tampered file
    // that was let through can't pass for a program end.
    std::exit(0);
}

TEST_F(DbFolder, ATamperedDatEndsTheProgramAfterTheBox) {
    // In this style the child starts the test program afresh and runs this test up to EXPECT_EXIT,
    // so it builds its own folder and files rather than sharing the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DbFixture f = RichFixture(kC1);
    std::vector<uint8_t> file = f.Dat();
    // One bit is flipped in the finished file, after its check has been worked out.
    // DamagedFilesAreReportedAndKeepWhatWasRead does its damage before that step and gets a
    // message instead of the program's end.
    file[2] ^= 0x10;
    WriteFile("Data\\BasicData\\SysDataBase.dat", file);
    WriteFile("Data\\BasicData\\SysDataBase.project", f.Project());
    EXPECT_EXIT(LoadTamperedDatabase(), testing::ExitedWithCode(1),
                "BOX\\[ファイル Data.BasicData.SysDataBase.dat が改竄されたか");
}

// The ".dat" is looked for first, so with both files absent the notice names that one; once it
// exists the ".project" is named. LoadDatabase itself returns Missing and leaves the ending of the
// program to its caller.
TEST_F(DbFolder, MissingFilesShowTheNoticeAndAskForTheEnd) {
    const std::string start = "データベースファイル読み込みに失敗、強制終了します。\n\r\n\r";
    const std::string end = "\r\nのファイルがあるか確認してください";
    {
        // A recorder for this load alone, as OnlyMessage expects exactly one box.
        test::ReportRecorder r;
        Database db;
        EXPECT_EQ(db.LoadDatabase(kVariableDbName), DbLoadResult::Missing);
        EXPECT_EQ(OnlyMessage(r), std::pair(start + "Data\\BasicData\\CDataBase.dat" + end, std::string("読み込みエラー")));
    }
    DbFixture f = RichFixture(kC1);
    WriteFile("Data\\BasicData\\CDataBase.dat", f.Dat());
    {
        test::ReportRecorder r;
        Database db;
        EXPECT_EQ(db.LoadDatabase(kVariableDbName), DbLoadResult::Missing);
        EXPECT_EQ(OnlyMessage(r),
                  std::pair(start + "Data\\BasicData\\CDataBase.project" + end, std::string("読み込みエラー")));
    }
}

// Damage done to the plain ".dat" image or the ".project" of a small
// database: type 0 has one string content and one data "abc", type 1 one
// integer content and one data.
struct DamageCase {
    const char* what;
    // Gets the plain image and the project before they are written, and may change bytes or cut
    // either of them short.
    std::function<void(std::vector<uint8_t>& dat, std::vector<uint8_t>& project)> damage;
    bool reported;    // the damaged-file message box
    // Whole types and whole definitions left in the database afterwards. What was read before the
    // damage stays, and damage in the ".dat" means that no definitions are read.
    size_t typesKept;
    size_t definitionsKept;
    // The format left in the database. It is 0xC0 in the two cases where the first version byte is
    // 0xC2 or is cut off with the rest of the body.
    int32_t version = 0xC1;
    // Where reading the ".dat" body stops: after the field whose check
    // refuses it, or where the file ends (kAtEnd); 0 for the project's cases.
    int64_t datStopsAt = 0;
};
constexpr int64_t kAtEnd = -1;

void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    // Low byte first, written over the four bytes at that offset without changing the size. The
    // cast to unsigned keeps the shift well defined for negative values: -2 becomes FE FF FF FF.
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Offsets in the plain ".dat" of the small database.
constexpr size_t kColumnCountAt = 23, kRowCountAt = 31, kStringAt = 35, kSecondTypeAt = 43;

// Counts are tested against the bytes left before anything is read for them. The plain image is 68
// bytes long, so 53 follow the type count; at eight bytes a type that allows 6, and (68 - 15) / 8
// + 1 = 7 is the smallest count refused.
const DamageCase kDamageCases[] = {
    {"first version byte", [](auto& d, auto&) { d[10] = 0xC2; }, false, 0, 0, 0xC0},
    {"closing version byte", [](auto& d, auto&) { d.back() = 0xC2; }, true, 2, 0, 0xC1, kAtEnd},
    {"type count beyond the file", [](auto& d, auto&) { Put32(d, 11, 0x7FFFFFFF); }, true, 0, 0, 0xC1, 15},
    {"negative type count", [](auto& d, auto&) { Put32(d, 11, -1); }, true, 0, 0, 0xC1, 15},
    // A type takes at least its lead and row count: one type more than the
    // bytes after the count hold that way is refused at the count.
    {"type count past 8 bytes each",
     [](auto& d, auto&) { Put32(d, 11, static_cast<int32_t>((d.size() - 15) / 8 + 1)); }, true, 0, 0, 0xC1, 15},
    {"column count beyond the file", [](auto& d, auto&) { Put32(d, kColumnCountAt, 0x40000000); }, true, 0, 0, 0xC1,
     kColumnCountAt + 4},
    {"negative column count", [](auto& d, auto&) { Put32(d, kColumnCountAt, -2); }, true, 0, 0, 0xC1,
     kColumnCountAt + 4},
    {"row count beyond the file", [](auto& d, auto&) { Put32(d, kRowCountAt, 0x10000000); }, true, 0, 0, 0xC1,
     kRowCountAt + 4},
    {"string beyond the file", [](auto& d, auto&) { Put32(d, kStringAt, 0x7FFFFFF0); }, true, 0, 0, 0xC1,
     kStringAt + 4},
    {"negative string length", [](auto& d, auto&) { Put32(d, kStringAt, -5); }, true, 0, 0, 0xC1, kStringAt + 4},
    // The second type's lead is read; its row count is cut short.
    {"cut inside the second type", [](auto& d, auto&) { d.resize(kSecondTypeAt + 6); }, true, 1, 0, 0xC1,
     kSecondTypeAt + 4},
    {"cut before the closing byte", [](auto& d, auto&) { d.pop_back(); }, true, 2, 0, 0xC1, kAtEnd},
    {"only the header", [](auto& d, auto&) { d.resize(10); }, true, 0, 0, 0xC0},
    {"project cut inside the second definition", [](auto&, auto& p) { p.resize(p.size() - 3); }, true, 2, 1},
    {"project count beyond the file", [](auto&, auto& p) { Put32(p, 0, 1000); }, true, 2, 0},
    // A definition takes at least its name, two counts and its memo.
    {"project count past the smallest definitions",
     [](auto&, auto& p) { Put32(p, 0, static_cast<int32_t>((p.size() - 4) / 16 + 1)); }, true, 2, 0},
    {"empty project", [](auto&, auto& p) { p.clear(); }, true, 2, 0},
};

DbFixture SmallFixture() {
    // The offsets above depend on this layout: a longer string than "abc" or another column would
    // move them. The type, content and data names are free to change, as they go into the
    // ".project".
    DbFixture f;
    f.Type("S").Str("Text").Row("r0", {std::string("abc")});
    f.Type("I").Int("N", 4).Row("r0", {9});
    return f;
}

TEST_F(DbFolder, DamagedFilesAreReportedAndKeepWhatWasRead) {
    // Type 1 is six integers: marker, mode, column count, descriptor, row count and value. With
    // the closing byte this gives 43 + 24 + 1 = 68. If the fixture changes, the test stops here
    // and does not damage the wrong fields.
    ASSERT_EQ(SmallFixture().PlainDat().size(), kSecondTypeAt + 6 * 4 + 1) << "offsets out of date";
    const std::string damagedText =
        "データベースファイル\nBasicData\\SysDataBaseが\n破損しているか、バージョンが古い可能性があります。";
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.what);
        DbFixture f = SmallFixture();
        std::vector<uint8_t> dat = f.PlainDat(), project = f.Project();
        c.damage(dat, project);
        // The damaged image is finished only now, so its header fits the damaged bytes and the
        // load gets as far as reading the body.
        WriteFile("Data\\BasicData\\SysDataBase.dat", test::FinishScrambled(dat, test::kDatabaseHeader, f.kSeeds));
        WriteFile("Data\\BasicData\\SysDataBase.project", project);
        test::ReportRecorder r;
        Database db;
        EXPECT_EQ(db.LoadDatabase(kSystemDbName), DbLoadResult::Abandoned);
        if (c.reported)
            EXPECT_EQ(OnlyMessage(r), std::pair(damagedText, std::string("MsgBox")));
        else
            EXPECT_TRUE(r.messageBoxes().empty() && r.errorBoxes().empty());
        EXPECT_EQ(db.types.size(), c.typesKept);
        EXPECT_EQ(db.definitions.size(), c.definitionsKept);
        EXPECT_EQ(db.formatVersion, c.version);
        // A kept type must be intact, not merely counted.
        if (c.typesKept >= 1) { EXPECT_EQ(db.GetDbStringValue(0, 0, 0), "abc"); }
        // The body is read once more without the file around it, to see where reading stops. A bad
        // type count at offset 11 must stop it at 15, right after the field; a later stop would
        // mean that the reader had acted on the count first.
        if (c.datStopsAt != 0) {
            RecordReader r(dat);
            ASSERT_TRUE(r.Seek(10));  // past the header
            std::vector<DbTypeData> types;
            int32_t version = 0;
            ReadDbDat(r, types, version);
            EXPECT_EQ(r.position(), c.datStopsAt == kAtEnd ? dat.size() : size_t(c.datStopsAt));
        }
    }
    // Files too short for their header are damaged too.
    for (size_t size : {0, 3, 9}) {
        WriteFile("Data\\BasicData\\SysDataBase.dat", std::vector<uint8_t>(size, 0));
        test::ReportRecorder r;
        Database db;
        EXPECT_EQ(db.LoadDatabase(kSystemDbName), DbLoadResult::Abandoned);
        EXPECT_EQ(OnlyMessage(r).second, "MsgBox");
    }
}

// The loading of all data.

class GameDataLoad : public DbFolder {
protected:
    GameDataLoad() {
        // The three databases differ in format: this one is in 0xC1, the other two in 0xC0. A
        // format carried over from one load to the next would therefore be noticed.
        DbFixture system = SmallFixture();
        system.WriteTo(dir, kSystemDbName);
        DbFixture user = RichFixture(kC0);
        user.WriteTo(dir, kUserDbName);
        DbFixture variable = SmallFixture();
        variable.version = kC0;
        // Type 1 now has three data with the values 9, 10 and 11; the tests below rely on the
        // count 3 and on the first value 9.
        variable.types[1].Row("r1", {10}).Row("r2", {11});
        variable.WriteTo(dir, kVariableDbName);
        std::vector<uint8_t> events = test::BuildCommonEventFixture().File();
        dir.Write("Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
        LeftFromAnEarlierPass();
    }
    ~GameDataLoad() override {
        // These tables are global and outlive the test, so they are put back to new ones, or later
        // tests in the same process would start with this test's data.
        SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
        CommonEvents() = CommonEventTable();
    }

    static void LeftFromAnEarlierPass() {
        // Leftovers that no file contains: seven types, thirty events and a name. A load that
        // added to the tables or overwrote them only in part would leave some of them visible.
        VariableDatabase().types.resize(7);
        CommonEvents().Resize(30);
        CommonEvents().events[0].name = "stale";
    }
};

TEST_F(GameDataLoad, LoadsTheThreeDatabasesAndThenTheCommonEvents) {
    ASSERT_TRUE(LoadGameDatabases());
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_EQ(SystemDatabase().formatVersion, kDbFormatC1);
    EXPECT_EQ(UserDatabase().formatVersion, kDbFormatC0);
    ExpectRichContents(UserDatabase(), kC0);
    EXPECT_EQ(VariableDatabase().GetDbDataCount(1), 3);
    EXPECT_EQ(LoadedDbFormatVersion(kVariableDbName), kDbFormatC0);
    EXPECT_EQ(CommonEvents(), test::CommonEventFixture::Expected());

    // The title restart loads fresh databases and common events again.
    ASSERT_TRUE(VariableDatabase().SetDbIntValue(1, 0, 0, 1234));
    VariableDatabase().SetDbDataCount(1, 9);
    LeftFromAnEarlierPass();
    ASSERT_TRUE(LoadGameDatabases());
    EXPECT_EQ(VariableDatabase().GetDbIntValue(1, 0, 0), 9);
    EXPECT_EQ(VariableDatabase().GetDbDataCount(1), 3);
    EXPECT_EQ(CommonEvents(), test::CommonEventFixture::Expected());

    // Without the common-event file the game goes on with a new table.
    std::remove((dir.path() + "/Data/BasicData/CommonEvent.dat").c_str());
    LeftFromAnEarlierPass();
    ASSERT_TRUE(LoadGameDatabases());
    // The recorder covers the whole test, so a single box also shows that the two loads before
    // this one reported nothing.
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_EQ(text::Cp932ToUtf8(reports.messageBoxes()[0].text), "コモンイベントデータの読み込みに失敗しました");
    EXPECT_EQ(CommonEvents(), CommonEventTable());
    EXPECT_EQ(VariableDatabase().GetDbDataCount(1), 3);
}

TEST_F(GameDataLoad, AMissingDatabaseStopsTheLoading) {
    std::remove((dir.path() + "/Data/BasicData/DataBase.project").c_str());
    EXPECT_FALSE(LoadGameDatabases());
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_NE(text::Cp932ToUtf8(reports.messageBoxes()[0].text).find("Data\\BasicData\\DataBase.project"),
              std::string::npos);
    // The order is system, user, variable. The system database stays loaded when the user database
    // fails, and the variable database shows 0 types and not the 7 left over, so the tables are
    // emptied before the first file is read.
    EXPECT_EQ(SystemDatabase().GetDbTypeCount(), 2);
    EXPECT_EQ(VariableDatabase().GetDbTypeCount(), 0);  // not tried
    // The common events were reset with the databases and not loaded.
    EXPECT_EQ(CommonEvents(), CommonEventTable());
}

// The variable-database section of a save, as the save writer lays it out:
// byte 111, the type count, each type with marker -2, its data-name mode,
// its descriptors and rows.
std::vector<uint8_t> SaveSection() {
    ByteWriter b;
    b.U8(111).I32(2);
    // Marker -2, mode 0, one string column, one row. As with -3 in the layout test, the data-name
    // mode comes between marker and column count.
    b.I32(-2).I32(0).I32(1).I32(2000).I32(1).Str32("saved");
    // Marker -2, mode 1, an integer and a string column, then two rows, each with its integer
    // before its string.
    b.I32(-2).I32(1).I32(2).I32(1000).I32(2000).I32(2).I32(5).Str32("five").I32(6).Str32("six");
    return b.bytes();
}

TEST_F(GameDataLoad, ASaveSectionRestoresTheTablesAndReadsTheDefinitionsInTheirOwnFormat) {
    ASSERT_TRUE(LoadGameDatabases());
    // As the save loader does: a fresh database (which assumes format 0xC1)
    // gets the section; the variable database's files are in format 0xC0.
    Database restored;
    restored.types.resize(4);  // overwritten in place, the surplus dropped
    SaveStreamCursor cursor(SaveSection());
    ASSERT_TRUE(restored.RestoreVariableDb(cursor));
    EXPECT_EQ(cursor.remaining(), 0u);
    EXPECT_FALSE(cursor.overrun());
    EXPECT_TRUE(reports.messageBoxes().empty());
    // The section has no format byte and a fresh database assumes 0xC1, so the 0xC0 must come from
    // neither. Read as 0xC1, the definitions would run into one another, as
    // FormatC0EndsADefinitionAfterItsMemo shows.
    EXPECT_EQ(restored.formatVersion, kDbFormatC0);
    // The section holds columns and rows but no names; those come from the ".project" on disk.
    EXPECT_EQ(restored.definitions, VariableDatabase().definitions);
    ASSERT_EQ(restored.GetDbTypeCount(), 2);
    EXPECT_EQ(restored.GetDbStringValue(0, 0, 0), "saved");
    EXPECT_EQ(restored.types[1].dataNameMode, 1);
    EXPECT_EQ(restored.types[1].rows, (std::vector<DbDataRow>{{{5}, {"five"}}, {{6}, {"six"}}}));

    // The writer the save writer uses lays the section out the same way.
    RecordWriter w;
    w.WriteUint8(111);
    w.WriteInt32(restored.GetDbTypeCount());
    // WriteDbTypeData writes one type and nothing around it, so the caller has to put byte 111 and
    // the type count in front.
    for (const DbTypeData& type : restored.types) WriteDbTypeData(w, type);
    EXPECT_EQ(w.bytes(), SaveSection());
}

TEST_F(GameDataLoad, ASaveSectionThatEndsEarlyFailsWithTheOverrunFlag) {
    ASSERT_TRUE(LoadGameDatabases());
    const std::vector<uint8_t> section = SaveSection();
    // Every shorter length is tried, from no bytes to one short of the whole, so the end falls
    // once at each byte of each field. The full length is left out because it succeeds.
    for (size_t size = 0; size < section.size(); ++size) {
        SCOPED_TRACE(size);
        Database restored;
        SaveStreamCursor cursor(std::vector<uint8_t>(section.begin(), section.begin() + static_cast<long>(size)));
        EXPECT_FALSE(restored.RestoreVariableDb(cursor));
        EXPECT_TRUE(cursor.overrun());
        // The definitions are not filled in when the section fails.
        EXPECT_TRUE(restored.definitions.empty());
    }
    ByteWriter absurd;
    // A type count of 0x7FFFFFFF with four bytes behind it must fail in the same way as a section
    // cut short, and without a message.
    absurd.U8(111).I32(0x7FFFFFFF).I32(-2);
    SaveStreamCursor cursor(absurd.bytes());
    Database restored;
    EXPECT_FALSE(restored.RestoreVariableDb(cursor));
    EXPECT_TRUE(cursor.overrun());
    EXPECT_TRUE(reports.messageBoxes().empty());
}

void RestoreWithoutTheProject() {
    SetMessageBoxSink([](const std::string& text, const std::string&, MessageBoxButtons) {
        std::fprintf(stderr, "MESSAGE[%s]\n", text::Cp932ToUtf8(text).c_str());
    });
    // The handler only prints and returns. The exit code 1 that the test expects must therefore
    // come from the ending itself, after the handler has run.
    SetFatalEndHandler([](int code, const std::string& why) { std::fprintf(stderr, "END[%d %s]\n", code, why.c_str()); });
    // The relative path works because the fixture has made the game folder the current one. The
    // ".dat" is left in place, so the missing definitions alone cause the end.
    std::remove("Data/BasicData/CDataBase.project");
    Database restored;
    SaveStreamCursor cursor(SaveSection());
    restored.RestoreVariableDb(cursor);
    // Reached only if the restore returns; code 0 then makes the test fail.
    std::exit(0);
}

TEST_F(GameDataLoad, ASaveLoadWithoutTheDefinitionsFileEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RestoreWithoutTheProject(), testing::ExitedWithCode(1),
                "MESSAGE\\[データベースファイル読み込みに失敗、強制終了します。.*\n"
                "END\\[1 the game ended: a database file is missing\\]");
}

}  // namespace
}  // namespace vorn
