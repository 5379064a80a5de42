#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario/dungeon.h"
#include "game/scenario/scenario_event.h"
#include "game/scenario/scenario_line.h"
#include "media/media.h"
#include "tests/game/scenario/scenario_fixture.h"
#include "tests/support/log_lines.h"

namespace vorn {
namespace {

using test::S;

std::vector<std::string> Split(const std::string& line) {
    ScenarioFields fields;
    SplitScenarioLine(line, fields);
    std::vector<std::string> kept;
    for (const std::string& field : fields)
        if (!field.empty()) kept.push_back(field);
    return kept;
}

TEST(ScenarioLine, SplitsAtCommasAndTabsWithoutBlanks) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,,b", {"a", "<>", "<>", "b"}},
        {",x", {"<>", "x"}},
        {"x,", {"x"}},
        {"x,,", {"x", "<>"}},
        {"a b , c", {"ab", "c"}},
        {"a, ,b", {"a", "<>", "b"}},
        {"a\tb,c", {"a", "b", "c"}},
        {"a\t,b", {"a", "b"}},
        {S("本　文,ソ"), {S("本　文"), S("ソ")}},  // full-width blanks stay; 0x5C trail bytes too
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.fields) << c.line;
}

TEST(ScenarioLine, KeepsFifteenFields) {
    std::string line;
    for (int i = 1; i <= 17; ++i) line += std::to_string(i) + ",";
    ScenarioFields fields;
    SplitScenarioLine(line, fields);
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[14], "15");
    SplitScenarioLine("only", fields);  // a shorter line clears the rest
    EXPECT_EQ(fields[0], "only");
    EXPECT_EQ(fields[1], "");
    EXPECT_EQ(fields[14], "");
}

TEST(ScenarioLine, IgnoredLines) {
    struct Case {
        std::string line;
        bool ignored;
    } cases[] = {{"#a,b", true}, {",a", true}, {"   ", true}, {"<>,a", true}, {"a,#", false}, {" #a", false}};
    for (const Case& c : cases) {
        ScenarioFields fields;
        SplitScenarioLine(c.line, fields);
        EXPECT_EQ(IsIgnoredScenarioLine(c.line, fields), c.ignored) << c.line;
    }
}

TEST(ScenarioLine, TypedLineBreaks) {
    const struct {
        std::string typed, held;
    } cases[] = {
        {"a\\nb", "a\nb"},
        {"\\n\\n", "\n\n"},
        {"a\\\\nb", "a\\\nb"},        // the second backslash and the n
        {"\\c[2]a\\", "\\c[2]a\\"},  // other escapes and a last backslash stay
        {S("ソn表n"), S("ソn表n")},  // second bytes 0x5C are no backslash
    };
    for (const auto& c : cases) EXPECT_EQ(TypedLineBreaks(c.typed), c.held) << c.typed;
}

TEST(ScenarioLine, SjisFindSkipsTrailBytes) {
    const std::string text = S("表@ソn\\n");  // 表 and ソ end in 0x5C
    EXPECT_EQ(SjisFind(text, "\\n"), text.size() - 2);
    EXPECT_EQ(SjisFind(S("ア@"), "@"), 2u);
    EXPECT_EQ(SjisFind(S("ア"), "@"), std::string::npos);
    EXPECT_EQ(SjisFind("", "x"), std::string::npos);
}

TEST(ScenarioLine, LeadingNumber) {
    struct Case {
        const char* text;
        int32_t value;
        size_t used;
    } cases[] = {{"12ab", 12, 2}, {"-7", -7, 2}, {"x", 0, 0}, {"-", 0, 0}, {"99999999999", 2147483647, 11},
                 {"-99999999999", -2147483647 - 1, 12}, {"", 0, 0}};
    for (const Case& c : cases) {
        size_t used = 99;
        EXPECT_EQ(LeadingNumber(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

class ScenarioLineCut : public test::ScenarioTest {
protected:
    ScenarioLineCut() { ForgetReportedLines(); }
    // The lines of a file read through one reader, and what standard error
    // said meanwhile.
    std::vector<std::string> ReadAll(const std::string& relative, int bufferSize = kScenarioLineBuffer) {
        const StreamHandle stream = FileReadOpen(relative.c_str(), 0);
        EXPECT_NE(stream, 0u) << relative;
        ScenarioLineReader reader(stream, relative, bufferSize);
        std::vector<std::string> lines;
        std::string line;
        while (FileReadEof(stream) == 0 && reader.Read(line)) lines.push_back(line);
        FileReadClose(stream);
        return lines;
    }
    // What is said of the first cut of a file, at `line`.
    static std::string Said(const std::string& file, int line) {
        return "scenario file \"" + file + "\": line " + std::to_string(line) +
               " is longer than the 511 bytes a line is read in; its rest is read as line " +
               std::to_string(line + 1);
    }
    static std::string Err(const std::string& said) { return "vorn: " + said + "\n"; }
    test::ReportRecorder reports;
};

// A line is read in 511 bytes: one longer is cut there, its rest read as
// the next line, and the first cut of a file is named once. A line that
// fills the buffer and ends with it (its CR LF, or the LF of a CR the buffer
// took, comes next) or with the file is not cut.
TEST_F(ScenarioLineCut, ALongerLineIsCutAndTheFirstCutOfAFileNamedOnce) {
    const std::string a509(509, 'a'), a510(510, 'a'), a511(511, 'a');
    struct Case {
        std::string content;
        std::vector<std::string> lines;
        int cutLine;  // 0: none named
    } cases[] = {
        {a509 + "\r\nnext\r\n", {a509, "next"}, 0},
        {a510 + "\r\nnext\r\n", {a510 + "\r", "\nnext"}, 0},
        {a511 + "\r\nnext\r\n", {a511, "", "next"}, 0},
        {a511, {a511}, 0},
        {a511 + "b\r\n", {a511, "b"}, 1},
        // A double-byte character that does not fit comes whole next.
        {"x\r\n" + a510 + S("表") + "\r\n", {"x", a510, S("表")}, 2},
        // Two cuts in one file: the first is named.
        {"x\r\n" + std::string(600, 'b') + "\r\n" + std::string(600, 'c') + "\r\n",
         {"x", std::string(511, 'b'), std::string(89, 'b'), std::string(511, 'c'), std::string(89, 'c')}, 2},
    };
    test::TempDir logDir;
    SetStartupDirectory(logDir.path());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string file = "Data\\" + std::to_string(i) + ".txt";
        dir.Write("Data/" + std::to_string(i) + ".txt", c.content);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadAll(file), c.lines) << i;
        // Read again in the same run: nothing more is said.
        ReadAll(file);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.cutLine == 0) {
            EXPECT_EQ(err, "") << i;
            continue;
        }
        EXPECT_EQ(err, Err(Said(file, c.cutLine))) << i;
        const std::string log = test::ReadFile(logDir.path() + "/Log.txt");
        EXPECT_TRUE(test::StandsOnceAsALogLine(log, Said(file, c.cutLine))) << log;
    }
    SetStartupDirectory("");
}

// The lines of an event file and of a dungeon file are read so: a cut is
// named with the file as its boxes name it, in a dungeon file also where the
// cut line's rest is read inside an event block.
TEST_F(ScenarioLineCut, EventAndDungeonFilesNameTheirCut) {
    const std::string speech = "＠,Alice," + std::string(600, 's');
    testing::internal::CaptureStderr();
    test::ScenarioTest::Parse("Event_Auto/long.txt", {"条件終了", speech});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, Err(Said("Data\\Event_Auto\\long.txt", 2)));

    // The event's line is cut in its option count: its rest is the first
    // line of the event's block.
    dir.Write("Data/F/Dungeon/d.txt", "DUNGEON_SIZE,1,1\r\nDUNGEON_MAP\r\n1\r\nDUNGEON_MAPEND\r\n"
                                      "EVENT_START,0,0,Guard," + std::string(600, '0') +
                                            S("\r\n条件終了\r\nEVENT_END\r\n"));
    DungeonScenario dungeon;
    testing::internal::CaptureStderr();
    LoadDungeon(dungeon, "F", "d.txt");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, Err(Said("Data\\F\\Dungeon\\d.txt", 5)));
    EXPECT_EQ(dungeon.events.size(), 1u);
}

TEST(ScenarioEvent, StartsUnstartedAndCopiesByValue) {
    ScenarioEvent event("Event_Auto\\a.txt", 1);
    EXPECT_EQ(event.lastConditionIndex, -1);
    EXPECT_EQ(event.programCounter, -2);
    EXPECT_EQ(event.appearanceName, S("？？？？？"));
    EXPECT_EQ(event.appearancePlace, "<<NOTHING>>");
    EXPECT_EQ(event.dungeonEventIndex, -1);
    EXPECT_EQ(event.listKind, 1);
    AddScenarioCondition(event);
    AddScenarioCondition(event);
    EXPECT_EQ(event.lastConditionIndex, 1);
    EXPECT_EQ(event.conditionTexts.size(), 2u);

    ScenarioEvent copy = event;
    copy.programCounter = 5;
    copy.branchState = 1;
    copy.labels["x"] = 3;
    ScenarioEvent again = event;
    EXPECT_EQ(again.programCounter, -2);
    EXPECT_EQ(again.branchState, 0);
    EXPECT_TRUE(again.labels.empty());
}

}  // namespace
}  // namespace vorn
