/*
 * Tests an event's start conditions and a branch code's comparisons against scenario variables.
 * Start conditions sit in four parallel arrays; they are taken in order, and the first failure
 * ends the test. Each goes by its kind to a period, history or occurrence test, or else to a plain
 * comparison of two values. Branch comparisons arrive as flat integer and string lists and use the
 * same number and string comparisons. An unknown number operator passes a start condition but
 * fails a branch comparison.
 */
#include "game/scenario/start_conditions.h"

#include <algorithm>

#include "game/core/error_box.h"
#include "game/data/database.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_line.h"
#include "game/scenario/scenario_parameters.h"
#include "game/scenario/scenario_services.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Builds the variable number of one database cell: type 17, row 4, column 2 gives the base plus
// 17,000,402. Columns must stay below 100 and rows below 10,000, or the number runs into the next
// row or type.
int32_t HistoryCell(int32_t type, int32_t row, int32_t column) {
    return kVariableDbIdBase + type * 1'000'000 + row * 100 + column;
}

// A part of 0 matches anything. Every operator other than 0 and 1 is taken as "at most", so
// TestPeriod has to turn unknown ones away first.
bool ComparePeriodPart(int32_t part, int32_t variable, int32_t op) {
    if (part == 0) return true;
    const int32_t current = ScenarioReadVariable(variable);
    if (op == 0) return part == current;
    if (op == 1) return part >= current;
    return part <= current;
}

bool TestPeriod(const ScenarioEvent& event, int32_t value, int32_t op) {
    if (op != 0 && op != 1 && op != -1) {
        ShowErrorBox(text::Sjis("起動条件：期間の比較が不明確です"), event.path, "");
        return false;
    }
    const ScenarioDate date = UnpackScenarioDate(value);
    return ComparePeriodPart(date.first, kScenarioDateFirstVariable, op) &&
           ComparePeriodPart(date.second, kScenarioDateSecondVariable, op) &&
           ComparePeriodPart(date.third, kScenarioDateThirdVariable, op);
}

// Differences of days may leave the 32-bit range on hostile values.
bool TestHistory(int32_t kind, int32_t n, int32_t op, const std::string& name) {
    // Operators 9 to 11 compare the days since the day in column 2, 19 to 21 the count in column
    // 1. With today at 120 and column 2 at 117, days is 3, so operator 9 with n = 5 holds.
    const ScenarioNameMap& map = kind == kScenarioEventHistory ? EventIndexMap() : FlagIndexMap();
    const int32_t type = kind == kScenarioEventHistory ? kScenarioEventHistoryType : kScenarioFlagHistoryType;
    const auto found = map.find(name);
    int64_t x = 0;
    if (op >= 19) {
        // A name without a row counts as 0 occurrences, so "at most n" can hold for it. The day
        // operators below fail instead, as there is no day to count from.
        if (found != map.end()) x = ScenarioReadVariable(HistoryCell(type, found->second, 1));
    } else {
        if (found == map.end()) return false;
        x = ScenarioReadVariable(HistoryCell(type, found->second, 2));
    }
    const int64_t days = int64_t(ScenarioReadVariable(kScenarioTodayVariable)) - x;
    switch (op) {
        case 9: return days <= n;
        case 10: return days == n;
        case 11: return days >= n;
        case 19: return x <= n;
        case 20: return x == n;
        case 21: return x >= n;
        default: return false;
    }
}

// The caller decides through otherHolds what an unknown operator means: TestCondition passes true,
// EvaluateScenarioBranch false.
bool CompareNumbers(int32_t a, int32_t b, int32_t op, bool otherHolds) {
    switch (op) {
        case 0: return a == b;
        case -5: return a != b;
        case 1: return a >= b;
        case -1: return a <= b;
        default: return otherHolds;
    }
}

// Strings compare for equal and not equal only; an ordering is reported.
bool CompareStrings(const ScenarioEvent& event, const std::string& a, const std::string& b, int32_t op) {
    if (op == 0) return a == b;
    if (op == -5) return a != b;
    if (op == 1 || op == -1)
        ShowErrorBox(text::Sjis("条件分岐：文字列の大小比較をしようとしました"), FormatScenarioErrorLocation(event), "");
    // Unknown operators end here too, but without a message.
    return false;
}

// The index must be below the size of all four condition arrays; TestScenarioStartConditions sees
// to that.
bool TestCondition(const ScenarioEvent& event, size_t i, bool useGivenCount, int32_t givenCount) {
    const int32_t kind = event.conditionKinds[i];
    const int32_t value = event.conditionValues[i];
    const int32_t op = event.conditionOperators[i];
    switch (kind) {
        case kScenarioPeriod: return TestPeriod(event, value, op);
        case kScenarioEventHistory:
        case kScenarioFlagHistory: return TestHistory(kind, value, op, event.conditionTexts[i]);
        case kScenarioOccurrences: {
            int32_t x = 0;
            if (useGivenCount) {
                x = givenCount;
            } else {
                const auto found = EventIndexMap().find(event.eventName);
                if (found != EventIndexMap().end())
                    x = ScenarioReadVariable(HistoryCell(kScenarioEventHistoryType, found->second, 1));
            }
            // The limit itself no longer passes: with a value of 3 the event may start at counts
            // 0, 1 and 2.
            return x < value;
        }
        default: break;
    }
    // A string variable on the left is compared with the condition's text.
    if (kind >= 1'000'000) {
        // kDbErrorText as the answer means the variable is not a string, and the condition falls
        // through to the number comparison.
        const std::string left = ScenarioReadStringVariable(kind);
        if (left != kDbErrorText) return CompareStrings(event, left, event.conditionTexts[i], op);
    }
    return CompareNumbers(ScenarioReadVariable(kind), ScenarioReadVariable(value), op, true);
}

}  // namespace

// Splits by decimal digits: 10215 becomes 1, 2 and 15, and 10200 becomes 1, 2 and 0, whose last
// part TestPeriod lets match anything.
ScenarioDate UnpackScenarioDate(int32_t value) {
    return {value / 10000, value % 10000 / 100, value % 100};
}

bool TestScenarioStartConditions(const ScenarioEvent& event, bool useGivenCount, int32_t givenCount) {
    const size_t count = std::min({event.conditionKinds.size(), event.conditionValues.size(),
                                   event.conditionOperators.size(), event.conditionTexts.size()});
    // lastConditionIndex is inclusive, so a negative one means no conditions and the event may
    // start. The shortest array caps the loop.
    for (int32_t i = 0; i <= event.lastConditionIndex && size_t(i) < count; ++i)
        if (!TestCondition(event, size_t(i), useGivenCount, givenCount)) return false;
    return true;
}

bool EvaluateScenarioBranch(const ScenarioEvent& event, const std::vector<int32_t>& integers,
                            const std::vector<std::string>& strings) {
    bool holds = false;
    // Comparison n has its variable at 3n + 2, its operator at 3n + 3 and the connector to the
    // next one at 3n + 4; the second comparison thus uses 5, 6 and 7. A list too short for one
    // comparison answers false.
    for (size_t n = 0; 3 * n + 3 < integers.size(); ++n) {
        const int32_t variable = integers[3 * n + 2];
        const int32_t op = integers[3 * n + 3];
        const std::string text = n < strings.size() ? strings[n] : std::string();
        const std::string left = ScenarioReadStringVariable(variable);
        if (left == kDbErrorText) {
            const int32_t b = LeadingNumber(ExpandScenarioParameters(event, text));
            holds = CompareNumbers(ScenarioReadVariable(variable), b, op, false);
        } else {
            holds = CompareStrings(event, left, text, op);
        }
        const size_t k = 3 * n + 4;
        if (k >= integers.size()) return holds;
        // There is no precedence: in "A and B or C" a false A answers false at once, and C is not
        // looked at.
        if (integers[k] == kScenarioAnd) {
            if (!holds) return false;
        } else if (integers[k] == kScenarioOr) {
            if (holds) return true;
        } else {
            return holds;  // an unknown connector ends the evaluation
        }
    }
    // Reached when no complete comparison follows a connector; the last result stands, true after
    // an "and" and false after an "or".
    return holds;
}

}  // namespace vorn
