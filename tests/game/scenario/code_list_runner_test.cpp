/*
 * Steps parsed scenario events through RunScenarioCodeList and checks what they leave behind:
 * common event calls, history rows in type 17 of the variable database and the event's own end
 * state. Events are written as text and parsed first, so the codes stepped here come from the
 * parser. Running changes an event, so a test that needs a second run works on copies, and it
 * resets the shared variables and recorded calls where they matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/database.h"
#include "game/scenario/code_list_runner.h"
#include "game/scenario/name_maps.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::CommonEventCall;
using test::S;
using Calls = std::vector<CommonEventCall>;

constexpr int32_t kToday = 2100000;

class CodeListRunner : public test::ScenarioTest {
protected:
    CodeListRunner() {
        useVariableDb = true;
        Database db;
        db.types.resize(18);
        db.definitions.resize(18);
        // Five rows exist beforehand, so the first new event name lands in row 5. The columns take
        // the name, the number of runs and the value of kToday at the last run.
        db.types[17] = test::TypedRows(5, {kDbKindString, kDbKindInt, kDbKindInt});
        VariableDatabase() = db;
        variables[kToday] = 30;
    }
    // Steps until the runner answers true; the number of false answers.
    static int RunToEnd(ScenarioEvent& e, int limit = 100) {
        // The limit keeps an event that never finishes from hanging the test; the result is then
        // 100.
        int steps = 0;
        while (!RunScenarioCodeList(e) && steps < limit) ++steps;
        return steps;
    }
    // Puts the name X and an empty condition header before the body, so the events built here
    // share one history name.
    ScenarioEvent Event(const std::vector<std::string>& body) {
        std::vector<std::string> lines{"イベント名,X", "条件終了"};
        lines.insert(lines.end(), body.begin(), body.end());
        return Parse("Event_Auto/x.txt", lines);
    }
};

TEST_F(CodeListRunner, StepsOfSmallEvents) {
    ScenarioEvent none = Event({});
    EXPECT_FALSE(RunScenarioCodeList(none));
    EXPECT_TRUE(RunScenarioCodeList(none));

    ScenarioEvent one = Event({"＠,Alice,こんにちは"});
    ASSERT_EQ(one.codeInts.size(), 1u) << "one spoken message";
    // One step goes to the start, one to the message, and the third finds nothing left; the event
    // without codes above needs one step less.
    EXPECT_FALSE(RunScenarioCodeList(one));
    EXPECT_FALSE(RunScenarioCodeList(one));
    EXPECT_TRUE(RunScenarioCodeList(one));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, 120);
    EXPECT_EQ(calls[0].integers, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(calls[0].strings, std::vector<std::string>{one.codeTexts[0][0]});
}

TEST_F(CodeListRunner, HistoryRows) {
    ScenarioEvent e = Event({});
    const ScenarioEvent copy = e;
    RunToEnd(e);
    ASSERT_TRUE(EventIndexMap().contains("X"));
    EXPECT_EQ(EventIndexMap()["X"], 5);
    EXPECT_EQ(VariableDatabase().GetDbStringValue(17, 5, 0), "X");
    EXPECT_EQ(VariableDatabase().GetDbIntValue(17, 5, 1), 1);
    EXPECT_EQ(VariableDatabase().GetDbIntValue(17, 5, 2), 30);
    variables[kToday] = 31;
    ScenarioEvent again = copy;
    RunToEnd(again);
    // The second run finds row 5 by its name, so the count goes from 1 to 2 and no seventh row
    // appears.
    EXPECT_EQ(VariableDatabase().GetDbIntValue(17, 5, 1), 2);
    EXPECT_EQ(VariableDatabase().GetDbIntValue(17, 5, 2), 31);
    EXPECT_EQ(VariableDatabase().GetDbDataCount(17), 6);
}

TEST_F(CodeListRunner, WithoutTheHistoryTypeNothingIsWritten) {
    VariableDatabase() = Database{};
    ScenarioEvent e = Event({});
    RunToEnd(e);
    // An entry in the map would point to a row that was never made.
    EXPECT_FALSE(EventIndexMap().contains("X"));
    EXPECT_EQ(VariableDatabase().GetDbTypeCount(), 0);
}

TEST_F(CodeListRunner, Branches) {
    // Alice's strength against 1, then the first or the second body.
    ScenarioEvent e = Event({"条件分岐,${Alice:筋力},1,と同じ", "＠,Alice,一", "条件以外", "＠,Bob,二",
                             "条件終了", "＠,Carol,三"});
    for (int32_t value : {1, 0}) {
        variables[1102000100] = value;
        calls.clear();
        ScenarioEvent run = e;
        RunToEnd(run);
        std::vector<int32_t> speakers;
        for (const CommonEventCall& c : calls) speakers.push_back(c.integers[0]);
        EXPECT_EQ(speakers, value == 1 ? (std::vector<int32_t>{1, 3}) : (std::vector<int32_t>{2, 3})) << value;
    }
}

TEST_F(CodeListRunner, ChoiceJumpAndEnd) {
    ScenarioEvent e = Event({"選択肢初期化", "選択肢追加,A,a", "選択肢追加,B,b", "選択肢追加,C,c", "選択肢実行",
                             "ラベル,a", "＠,Alice,A", "イベント終了", "ラベル,b", "＠,Bob,B", "イベント終了",
                             "ラベル,c", "＠,Carol,C"});
    // Choices count from 0, so 1 takes the second one, label b.
    variables[2800003] = 1;
    ScenarioEvent run = e;
    RunToEnd(run);
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], (CommonEventCall{121, {-1}, {}}));
    EXPECT_EQ(calls[1].number, 121);
    EXPECT_EQ(calls[1].integers, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(calls[1].strings.size(), 2u);
    EXPECT_EQ(calls[4], (CommonEventCall{121, {-2}, {}}));
    ASSERT_EQ(calls.size(), 6u) << "one message after the jump, then the end";
    EXPECT_EQ(calls[5].integers[0], 2);  // Bob, behind label b
    // The end moves the counter far past the last code, so a further step answers true at once.
    EXPECT_EQ(run.programCounter, 1000000);
    EXPECT_TRUE(RunScenarioCodeList(run)) << "ended stays ended";

    // These are the nearest values outside the three choices 0 to 2.
    for (int32_t outside : {-1, 3}) {
        variables[2800003] = outside;
        calls.clear();
        ScenarioEvent other = e;
        RunToEnd(other);
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[5].integers[0], 1) << "no jump: the code after the choices follows";
    }
}

TEST_F(CodeListRunner, VanishJumpAndEmptyCodes) {
    ScenarioEvent e = Event({"ジャンプ,end", "＠,Alice,skipped", "ラベル,end", "BGM,x", "イベント消滅", "＠,Bob,no"});
    // Made after parsing, so the one box counted below comes from running the empty code of BGM.
    // That code does not stop the event: the vanish behind it still takes effect.
    test::ReportRecorder reports;
    RunToEnd(e);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(e.vanished);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("コードリストがありません"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, e.path);
}

}  // namespace
}  // namespace vorn
