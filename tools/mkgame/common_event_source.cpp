// "common_events.txt": the common events, numbered in ascending order, each
// with its start and its commands; numbers left out are empty call-only events.
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

const std::pair<const char*, uint8_t> kStarts[] = {{"call", kCommonEventByCall},
                                                   {"auto-run", kCommonEventAutoRun},
                                                   {"parallel", kCommonEventParallelWhile},
                                                   {"parallel-always", kCommonEventParallelAlways}};

// The condition is given whole or not at all: two words set just the trigger, six add "when", a
// variable, a comparison and a number. Any other count is refused before a word is read by index.
void SetStart(CommonEvent& e, const Statement& s) {
    if (s.size() != 2 && s.size() != 6)
        s.Fail(
            "expected: start call|auto-run|parallel|parallel-always [when V[n] COMPARISON NUMBER]");
    uint8_t type = Lookup(kStarts, s.Text(1), s, "start");
    // Handed to SetTrigger even when the line has no condition.
    uint8_t comparison = 2;
    if (s.size() == 6) {
        if (s.Text(2) != "when") s.Fail("a start condition begins with \"when\"");
        // VariableCode reports through this flag; a word it marks as plain is refused, so the left
        // side of the condition has to be a variable.
        bool plain = false;
        e.conditionVariable = VariableCode(s.Text(3), s, &plain);
        if (plain) s.Fail("a start condition tests a variable");
        comparison = ComparisonOperator(s.Text(4), s);
        e.conditionValue = s.Int(5);
    }
    e.SetTrigger(type, comparison);
}

}  // namespace

CommonEventTable BuildCommonEvents(const std::vector<Statement>& source) {
    CommonEventTable table;
    table.Resize(0);
    for (const Statement& s : source) {
        if (s.keyword() != "common") s.Fail("expected: common NUMBER \"NAME\"");
        s.Expect(3, "common NUMBER \"NAME\"");
        // The count is one more than the last number used, so this refuses repeats as well as
        // steps back: after common 4 the count is 5, and the next number may be 5 or higher.
        if (s.Int(1) < table.count() || s.Int(1) > 9999)
            s.Fail("common events are numbered in ascending order, below 10000");
        // Growing to NUMBER + 1 creates the skipped events too and makes back() the event with
        // this number. The reference below stays good because the table does not grow again until
        // the next statement.
        table.Resize(s.Int(1) + 1);
        CommonEvent& e = table.events.back();
        e.name = s.Cp932(2);
        for (const Statement& item : s.block) {
            if (item.keyword() == "start") {
                SetStart(e, item);
            } else if (item.keyword() == "commands") {
                item.Expect(1, "commands");
                e.commands = BuildCommandList(item.block);
            } else {
                item.Fail("a common event holds start and commands lines");
            }
        }
    }
    return table;
}

}  // namespace vorn::mkgame
