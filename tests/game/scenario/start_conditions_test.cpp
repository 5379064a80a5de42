/*
 * Checks the two tests an event's stored data goes through: the conditions that decide whether it
 * may start, and the comparisons of a conditional branch inside it. The fixture fills the shared
 * variable store and name maps with one fixed situation, and the tables state each expected answer
 * against it. Rows therefore depend on the fixture's numbers as well as on variables a test adds
 * before its loop. Error boxes are recorded too, since some malformed operators must be reported
 * while others just give an answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario/name_maps.h"
#include "game/scenario/start_conditions.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;

constexpr int32_t kToday = 2100000;
constexpr int32_t kHistory = 1117000000;
constexpr int32_t kFlags = 1118000000;
constexpr int32_t kStrength = 1102000000;

struct Condition {
    int32_t kind, value, op;
    std::string text;
};

// Each added condition grows the event's parallel condition lists by one element, so the add must
// come before the writes through back(). On a new event those lists are still empty.
ScenarioEvent WithConditions(const std::vector<Condition>& conditions) {
    ScenarioEvent e("Data\\x.txt", 0);
    // Occurrence conditions carry no text of their own; the count they test is found through this
    // name, which the fixture maps to 4.
    e.eventName = "Self";
    for (const Condition& c : conditions) {
        AddScenarioCondition(e);
        e.conditionKinds.back() = c.kind;
        e.conditionValues.back() = c.value;
        e.conditionOperators.back() = c.op;
        e.conditionTexts.back() = c.text;
    }
    return e;
}

class StartConditions : public test::ScenarioTest {
protected:
    // An entry with index i keeps its count at base + 100 * i + 1 and its last day at base + 100 *
    // i + 2. "Seen" has index 3, hence 301 and 302; with today at 50 and its last day at 45, 5
    // days have passed. "Flag" has index 2 and last day 49, so 1 day has passed.
    StartConditions() {
        EventIndexMap()["Seen"] = 3;
        EventIndexMap()["Self"] = 4;
        FlagIndexMap()["Flag"] = 2;
        variables[kToday] = 50;
        variables[kHistory + 301] = 2;   // "Seen" twice, last on day 45
        variables[kHistory + 302] = 45;
        variables[kHistory + 401] = 1;   // this event once
        variables[kFlags + 201] = 7;
        variables[kFlags + 202] = 49;
        variables[2100005] = 0;  // date parts: first, second, third
        variables[2100002] = 4;
        variables[2100003] = 15;
    }
};

TEST_F(StartConditions, Table) {
    // Kind 100 compares the date, 101 an event's history, 102 this event's own count and 103 a
    // flag's history; a larger kind is itself the number of the variable to compare. Operator
    // signs turn round between them: for a period -1 means today is at or after the value (415
    // against 410 holds), for a variable it means at most (12 against 13 holds). A packed date of
    // 0 sets no limit, otherwise "up to 0" would fail on 415. An unknown operator fails for
    // history but holds for a variable.
    struct Case {
        const char* name;
        std::vector<Condition> conditions;
        bool holds;
    } cases[] = {
        {"none", {}, true},
        {"period exact", {{100, PackScenarioDate(0, 4, 15), 0, ""}}, true},
        {"period other day", {{100, PackScenarioDate(0, 4, 16), 0, ""}}, false},
        {"period from, reached", {{100, PackScenarioDate(0, 4, 10), -1, ""}}, true},
        {"period from, not reached", {{100, PackScenarioDate(0, 5, 1), -1, ""}}, false},
        {"period up to, not passed", {{100, PackScenarioDate(0, 4, 20), 1, ""}}, true},
        {"period up to, passed", {{100, PackScenarioDate(0, 3, 20), 1, ""}}, false},
        // Parts are packed p * 10000 + q * 100 + r; the first part counts too.
        {"period first part", {{100, PackScenarioDate(2, 4, 15), 0, ""}}, false},
        {"period month 12", {{100, PackScenarioDate(0, 12, 31), 1, ""}}, true},
        {"period all zero", {{100, 0, 1, ""}}, true},
        {"days at most", {{101, 5, 9, "Seen"}}, true},
        {"days at most, too long", {{101, 4, 9, "Seen"}}, false},
        {"days exactly", {{101, 5, 10, "Seen"}}, true},
        {"days at least", {{101, 6, 11, "Seen"}}, false},
        {"days of an event never run", {{101, 0, 11, "Never"}}, false},
        {"count exactly 0 of an event never run", {{101, 0, 20, "Never"}}, true},
        {"count at most", {{101, 2, 19, "Seen"}}, true},
        {"count at least", {{101, 3, 21, "Seen"}}, false},
        {"unknown history operator", {{101, 0, 15, "Seen"}}, false},
        {"flag count", {{103, 7, 20, "Flag"}}, true},
        {"flag days", {{103, 1, 10, "Flag"}}, true},
        {"occurrences below the limit", {{102, 2, -1, ""}}, true},
        {"occurrences at the limit", {{102, 1, -1, ""}}, false},
        {"variable compare left at kind 0", {{0, 0, 0, ""}}, true},
        {"variable equal", {{kStrength, 12, 0, ""}}, true},
        {"variable not equal", {{kStrength, 12, -5, ""}}, false},
        {"variable at least", {{kStrength, 13, 1, ""}}, false},
        {"variable at most", {{kStrength, 13, -1, ""}}, true},
        {"variable other operator", {{kStrength, 99, 7, ""}}, true},
        {"string variable equal", {{3000001, 0, 0, "abc"}}, true},
        {"string variable not equal", {{3000001, 0, -5, "abc"}}, false},
        {"second condition fails", {{0, 0, 0, ""}, {101, 3, 21, "Seen"}}, false},
    };
    variables[kStrength] = 12;
    stringVariables[3000001] = "abc";
    for (const Case& c : cases) {
        // A fresh recorder for each row ties an unexpected box to the row that raised it.
        test::ReportRecorder reports;
        EXPECT_EQ(TestScenarioStartConditions(WithConditions(c.conditions), false, 0), c.holds) << c.name;
        EXPECT_TRUE(reports.errorBoxes().empty()) << c.name;
    }
}

// The history holds 1 for this event, which is below the limit of 2, so the second call can fail
// only if the passed count of 2 replaces it.
TEST_F(StartConditions, GivenCountStandsForTheHistory) {
    const ScenarioEvent e = WithConditions({{102, 2, -1, ""}});
    EXPECT_TRUE(TestScenarioStartConditions(e, true, 1));
    EXPECT_FALSE(TestScenarioStartConditions(e, true, 2));
}

TEST_F(StartConditions, UnclearPeriodOperatorIsReportedAndStopsTheTest) {
    test::ReportRecorder reports;
    ScenarioEvent e = WithConditions({{100, PackScenarioDate(0, 4, 15), 5, ""}, {100, 0, 7, ""}});
    EXPECT_FALSE(TestScenarioStartConditions(e, false, 0));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("起動条件：期間の比較が不明確です"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, e.path);
}

// Comparison n: variable at 3n + 2, operator at 3n + 3, connector at 3n + 4.
std::vector<int32_t> Branch(std::initializer_list<int32_t> rest) {
    // Two leading values fill positions 0 and 1, so the first comparison's variable lands at 2 and
    // its operator at 3.
    std::vector<int32_t> code{30, 1};
    code.insert(code.end(), rest);
    return code;
}

TEST_F(StartConditions, BranchTable) {
    constexpr int32_t A = 2000001, B = 2000002, T = 3000002;
    variables[A] = 5;
    variables[B] = 9;
    stringVariables[T] = "hello";
    // The right side of comparison n is strings[n], read as a number when the variable is numeric:
    // "5abc" gives 5. Connector 100 is "and", 200 is "or". In "left to right" the usual precedence
    // would give true through the last comparison, 5 against 5; here the false first one settles
    // it. Unlike a start condition, an unknown operator is false.
    struct Case {
        const char* name;
        std::vector<int32_t> integers;
        std::vector<std::string> strings;
        bool holds;
    } cases[] = {
        {"equal", Branch({A, 0}), {"5"}, true},
        {"at least", Branch({A, 1}), {"6"}, false},
        {"at most", Branch({A, -1}), {"5abc"}, true},
        {"not equal", Branch({A, -5}), {"x"}, true},  // no number reads 0
        {"other operator never", Branch({A, 3}), {"5"}, false},
        {"string equal", Branch({T, 0}), {"hello"}, true},
        {"string not equal", Branch({T, -5}), {"hello"}, false},
        {"and, both", Branch({A, 0, 100, B, 0}), {"5", "9"}, true},
        {"and, second false", Branch({A, 0, 100, B, 0}), {"5", "8"}, false},
        {"or, second true", Branch({A, 0, 200, B, 0}), {"4", "9"}, true},
        // A false comparison before "かつ" answers false, whatever "または" follows.
        {"left to right", Branch({A, 0, 100, B, 0, 200, A, 0}), {"4", "9", "5"}, false},
        {"unknown connector ends with the result so far", Branch({A, 0, 7, B, 0}), {"5", "0"}, true},
        {"parameter text", Branch({A, 0}), {"${Alice:筋力}"}, true},
    };
    variables[kStrength + 100] = 5;  // Alice's strength
    for (const Case& c : cases) {
        std::vector<std::string> strings;
        for (const std::string& s : c.strings) strings.push_back(S(s));
        EXPECT_EQ(EvaluateScenarioBranch(ScenarioEvent("p", 0), c.integers, strings), c.holds) << c.name;
    }
}

TEST_F(StartConditions, BranchAnswersEarlyWithoutLaterReports) {
    constexpr int32_t A = 2000001, T = 3000002;
    variables[A] = 5;
    stringVariables[T] = "x";
    // Ordering a string variable with operator 1 raises a box, so an empty recorder proves the
    // second comparison was never reached. "4" is false before "and", "5" is true before "or";
    // either settles the answer.
    for (const auto& [connector, first] : {std::pair{100, "4"}, std::pair{200, "5"}}) {
        test::ReportRecorder reports;
        const bool holds = EvaluateScenarioBranch(ScenarioEvent("p", 0), Branch({A, 0, connector, T, 1}), {first, "y"});
        EXPECT_EQ(holds, connector == 200);
        EXPECT_TRUE(reports.errorBoxes().empty());
    }
    // The same string comparison standing alone is evaluated: it answers false and reports once.
    test::ReportRecorder reports;
    EXPECT_FALSE(EvaluateScenarioBranch(ScenarioEvent("p", 0), Branch({T, 1}), {"y"}));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("条件分岐：文字列の大小比較をしようとしました"));
}

}  // namespace
}  // namespace vorn
