/*
 * Advances one event copy through its code list by a single step per call. The program counter
 * holds the position last run, so a call first moves it on, and jumps and skips set it just before
 * the code that is to run next. The branch state carries over between calls and tells whether a
 * part of the current branch has been taken. Effects outside the event go through the scenario
 * services, and the first step records the event's name, run count and day in the variable
 * database.
 */
#include "game/scenario/code_list_runner.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/data/database.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_services.h"
#include "game/scenario/start_conditions.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// A row spans 100 ids and a type 1,000,000: row 12 starts 1,200 above the type's first id. Within
// the row, +0 is the event name, +1 the number of runs and +2 the value of the today variable at
// the last run.
int32_t HistoryBase(int32_t row) { return kVariableDbIdBase + kScenarioEventHistoryType * 1'000'000 + row * 100; }

// Type 17 rows are addressable up to row 9,999; a game without the type has
// no row to write.
void RecordOccurrence(const ScenarioEvent& event) {
    const int32_t today = ScenarioReadVariable(kScenarioTodayVariable);
    ScenarioNameMap& map = EventIndexMap();
    const auto found = map.find(event.eventName);
    if (found == map.end()) {
        const Database& db = VariableDatabase();
        if (kScenarioEventHistoryType >= db.GetDbTypeCount()) return;
        // A type without rows answers -1: its first row is 0.
        const int32_t row = std::max(db.GetDbDataCount(kScenarioEventHistoryType), 0);
        // Row 9,999 ends at offset 999,999; row 10,000 would land on the ids of the next type.
        if (row >= 10'000) return;
        // Remembering the row lets later runs of the same name raise its count instead of taking a
        // new row.
        map.emplace(event.eventName, row);
        const int32_t base = HistoryBase(row);
        ScenarioWriteStringVariable(base, event.eventName);
        ScenarioWriteVariable(base + 1, 1);
        ScenarioWriteVariable(base + 2, today);
        return;
    }
    const int32_t base = HistoryBase(found->second);
    // Counted unsigned so that a count of 2,147,483,647 wraps to the lowest negative number
    // instead of overflowing.
    ScenarioWriteVariable(base + 1, int32_t(uint32_t(ScenarioReadVariable(base + 1)) + 1u));
    ScenarioWriteVariable(base + 2, today);
}

// Moves the counter before the next non-empty code of one of the numbers, or
// to the end of the list.
void SkipTo(ScenarioEvent& event, std::initializer_list<int32_t> numbers) {
    const int32_t n = int32_t(event.codeInts.size());
    for (int32_t i = event.programCounter + 1; i < n; ++i) {
        const std::vector<int32_t>& code = event.codeInts[size_t(i)];
        if (code.empty()) continue;
        for (int32_t number : numbers)
            if (code[0] == number) {
                // One before the match, because the next call moves the counter first: a match at
                // 7 leaves 6, and 7 is then run normally.
                event.programCounter = i - 1;
                return;
            }
    }
    // At n the next call reports the event as finished.
    event.programCounter = n;
}

// A label the event never defined reads as index 0.
int32_t LabelIndex(const ScenarioEvent& event, const std::string& name) {
    const auto found = event.labels.find(name);
    return found == event.labels.end() ? 0 : found->second;
}

int32_t IntAt(const std::vector<int32_t>& code, size_t i) { return i < code.size() ? code[i] : 0; }
std::string TextAt(const std::vector<std::string>& texts, size_t i) {
    return i < texts.size() ? texts[i] : std::string();
}

}  // namespace

bool RunScenarioCodeList(ScenarioEvent& event) {
    const int32_t n = int32_t(event.codeInts.size());
    // The last code has been run once the counter is n - 1. An empty list still gets its history
    // step: -2 is below -1, so the first call records the run and leaves -1, and the second call
    // ends it.
    if (event.programCounter >= n - 1) return true;
    ++event.programCounter;
    if (event.programCounter < 0) {
        // A fresh copy starts at -2; a damaged counter below that starts too.
        event.programCounter = -1;
        event.branchState = 0;
        RecordOccurrence(event);
        return false;
    }
    const std::vector<int32_t>& c = event.codeInts[size_t(event.programCounter)];
    static const std::vector<std::string> kNoTexts;
    const std::vector<std::string>& t =
        size_t(event.programCounter) < event.codeTexts.size() ? event.codeTexts[size_t(event.programCounter)] : kNoTexts;
    // The counter has already moved past the empty code, so after the report the next call goes on
    // with the following one.
    if (c.empty()) {
        ShowErrorBox(text::Sjis("コードリストがありません"), event.path, "");
        return false;
    }
    switch (c[0]) {
        case kScenarioMessage:
            ScenarioCallCommonEvent(kScenarioMessageCommonEvent, {IntAt(c, 1), IntAt(c, 2)}, {TextAt(t, 0)});
            break;
        case kScenarioChoiceInit: ScenarioCallCommonEvent(kScenarioChoiceCommonEvent, {-1}, {}); break;
        case kScenarioChoiceAdd:
            ScenarioCallCommonEvent(kScenarioChoiceCommonEvent, {0, IntAt(c, 1)}, {TextAt(t, 0), TextAt(t, 1)});
            break;
        case kScenarioChoiceShow: ScenarioCallCommonEvent(kScenarioChoiceCommonEvent, {-2}, {}); break;
        case kScenarioChoiceJump: {
            const int32_t v = ScenarioReadVariable(kScenarioChoiceVariable);
            // A choice number without a label jumps nowhere, and the next code runs.
            if (v >= 0 && size_t(v) < event.choiceLabels.size())
                event.programCounter = LabelIndex(event, event.choiceLabels[size_t(v)]);
            break;
        }
        case kScenarioBranch: {
            // One code serves as the first condition and as each further one. With conditions at 2
            // and 5, else at 8 and end at 10: if 2 holds, codes 3 and 4 run, then 5 finds the
            // state at 1 and skips to 10. If 2 fails, the counter becomes 4 and the next call
            // tests 5.
            if (event.branchState >= 1) {
                SkipTo(event, {kScenarioBranchEnd});
            } else {
                // `c` and `t` refer into the event that is passed along, so the evaluation gets
                // copies that do not depend on the event's lists.
                const std::vector<int32_t> integers = c;
                const std::vector<std::string> strings = t;
                if (EvaluateScenarioBranch(event, integers, strings))
                    event.branchState = 1;
                else
                    SkipTo(event, {kScenarioBranch, kScenarioBranchElse, kScenarioBranchEnd});
            }
            break;
        }
        case kScenarioBranchElse:
            if (event.branchState < 1)
                event.branchState = 1;
            else
                SkipTo(event, {kScenarioBranchEnd});
            break;
        case kScenarioBranchEnd: event.branchState = 0; break;
        case kScenarioJump: event.programCounter = LabelIndex(event, TextAt(t, 0)); break;
        case kScenarioEventEnd: event.programCounter = kScenarioEnded; break;
        // The flag is set on the running copy; RunDungeonEventQueue carries it over to the
        // dungeon's own event.
        case kScenarioEventVanish:
            event.programCounter = kScenarioEnded;
            event.vanished = true;
            break;
        default: break;
    }
    return false;
}

}  // namespace vorn
