/*
 * Handles move routes, event calls, event reservations and labels. A call turns its target into a
 * common event or a map event page and starts it in the interpreter's one child, while a
 * reservation only leaves a request in the system state or with the map. Target values below
 * 500000 mean map events; those from 500000 mean common events, by number or relative to the
 * caller. A jump to a label scans the running list from its top and opens and closes loop entries
 * on the way.
 */
#include "game/commands/route_call_commands.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int32_t kCommonEventTargets = 500000;
constexpr int32_t kRelativeTargets = 600000;
constexpr int32_t kRelativeSelf = 600100;
constexpr int32_t kCommonSelfBase = 15000000;
constexpr int32_t kEndlessLoop = -100000;

// Outside test play nothing is shown, and a call to a missing event is skipped silently.
void TestPlayError(const std::string& line) {
    if (TestPlayFlag) ShowErrorBox(text::Sjis("【テストプレイ専用エラー】"), line, "");
}

// The one child of a call; a call too deep leaves it idle (reported).
EventInterpreter* PrepareChild(EventInterpreter& it, int32_t depth) {
    // An interpreter keeps a single child, so a later call reuses the same one.
    it.children.resize(1);
    EventInterpreter& child = it.children.front();
    if (!child.InitChild(it, depth)) return nullptr;
    return &child;
}

// Each common event has a block of 100 codes: event 12 with slot 5 gives 15001205.
int32_t CommonSelfCode(int32_t number, int32_t slot) {
    return int32_t(std::clamp<int64_t>(kCommonSelfBase + int64_t(number % 100000) * 100 + slot, INT32_MIN,
                                       INT32_MAX));
}

// Arguments are passed through the called event's own variables, which must be written before the
// child starts. These belong to the event's number, not to the call, so an event that calls itself
// overwrites its own values.
void CallCommonEvent(EventInterpreter& it, int32_t t) {
    const int32_t n = CommonEventTarget(it, t);
    if (!CommonEvents().Find(n)) {
        TestPlayError(FormatText(text::Sjis("存在しないコモンEv%dを呼び出そうとしました"), t % kCommonEventTargets));
        return;
    }
    // The low four bits count the integers and the next four the strings. 0x21 puts argument 3
    // into slot 0 and the strings of arguments 4 and 5 into slots 5 and 6.
    const int32_t ints = it.Argument(2) & 0x0F, strings = (it.Argument(2) >> 4) & 0x0F;
    for (int32_t k = 0; k < ints; ++k)
        Variables().WriteVariable(CommonSelfCode(n, k), it.GetVariableValue(it.Argument(size_t(3 + k))));
    for (int32_t k = 0; k < strings; ++k)
        Variables().WriteStringVariable(CommonSelfCode(n, 5 + k),
                                        it.GetStringVariable(it.Argument(size_t(3 + ints + k))));
    if (EventInterpreter* child = PrepareChild(it, it.callDepth + 1))
        child->StartInterpreter({RunningList::Source::CommonEvent, n, -1}, it.eventNumber, n);
}

void CallMapEventPage(EventInterpreter& it, int32_t t) {
    const int32_t id = t == -1 ? it.eventNumber : t;
    const int32_t page = it.GetVariableValue(it.Argument(2));
    // A negative page names none.
    const std::vector<EventCommand>* commands = Services().map->PageCommands(id, page);
    if (!commands) {
        // Pages count from 0 in the command but from 1 in the error text; the sum is made in 64
        // bits so that the largest page number cannot overflow.
        TestPlayError(FormatText(text::Sjis("存在しないマップEv%d,ページ%dを呼び出そうとしました"), t,
                                 int32_t(int64_t(page) + 1)));
        return;
    }
    // The child gets a copy of its own and so does not depend on the map keeping this list.
    std::vector<EventCommand> copy = *commands;
    // A page runs at depth 0, as any page does.
    if (EventInterpreter* child = PrepareChild(it, 0)) child->StartInterpreterCopy(std::move(copy), id, -1);
}

std::string ExpandLabel(EventInterpreter& it, const std::string& text) {
    return Services().presentation->ExpandMessageText(text, it.eventNumber, it.commonEventNumber, it.mapNumber,
                                                      false, true);
}

}  // namespace

// Values from 500000 name an event directly, so 500012 is event 12. From 600000 they are relative,
// with 600100 for the caller itself: 600103 called from event 20 gives 23. Relative results are
// held within the existing events.
int32_t CommonEventTarget(const EventInterpreter& it, int32_t t) {
    if (t < kRelativeTargets) return t % kCommonEventTargets;
    // With no common events the upper bound must still be 0, because std::clamp needs a range that
    // is not reversed.
    const int64_t last = std::max<int64_t>(CommonEvents().count() - 1, 0);
    return int32_t(std::clamp<int64_t>(int64_t(it.commonEventNumber) + t - kRelativeSelf, 0, last));
}

bool DoSetMoveRoute(EventInterpreter& it) {
    const std::optional<int32_t> id = it.ResolveCharacterOperand(it.Argument(1));
    const EventCommand* command = it.CurrentCommand();
    if (!id || !command || command->routes.empty()) return true;
    Services().map->SetMoveRoute(*id, command->routes.front());
    return true;
}

bool DoWaitForMoves(EventInterpreter& it) {
    it.waitingForMoves = 1;
    return true;
}

bool CallEvent(EventInterpreter& it) {
    const int32_t t = it.GetVariableValue(it.Argument(1));
    if (t >= kCommonEventTargets)
        CallCommonEvent(it, t);
    else
        CallMapEventPage(it, t);
    return true;
}

// Starts nothing itself. Only one common event can be reserved at a time, so a later reservation
// replaces the earlier one.
bool DoReserveEvent(EventInterpreter& it) {
    const int32_t t = it.GetVariableValue(it.Argument(1));
    if (t >= kCommonEventTargets) {
        System().reservedCommonEvent = CommonEventTarget(it, t);
        return true;
    }
    // The page is only compared: the event starts with its active page.
    const int32_t page = std::max(it.GetVariableValue(it.Argument(2)), 0);
    if (Services().map->PageCommands(t, page)) Services().map->RequestEventStart(t);
    return true;
}

// A label does nothing when it is run; it is only a mark for DoJumpToLabel to find.
bool DoLabel(EventInterpreter&) {
    return true;
}

// Jumps to the first label whose expanded text equals the expanded target. Loops passed on the way
// are entered on the stacks and removed at their ends, so the entries on top at the label belong
// to the loops around it.
bool DoJumpToLabel(EventInterpreter& it) {
    const std::vector<EventCommand>* list = it.List();
    if (!list) return true;
    const std::string target = ExpandLabel(it, it.StringArgument(0));
    // Up to the second-to-last command: the last is the list's blank end.
    for (size_t i = 0; i + 1 < list->size(); ++i) {
        const EventCommand& c = (*list)[i];
        switch (c.code()) {
            case 170:
                it.loopIndentStack.push_back(c.indent);
                it.loopCounterStack.push_back(kEndlessLoop);
                break;
            case 179:
                // A counted loop entered by a jump runs on by its indent.
                it.loopIndentStack.push_back(c.indent);
                // The loop's own count is not read: at indent 2 the counter becomes 2, and the
                // loop end jumps back twice more.
                it.loopCounterStack.push_back(c.indent);
                break;
            case 498:
                // A stray loop end with nothing open is passed over.
                if (!it.loopIndentStack.empty() && !it.loopCounterStack.empty()) {
                    it.loopIndentStack.pop_back();
                    it.loopCounterStack.pop_back();
                }
                break;
            case 212:
                // A label command without strings compares as empty text, since front() must not
                // be called on an empty list.
                if (ExpandLabel(it, c.strings.empty() ? std::string() : c.strings.front()) == target) {
                    it.programCounter = int32_t(i);
                    return true;
                }
                break;
            default:
                break;
        }
    }
    // Without a match the program counter is unchanged, and the event goes on after the jump
    // command.
    return true;
}

void InstallRouteCallCommands() {
    static constexpr struct {
        int32_t code;
        CommandHandler handler;
    } kHandlers[] = {
        {201, DoSetMoveRoute}, {202, DoWaitForMoves}, {210, CallEvent},
        {211, DoReserveEvent}, {212, DoLabel},        {213, DoJumpToLabel},
    };
    for (const auto& h : kHandlers) RegisterCommandHandler(h.code, h.handler);
}

}  // namespace vorn
