#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario/scenario_event.h"
#include "game/scenario/scenario_line.h"
#include "tests/game/scenario/scenario_fixture.h"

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
