// Common events: the record and table, "BasicData\CommonEvent.dat" read from
// a hand-built file, its reports, and the writer.
#include "game/data/common_event.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/core/error_box.h"
#include "game/data/common_event_writer.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/common_event_fixture.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::CommonEventFixture;

// Kept in UTF-8, while the boxes carry CP932: a box's text goes through Cp932ToUtf8 before it is
// compared with this. The CR LF is part of the match.
const char* const kWrongVersionText =
    "コモンイベントファイルの読み込みに失敗しました。\r\n"
    "データのバージョンが違う可能性があります、最新ツールでロードしてください。";

// The trigger byte packs two values, the condition operator in the high four bits and the start
// type in the low four. So 0x20 is operator 2 with start type 0, and SetTrigger with start type 2
// and operator 5 gives 5 * 16 + 2 = 0x52.
TEST(CommonEventRecord, NewRecordsAndTables) {
    CommonEvent e;
    EXPECT_EQ(e.trigger, 0x20);
    EXPECT_EQ(e.startType(), kCommonEventByCall);
    EXPECT_EQ(e.conditionOperator(), 2);
    EXPECT_EQ(e.conditionVariable, 2000000);
    // A new record is not empty: it has one blank command and one zero extra byte. A read that
    // brings no extra bytes leaves that zero in place, which the reading and writing tests below
    // count on.
    ASSERT_EQ(e.commands.size(), 1u);
    EXPECT_EQ(e.commands[0], EventCommand());
    EXPECT_EQ(e.extraBytes, std::vector<uint8_t>{0});
    EXPECT_EQ(e.parameterNames.size(), 10u);
    EXPECT_EQ(e.parameterKinds, std::vector<uint8_t>(10));
    EXPECT_EQ(e.parameterChoiceTexts.size(), 10u);
    EXPECT_EQ(e.parameterChoiceValues.size(), 10u);
    EXPECT_EQ(e.parameterDefaults, std::vector<int32_t>(5));
    EXPECT_TRUE(e.HasDefaultParameters());
    // The sixth value is 0 like the other five, so the length of the list alone makes the answer
    // false.
    e.parameterDefaults.push_back(0);
    EXPECT_FALSE(e.HasDefaultParameters());

    e.SetTrigger(kCommonEventParallelWhile, 5);
    EXPECT_EQ(e.trigger, 0x52);

    // A blank command goes where it is asked, clamped to the list.
    e.commands = {EventCommand({101}), EventCommand({102})};
    // Two commands leave the places 0 to 2. Position 5 becomes 2, the end; -3 becomes 0; 1 stays
    // between the two. The insertion goes into a copy, so each turn starts from two commands
    // again.
    for (auto [position, at] : {std::pair{5, 2}, {-3, 0}, {1, 1}}) {
        CommonEvent c = e;
        EXPECT_TRUE(c.InsertBlankCommand(position));
        ASSERT_EQ(c.commands.size(), 3u);
        EXPECT_EQ(c.commands[static_cast<size_t>(at)], EventCommand()) << position;
    }

    // A new table has ten records numbered by position. The loader tests below take a count of 10
    // as the sign that nothing was read into the table.
    CommonEventTable table;
    ASSERT_EQ(table.count(), 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(table.Find(i)->number, i);
    EXPECT_EQ(table.Find(10), nullptr);
    EXPECT_EQ(table.Find(-1), nullptr);
    table.events[3].name = "kept";
    // Resize numbers the records by position again, those that stay included: the 42 set by hand
    // is back to 9 afterwards, while the name of record 3 is left alone.
    table.events[9].number = 42;
    table.Resize(12);
    EXPECT_EQ(table.events[3].name, "kept");
    EXPECT_EQ(table.events[9].number, 9);
    EXPECT_EQ(table.events[11].number, 11);
    // A negative size counts as 0 and empties the table.
    table.Resize(-4);
    EXPECT_EQ(table.count(), 0);
}

// The same image is read twice, with the fixture's seeds and then with three zero seeds, and both
// must give the same table and offsets. A stoppedAt equal to the plain size shows that the parser
// went through to the last byte.
TEST(CommonEventFile, TheHandBuiltFileReads) {
    CommonEventFixture f = test::BuildCommonEventFixture();
    for (auto seeds : {CommonEventFixture::kSeeds, std::array<uint8_t, 3>{}}) {
        CommonEventTable table;
        CommonEventFileInfo info;
        ASSERT_EQ(ParseCommonEventFile(f.File(seeds), table, &info), CommonEventFileStatus::Ok);
        EXPECT_EQ(table, CommonEventFixture::Expected());
        EXPECT_EQ(info.count, 3);
        EXPECT_EQ(info.stoppedAt, f.plain.size());
        ASSERT_EQ(info.records.size(), 3u);
        // With this format byte the record ends early, so endByte stays unset. A missing end byte
        // is not counted as a wrong one: the count below is still 0.
        EXPECT_EQ(info.records[1].formatByte, kCommonEventNoParameters);
        EXPECT_FALSE(info.records[1].endByte);
        EXPECT_EQ(info.WrongByteCount(), 0u);
    }
    // The edge cases the fixture holds, spelled out.
    CommonEventTable table;
    ASSERT_EQ(ParseCommonEventFile(f.File(), table), CommonEventFileStatus::Ok);
    ASSERT_EQ(table.count(), 3);
    // A record's number comes from its position, whatever number the file stores, so it agrees
    // with the index.
    EXPECT_EQ(table.events[0].number, 0);  // stored as 7
    EXPECT_EQ(table.events[2].number, 2);  // stored as 99
    EXPECT_EQ(table.events[0].parameterNames[3], "");
    // Stored names are laid over the ten of a new record, so the list is at least 10 long and
    // grows to 12 for record 2. Kinds are emptied before the read, so their count is the stored
    // one: 3 here, 0 in record 2.
    EXPECT_EQ(table.events[0].parameterNames.size(), 10u);
    EXPECT_EQ(table.events[0].parameterKinds.size(), 3u);
    EXPECT_TRUE(table.events[1].commands.empty());
    EXPECT_EQ(table.events[1].extraBytes, std::vector<uint8_t>{0});
    EXPECT_TRUE(table.events[1].HasDefaultParameters());
    EXPECT_TRUE(table.events[2].parameterKinds.empty());
    EXPECT_EQ(table.events[2].parameterNames.size(), 12u);
}

TEST(CommonEventFile, RecordsAreReadInPlaceAndListsNeverShrink) {
    // A file of one record whose counts are smaller than the lists it is
    // read into; negative counts read nothing.
    CommonEvent stored;
    // Each list here is shorter than the one it is read over: one name against 12, one default
    // against 8, one text against 3. What is left past the first entry shows which lists are
    // emptied before the read.
    stored.parameterNames = {"n0"};
    stored.parameterKinds = {7};
    stored.parameterChoiceTexts = {{"t"}};
    stored.parameterChoiceValues = {};
    stored.parameterDefaults = {1};
    test::ByteWriter b;
    test::AppendCommonEventRecord(b, stored, 0, 0x8F);
    CommonEvent record;
    record.parameterNames.assign(12, "old");
    record.parameterKinds.assign(12, 9);
    record.parameterChoiceTexts[0] = {"old0", "old1", "old2"};
    record.parameterDefaults.assign(8, -1);
    RecordReader reader(b.bytes());
    ASSERT_TRUE(ReadCommonEvent(reader, record));
    EXPECT_EQ(reader.remaining(), 0u);
    // The stored count of 1 overwrites entry 0 and leaves the other eleven. A record that is read
    // into twice therefore keeps old entries past the second count, so a caller who wants just the
    // stored values has to start from a new record.
    EXPECT_EQ(record.parameterNames.size(), 12u);
    EXPECT_EQ(record.parameterNames[0], "n0");
    EXPECT_EQ(record.parameterNames[1], "old");
    EXPECT_EQ(record.parameterKinds, std::vector<uint8_t>{7});  // emptied first
    // The inner lists follow the same rule: "t" replaces "old0" and the two texts behind it stay.
    EXPECT_EQ(record.parameterChoiceTexts[0], (std::vector<std::string>{"t", "old1", "old2"}));
    EXPECT_EQ(record.parameterDefaults, (std::vector<int32_t>{1, -1, -1, -1, -1, -1, -1, -1}));

    test::ByteWriter negative;
    // The fields in file order: start byte, number, trigger, condition variable and value, two
    // setting bytes, name, the counts of commands and extra bytes, and the format byte. The loop
    // then gives the five parameter lists a count of -1 each, and the last byte ends the record.
    negative.U8(0x8E).I32(0).U8(0x20).I32(2000000).I32(0).U8(0).U8(0).Str32("neg");
    negative.I32(-1).I32(-5).U8(0x8F);  // no commands, no extra bytes and no extra text
    for (int i = 0; i < 5; ++i) negative.I32(-1);
    negative.U8(0x8F);
    CommonEvent fresh;
    fresh.extraText = "kept";
    RecordReader negReader(negative.bytes());
    CommonEventRecordInfo info;
    ASSERT_TRUE(ReadCommonEvent(negReader, fresh, &info));
    EXPECT_EQ(negReader.remaining(), 0u);
    // What a negative count leaves depends on the list. Commands and kinds end up empty, even
    // without the blank command of a new record, while the names keep their ten entries.
    EXPECT_TRUE(fresh.commands.empty());
    EXPECT_EQ(fresh.extraText, "kept");
    EXPECT_TRUE(fresh.parameterKinds.empty());
    EXPECT_EQ(fresh.parameterNames.size(), 10u);
    EXPECT_EQ(info.endByte, 0x8F);
}

// Reads the file bytes into a table of one record named "before".
std::pair<CommonEventFileStatus, CommonEventTable> ReadOver(const std::vector<uint8_t>& file,
                                                            CommonEventFileInfo* info = nullptr) {
    // One record named "before" differs from a new table of ten and from the fixture's three, so
    // the caller can tell whether the parser wrote to the table.
    CommonEventTable table;
    table.Resize(1);
    table.events[0].name = "before";
    CommonEventFileStatus status = ParseCommonEventFile(file, table, info);
    return {status, table};
}

// A refused file must leave the caller's table as it was. The wrong closing marker is the
// exception: the status is a failure, yet the table already holds the file's three records.
TEST(CommonEventFile, MarkersAndDamage) {
    CommonEventFixture f = test::BuildCommonEventFixture();
    struct Case {
        const char* what;
        CommonEventFixture file;
        CommonEventFileStatus status;
        int32_t countAfter;  // 1: the table as it was
        size_t stopsAt;      // Damaged: just after the refused field
    };
    // A count too large for the bytes behind it is refused as soon as it is read, so stopsAt is
    // the count's offset plus its own 4 bytes. The smallest record takes 29 bytes: with 100 bytes
    // after the count, 100 / 29 = 3 records could fit and a count of 4 is refused.
    const Case cases[] = {
        {"opening marker", CommonEventFixture(f).PatchByte(f.openingAt, 0x8E),
         CommonEventFileStatus::WrongOpeningMarker, 1, 0},
        {"closing marker", CommonEventFixture(f).PatchByte(f.closingAt, 0x00),
         CommonEventFileStatus::WrongClosingMarker, 3, 0},
        {"absurd count", CommonEventFixture(f).Patch(f.countAt, 0x7FFFFFFF),
         CommonEventFileStatus::Damaged, 1, f.countAt + 4},
        {"negative count", CommonEventFixture(f).Patch(f.countAt, -1),
         CommonEventFileStatus::Damaged, 1, f.countAt + 4},
        // The closing marker read as a fourth record's start, its number cut short.
        // A record takes at least its start byte, number, trigger, condition,
        // setting bytes, empty name, two counts and format byte: one more
        // than the bytes after the count hold that way is refused there.
        {"count past the smallest records",
         CommonEventFixture(f).Patch(
             f.countAt, static_cast<int32_t>((f.plain.size() - f.countAt - 4) / (1 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 4 + 1) + 1)),
         CommonEventFileStatus::Damaged, 1, f.countAt + 4},
        {"more records than stored", CommonEventFixture(f).Patch(f.countAt, 4),
         CommonEventFileStatus::Damaged, 1, f.closingAt + 1},
        {"absurd command count", CommonEventFixture(f).Patch(f.commandCountAt, 1 << 28),
         CommonEventFileStatus::Damaged, 1, f.commandCountAt + 4},
        {"absurd name count", CommonEventFixture(f).Patch(f.nameCountAt, 0x7FFFFFFF),
         CommonEventFileStatus::Damaged, 1, f.nameCountAt + 4},
        {"absurd inner list", CommonEventFixture(f).Patch(f.firstTextListAt, 0x40000000),
         CommonEventFileStatus::Damaged, 1, f.firstTextListAt + 4},
        {"absurd defaults", CommonEventFixture(f).Patch(f.defaultCountAt, 0x7FFFFFF0),
         CommonEventFileStatus::Damaged, 1, f.defaultCountAt + 4},
    };
    for (const Case& c : cases) {
        CommonEventFileInfo info;
        auto [status, table] = ReadOver(c.file.File(), &info);
        EXPECT_EQ(status, c.status) << c.what;
        // The two marker cases expect 0 here; an offset is given where the status is Damaged.
        EXPECT_EQ(info.damagedAt, c.stopsAt) << c.what;
        EXPECT_EQ(table.count(), c.countAfter) << c.what;
        if (c.countAfter == 1) {
            EXPECT_EQ(table.events[0].name, "before") << c.what;
        }
    }
    // Cut anywhere, the file is damaged (or, cut at the closing marker,
    // short of it) and nothing outside it is read.
    std::vector<uint8_t> whole = f.File();
    // The sizes run from an empty file to one byte short of the whole. That last one is Damaged
    // too and leaves the table alone, unlike a closing marker that is present but wrong.
    for (size_t size = 0; size < whole.size(); ++size) {
        auto [status, table] =
            ReadOver(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        EXPECT_EQ(status, CommonEventFileStatus::Damaged) << size;
        EXPECT_EQ(table.events[0].name, "before") << size;
    }
}

TEST(CommonEventFile, WrongFormatAndEndBytesAreCountedAndReadingGoesOn) {
    CommonEventFixture f = test::BuildCommonEventFixture();
    CommonEventFileInfo info;
    // Two of the patches fall in record 0 and one in record 2, hence the count of 3. These bytes
    // are noted in the info and change neither the status nor the values read.
    auto [status, table] = ReadOver(CommonEventFixture(f)
                                        .PatchByte(f.formatByteAt[0], 0x90)
                                        .PatchByte(f.endByteAt, 0x00)
                                        .PatchByte(f.lastEndByteAt, 0x8E)
                                        .File(),
                                    &info);
    ASSERT_EQ(status, CommonEventFileStatus::Ok);
    EXPECT_EQ(table, CommonEventFixture::Expected());
    EXPECT_EQ(info.WrongByteCount(), 3u);
    EXPECT_TRUE(info.records[0].WrongFormatByte());
    EXPECT_TRUE(info.records[0].WrongEndByte());
    EXPECT_FALSE(info.records[2].WrongFormatByte());
    EXPECT_TRUE(info.records[2].WrongEndByte());
}

// The expected bytes come from the test's own layout code, so a mistake in the writer is not
// repeated in what it is compared with. Reading the file back then checks the writer against the
// parser.
TEST(CommonEventFile, TheWriterLaysRecordsOutAsTheFormatSays) {
    CommonEventTable table = CommonEventFixture::Expected();
    table.Resize(5);
    table.events[3].commands.push_back(EventCommand({121, 2000000, 1, 0, 0x10C}));
    table.events[4].extraBytes.clear();
    table.events[4].parameterChoiceValues[9] = {1, 2, 3};
    // Fixed seeds make the output repeatable, which the comparison byte for byte needs. The source
    // repeats its last entry, so it serves the second build below as well.
    FixedSeedSource seeds({CommonEventFixture::kSeeds});
    std::optional<std::vector<uint8_t>> file = BuildCommonEventFile(table, seeds);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, test::CommonEventFileBytes(table, CommonEventFixture::kSeeds));
    CommonEventTable back;
    ASSERT_EQ(ParseCommonEventFile(*file, back), CommonEventFileStatus::Ok);
    table.events[4].extraBytes = {0};  // no extra bytes read onto a new record keeps its one byte
    EXPECT_EQ(back, table);

    // A command beyond its record's limits cannot be stored.
    table.events[1].commands.push_back(EventCommand(std::vector<int32_t>(128, 1)));
    EXPECT_FALSE(BuildCommonEventFile(table, seeds));
}

class CommonEventFolder : public ::testing::Test {
  protected:
    // The folder must exist before cwd can enter it, so dir is declared first. Destruction runs
    // the other way round, and cwd is gone before dir is.
    CommonEventFolder() : cwd(dir.path()) {}
    void Write(const std::vector<uint8_t>& bytes) {
        dir.Write("Data/BasicData/CommonEvent.dat", std::string(bytes.begin(), bytes.end()));
    }
    // An ASSERT cannot be used in a function that returns a value, so a wrong count is noted and
    // the test goes on. The check for an empty list keeps the indexing below within bounds.
    static std::pair<std::string, std::string> OnlyBox(const test::ReportRecorder& r) {
        EXPECT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_TRUE(r.errorBoxes().empty());
        if (r.messageBoxes().empty()) return {};
        return {text::Cp932ToUtf8(r.messageBoxes()[0].text),
                text::Cp932ToUtf8(r.messageBoxes()[0].caption)};
    }

    test::TempDir dir;
    test::ScopedCwd cwd;
};

TEST_F(CommonEventFolder, LoadsFromTheDataFolder) {
    CommonEventFixture f = test::BuildCommonEventFixture();
    std::vector<uint8_t> file = f.File();
    dir.Write("DATA/basicdata/COMMONEVENT.DAT",
              std::string(file.begin(), file.end()));  // any case on disk
    test::ReportRecorder reports;
    CommonEventTable table;
    // The name asked for differs in case from the one on disk, so the lookup has to ignore case in
    // the folders as well as in the file name.
    EXPECT_TRUE(table.LoadCommonEventFile(kCommonEventFileName));
    EXPECT_EQ(table, CommonEventFixture::Expected());
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(CommonEventFolder, EachFailureGivesItsReport) {
    CommonEventFixture f = test::BuildCommonEventFixture();
    {
        // Nothing has been written yet, so this is the missing file. It has a text and caption of
        // its own, and the table stays as new. The block ends this recorder before the loop makes
        // others.
        test::ReportRecorder reports;
        CommonEventTable table;
        EXPECT_FALSE(table.LoadCommonEventFile(kCommonEventFileName));
        auto [text, caption] = OnlyBox(reports);
        EXPECT_EQ(text, "コモンイベントデータの読み込みに失敗しました");
        EXPECT_EQ(caption, "読み込みエラー");
        EXPECT_EQ(reports.messageBoxes()[0].buttons, MessageBoxButtons::Ok);
        EXPECT_EQ(table, CommonEventTable());
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool loads;
        size_t boxes;     // of the wrong-version text
        int32_t records;  // in the table afterwards
    };
    std::vector<uint8_t> cut = f.File();
    // The file ends three bytes into its third record. The two whole records before it are not
    // kept: the table still has its ten new ones.
    cut.resize(f.recordAt[2] + 3);
    // Three outcomes: a wrong marker fails without a box, a damaged file fails with one box, and
    // wrong format or end bytes load with one box per wrong byte, so two end bytes give two boxes.
    const Case cases[] = {
        {"wrong opening marker", CommonEventFixture(f).PatchByte(f.openingAt, 0).File(), false, 0,
         10},
        {"wrong closing marker", CommonEventFixture(f).PatchByte(f.closingAt, 0).File(), false, 0,
         3},
        {"wrong format byte", CommonEventFixture(f).PatchByte(f.formatByteAt[2], 0x90).File(), true,
         1, 3},
        {"wrong end bytes",
         CommonEventFixture(f).PatchByte(f.endByteAt, 0).PatchByte(f.lastEndByteAt, 1).File(), true,
         2, 3},
        {"cut off", cut, false, 1, 10},
        {"shorter than its header", {1, 2, 3}, false, 1, 10},
    };
    for (const Case& c : cases) {
        Write(c.file);
        test::ReportRecorder reports;
        CommonEventTable table;
        EXPECT_EQ(table.LoadCommonEventFile(kCommonEventFileName), c.loads) << c.what;
        EXPECT_EQ(table.count(), c.records) << c.what;
        EXPECT_TRUE(reports.errorBoxes().empty()) << c.what;
        ASSERT_EQ(reports.messageBoxes().size(), c.boxes) << c.what;
        for (const auto& box : reports.messageBoxes()) {
            EXPECT_EQ(text::Cp932ToUtf8(box.text), kWrongVersionText) << c.what;
            EXPECT_EQ(text::Cp932ToUtf8(box.caption), "読み込み失敗") << c.what;
            EXPECT_EQ(box.buttons, MessageBoxButtons::Ok) << c.what;
        }
    }
    // A plain file is read without a check.
    std::vector<uint8_t> plain = f.File({0, 0, 0});
    // Byte 2 is the check byte, the one whose change ends the program in the death test below.
    // With zero seeds it is not looked at.
    plain[2] = 0x77;
    Write(plain);
    test::ReportRecorder reports;
    CommonEventTable table;
    EXPECT_TRUE(table.LoadCommonEventFile(kCommonEventFileName));
    EXPECT_TRUE(reports.messageBoxes().empty());
}

// Runs in the death test's child process. The sink writes the box to stderr because that is where
// EXPECT_EXIT looks for its text. Exit code 0 is reached if the load returns, and fails the test,
// which expects 1.
void LoadTamperedCommonEvents(const std::string& folder) {
    SetErrorBoxSink([](const std::string& a, const std::string&, const std::string&) {
        std::fprintf(stderr, "BOX[%s]\n", text::Cp932ToUtf8(a).c_str());
    });
    test::ScopedCwd cwd(folder);
    CommonEventTable table;
    table.LoadCommonEventFile(kCommonEventFileName);
    std::exit(0);
}

using CommonEventFolderDeathTest = CommonEventFolder;

TEST_F(CommonEventFolderDeathTest, ATamperedFileEndsTheProgram) {
    // In this style the child starts the test program afresh and runs this test up to EXPECT_EXIT,
    // so it makes its own folder and file first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<uint8_t> file = test::BuildCommonEventFixture().File();
    file[2] ^= 0x01;
    Write(file);
    // Four backslashes in this literal are two in the pattern, which match one in the printed
    // path.
    EXPECT_EXIT(LoadTamperedCommonEvents(dir.path()), testing::ExitedWithCode(1),
                "BOX\\[ファイル Data\\\\BasicData\\\\CommonEvent.dat が改竄されたか");
}

}  // namespace
}  // namespace vorn
