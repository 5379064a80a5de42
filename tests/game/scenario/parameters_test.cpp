/*
 * Checks how texts such as "${Alice:筋力}" become variable IDs and then values.
 * ResolveScenarioParameter turns one parameter into an ID, and ExpandScenarioParameters replaces
 * the parameters inside a text with values, which here come from the fixture's variable map.
 * Failures show as error boxes collected by a ReportRecorder, and the event passed along supplies
 * the path and command number for their location line.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/scenario/scenario_parameters.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;

class ScenarioParameters : public test::ScenarioTest {
protected:
    ScenarioEvent event{"Event_Auto\\p.txt", 0};
};

TEST_F(ScenarioParameters, Resolve) {
    // An ID is 1102000000 + 100 * character number + item number: Alice (1) with 魅力 (5) gives
    // 1102000105. An unknown item gives 0 without a box; a missing "${" or a name with a negative
    // number gives -1 with one.
    struct Case {
        std::string parameter;
        int32_t id;
        size_t reports;
    } cases[] = {
        {"${Carol:筋力}", 1102000300, 0},
        {"${Alice:魅力}", 1102000105, 0},
        {"${主人公:意志}", 1102000004, 0},
        {"${Carol:怪力}", 0, 0},
        {"${Stranger:生命}", 1102000002, 0},  // a name the map lacks reads as the hero
        {"Carol:筋力", -1, 1},
        {"${なし:筋力}", -1, 1},
        {"${中央:筋力}", -1, 1},
        {"${", 0, 0},
    };
    for (const Case& c : cases) {
        test::ReportRecorder reports;
        EXPECT_EQ(ResolveScenarioParameter(event, S(c.parameter)), c.id) << c.parameter;
        EXPECT_EQ(reports.errorBoxes().size(), c.reports) << c.parameter;
    }
}

TEST_F(ScenarioParameters, ReportsCarryTheLocation) {
    event.programCounter = 4;
    test::ReportRecorder reports;
    ResolveScenarioParameter(event, S("${なし:筋力}"));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("以下のキャラが見つかりません"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, S("なし"));
    EXPECT_EQ(reports.errorBoxes()[0].line3, S("ファイル「Event_Auto\\p.txt」  イベントコマンド 4個目"));
}

TEST_F(ScenarioParameters, LongLocationIsCutAtACharacter) {
    event.path = S(std::string(300, 'x') + "ア");
    const std::string location = FormatScenarioErrorLocation(event);
    EXPECT_LE(location.size(), 259u);
    // Five characters of two bytes each in CP932, hence 10.
    EXPECT_EQ(location.substr(0, 10), S("ファイル「"));
    // The text has 4 bytes; a cut at 3 would split the second character, so 2 bytes remain.
    EXPECT_EQ(CutSjisText(S("アイ"), 3), S("ア"));
    EXPECT_EQ(CutSjisText("abc", 5), "abc");
}

TEST_F(ScenarioParameters, Expand) {
    variables[1102000100] = 42;
    variables[1102000301] = -7;
    // A parameter that fails leaves nothing in the text, one without its closing brace runs to the
    // end of the text, and a lone "$" or "{" is copied.
    struct Case {
        std::string text, expanded;
        size_t reports;
    } cases[] = {
        {"a${Alice:筋力}b", "a42b", 0},
        {"${Alice:筋力}${Carol:敏捷}", "42-7", 0},
        {"x${Alice:怪力}y", "xy", 1},
        {"x${なし:筋力}y", "xy", 1},
        {"x${Alice:筋力", "x42", 0},
        {"$${Alice:筋力}{", "$42{", 0},
        {"no parameter", "no parameter", 0},
    };
    for (const Case& c : cases) {
        test::ReportRecorder reports;
        EXPECT_EQ(ExpandScenarioParameters(event, S(c.text)), S(c.expanded)) << c.text;
        EXPECT_EQ(reports.errorBoxes().size(), c.reports) << c.text;
    }
}

TEST_F(ScenarioParameters, UnknownItemNamesTheParameter) {
    test::ReportRecorder reports;
    ExpandScenarioParameters(event, S("${Alice:怪力}"));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("対象となるパラメータが見つかりませんでした。"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, S("Alice 怪力"));
}

}  // namespace
}  // namespace vorn
