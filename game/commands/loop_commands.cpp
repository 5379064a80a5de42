// Loops (170, 171, 176, 179 and the loop end 498) and the event-control
// commands 172, 174, 175 and 180.
#include <algorithm>
#include <climits>

#include "game/commands/flow_commands.h"
#include "game/core/system_state.h"

namespace vorn {
namespace {

// The index of the nearest command before `from` at the indent, or -1.
int32_t FindBackward(const std::vector<EventCommand>& list, int32_t from, int32_t indent) {
    // The start is cut to the list's size, so a program counter past the end still reads valid
    // commands.
    for (int32_t i = std::min<int32_t>(from, int32_t(list.size())) - 1; i >= 0; --i)
        if (list[size_t(i)].indent == indent) return i;
    return -1;
}

int32_t CurrentIndent(const EventInterpreter& it) {
    const EventCommand* c = it.CurrentCommand();
    return c ? c->indent : 0;
}

// Both stacks must shrink together, as their tops describe the same loop. Callers check that
// neither is empty first.
void PopLoop(EventInterpreter& it) {
    it.loopIndentStack.pop_back();
    it.loopCounterStack.pop_back();
}

// Falls by one and stays at the bottom of the range.
int32_t Decrement(int32_t c) { return c > INT32_MIN ? c - 1 : c; }

}  // namespace

// Counts one round off and goes back to the loop command. It searches at the loop's stored indent
// because the command that asks for the jump may sit deeper, inside a branch.
void JumpToLoopStart(EventInterpreter& it) {
    if (it.loopCounterStack.empty() || it.loopIndentStack.empty()) return;
    const std::vector<EventCommand>* list = it.List();
    if (!list) return;
    int32_t& counter = it.loopCounterStack.back();
    counter = Decrement(counter);
    const int32_t start = FindBackward(*list, it.programCounter, it.loopIndentStack.back());
    if (start >= 0) it.programCounter = start;
}

// Leaves the innermost open loop by moving to its end command. The entries are popped here because
// the run loop steps past that command without running it. If no end is found, the position and
// the stacks stay as they are.
void ExitLoop(EventInterpreter& it) {
    if (it.loopCounterStack.empty() || it.loopIndentStack.empty()) return;
    const std::vector<EventCommand>* list = it.List();
    if (!list) return;
    const int32_t indent = it.loopIndentStack.back();
    // Up to the second-to-last command: the last is the list's blank end.
    for (int64_t i = int64_t(it.programCounter) + 1; i + 1 < int64_t(list->size()); ++i) {
        const EventCommand& c = (*list)[size_t(i)];
        // Ends of nested loops lie deeper than the open loop's indent and are passed over.
        if (c.code() == 498 && c.indent <= indent) {
            it.programCounter = int32_t(i);
            PopLoop(it);
            return;
        }
    }
}

bool DoLoopStart(EventInterpreter& it) {
    it.loopIndentStack.push_back(CurrentIndent(it));
    it.loopCounterStack.push_back(kEndlessLoop);
    return true;
}

// The counter holds the rounds still to come after the current one. A count of 3 pushes 2; the
// loop end jumps back at 2 and at 1 and closes the loop at 0, which makes three rounds.
bool DoLoopCount(EventInterpreter& it) {
    const int32_t count = it.GetVariableValue(it.Argument(1));
    it.loopIndentStack.push_back(CurrentIndent(it));
    // count - 1 of the smallest count would leave the int range.
    it.loopCounterStack.push_back(count <= 0 ? 0 : count - 1);
    // The entries are pushed even for a count of 0 or less, because ExitLoop needs them to find
    // the loop's end and skip the body.
    if (count <= 0) ExitLoop(it);
    return true;
}

bool DoLoopEnd(EventInterpreter& it) {
    if (it.loopCounterStack.empty() || it.loopIndentStack.empty()) return true;
    const std::vector<EventCommand>* list = it.List();
    if (!list) return true;
    int32_t& counter = it.loopCounterStack.back();
    // A counted loop is done once its counter is down to 0. An endless loop starts at kEndlessLoop
    // and only falls, so it never enters this range.
    if (counter > kEndlessLoop && counter <= 0) {
        PopLoop(it);
        return true;
    }
    counter = Decrement(counter);
    const int32_t start = FindBackward(*list, it.programCounter, CurrentIndent(it));
    if (start >= 0) it.programCounter = start;
    return true;
}

bool DoContinueLoop(EventInterpreter& it) {
    if (it.loopCounterStack.empty()) return true;
    const int32_t counter = it.loopCounterStack.back();
    // A counter of 0 marks the last round of a counted loop, so continuing there means leaving the
    // loop.
    if (counter > 0 || counter <= kEndlessLoop)
        JumpToLoopStart(it);
    else
        ExitLoop(it);
    return true;
}

bool DoBreakLoop(EventInterpreter& it) {
    ExitLoop(it);
    return true;
}

bool DoEndEvent(EventInterpreter& it) {
    it.EndEventProcessing();
    return true;
}

bool DoReturnToTitle(EventInterpreter& it) {
    System().SceneNumber = 0;
    it.EndEventProcessing();
    return true;
}

bool DoQuitGame(EventInterpreter& it) {
    System().SceneNumber = -1;
    it.EndEventProcessing();
    return true;
}

bool DoWait(EventInterpreter& it) {
    // A negative wait counts as no wait.
    it.waitFrames = std::max(it.GetVariableValue(it.Argument(1)), 0);
    return true;
}

}  // namespace vorn
