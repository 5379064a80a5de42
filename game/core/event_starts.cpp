/*
 * Evaluates start conditions and hands the chosen command list to an interpreter. Common-event and
 * page conditions read variables through one helper and compare them with one operator function.
 * The idle pick works down three sources and stops at the first that applies, passing on a copy of
 * its commands.
 */
#include "game/core/event_starts.h"

#include <optional>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"

namespace vorn {
namespace {

int32_t FromEvent(int32_t eventId, int32_t code, int32_t base) {
    // Only the last digit of the code is kept: event 12 with code 1100003 and base 1000000 gives
    // 1000000 + 120 + 3 = 1000123.
    return int32_t(int64_t(base) + int64_t(eventId) * 10 + code % 10);
}

// Page conditions read the variables of the current map, never another's.
int32_t ReadPlain(int32_t code) {
    VariableStore& store = Variables();
    // The override stays in the store between calls, so it is cleared before each read; it is not
    // put back afterwards.
    store.mapOverride = -1;
    return store.ReadVariable(code);
}

}  // namespace

bool CheckConditionOperator(int op, int32_t left, int32_t right) {
    switch (op) {
        case 0: return left > right;
        case 1: return left >= right;
        case 2: return left == right;
        case 3: return left <= right;
        case 4: return left < right;
        case 5: return left != right;
        // With right 5, left 13 holds and left 9 does not; right 0 holds for any left.
        case 6: return (left & right) == right;
        default: return false;
    }
}

bool CheckVariableCondition(const CommonEvent& event) {
    return CheckConditionOperator(event.conditionOperator(), ReadPlain(event.conditionVariable),
                                  event.conditionValue);
}

bool CheckPageConditions(const PageConditions& block, int32_t eventId) {
    for (size_t slot = 0; slot < block.operators.size(); ++slot) {
        const uint8_t op = block.operators[slot];
        // Bit 0 marks a used slot and the upper four bits hold the operator, so 0x21 tests
        // equality. A block whose first slot is unused holds.
        if (!(op & 1)) return true;
        int32_t left = block.leftOperands[slot];
        if (left >= 1000000 && left < 1200000) left = FromEvent(eventId, left, 1000000);
        else if (left >= 9190000 && left < 9200000) left = FromEvent(eventId, left, 9100000);
        // Only this event's codes are rewritten on the right.
        int32_t right = block.rightOperands[slot];
        // The left range starts lower: for event 3, code 1000057 becomes 1000037 on the left but
        // stays as it is on the right.
        if (right >= 1100000 && right < 1200000) right = FromEvent(eventId, right, 1000000);
        else if (right >= 9190000 && right < 9200000) right = FromEvent(eventId, right, 9100000);
        const int32_t leftValue = ReadPlain(left);
        const int32_t rightValue = ReadPlain(right);
        if (!CheckConditionOperator(op >> 4, leftValue, rightValue)) return false;
    }
    return true;
}

int GetPageOptionBit(const EventPage& page, int bit) {
    return bit >= 0 && bit < 8 ? (page.route.options >> bit) & 1 : 0;
}

void PickAutoRunEvent(EventInterpreter& it) {
    MapServices& map = *Services().map;
    if (map.PageRefreshRequested()) map.RefreshEventPages();

    SystemState& sys = System();
    if (sys.reservedCommonEvent > 0) {
        const int32_t number = sys.reservedCommonEvent;
        // Cleared before the lookup, so an unknown number is used up too instead of blocking the
        // map events at every later call.
        sys.reservedCommonEvent = 0;
        // A reservation outside the table starts nothing.
        const CommonEvent* event = CommonEvents().Find(number);
        if (event) it.StartInterpreterCopy(event->commands, it.eventNumber, number);
        return;
    }

    if (const std::optional<int32_t> id = map.FirstRequestedEvent()) {
        // An auto-run event keeps its request and neither turns nor turns back.
        if (map.EventTriggerKind(*id) != kTriggerAutoRun) {
            map.ClearEventStartRequest(*id);
            map.TurnToHeroForEvent(*id);
        }
        it.StartInterpreterCopy(map.EventCommandList(*id), *id, -1);
        return;
    }

    // List order is priority: while an early entry's condition stays true, later entries are not
    // reached.
    for (size_t i = 0; i < it.autoRunCommonEvents.size(); ++i) {
        const CommonEvent& event = it.autoRunCommonEvents[i];
        if (!CheckVariableCondition(event)) continue;
        // The start replaces the own list, never the auto-run copies.
        std::vector<EventCommand> commands = event.commands;
        const int32_t number = event.number;
        it.StartInterpreterCopy(std::move(commands), 0, number);
        return;
    }
}

}  // namespace vorn
