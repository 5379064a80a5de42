// Command 123: the player's input into a variable, read once or waited for;
// while it waits, the run loop polls it once per frame.
#include "game/commands/event_start_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/input_state.h"
#include "game/core/key_capture.h"
#include "game/core/main_interpreter.h"

namespace vorn {
namespace {

enum Source : int { kStandardKeys = 0, kAnyKey = 1, kAnyPadButton = 2 };

// A single read reports the held state as stored. A waiting read wants a fresh press instead, or
// the repeat value where repeat is on and that value is larger.
int32_t ActionValue(const InputState& s, InputAction action, bool waiting, bool repeatOn, int32_t repeat) {
    if (!waiting) return s.actionHeld[action];
    const int32_t pressed = s.actionPressed[action];
    return repeatOn && repeat > pressed ? repeat : pressed;
}

// Directions use the digits of a numeric keypad: 8 up, 2 down, 4 left, 6 right, and 0 for none. In
// mode 7 up wins over down, and in mode 8 right wins over left.
int32_t DirectionValue(const InputState& s, int mode, bool waiting) {
    const auto active = [&](Direction d) {
        // While waiting, a key that is merely held counts only when the repeat value is not 0; a
        // new press counts at once.
        return waiting ? s.pressed[d] || (s.held[d] && s.direction4Repeat != 0) : s.held[d] != 0;
    };
    switch (mode) {
        case 1: return waiting ? s.direction4Repeat : s.direction4;
        case 2: return waiting ? s.direction8Repeat : s.direction8;
        case 3: return active(kDirUp) ? 8 : 0;
        case 4: return active(kDirDown) ? 2 : 0;
        case 5: return active(kDirLeft) ? 4 : 0;
        case 6: return active(kDirRight) ? 6 : 0;
        case 7: return active(kDirUp) ? 8 : active(kDirDown) ? 2 : 0;
        case 8: return active(kDirRight) ? 6 : active(kDirLeft) ? 4 : 0;
        default: return 0;
    }
}

}  // namespace

bool DoKeyInput(EventInterpreter& it) {
    const int32_t flags = it.Argument(2);
    // Bit 0x80 asks for a wait. Without it the input is read once and stored right away, even when
    // it is 0.
    if (!(flags & 0x80)) {
        PollKeyInputCommand(it);
        return true;
    }
    it.waitingForKey = 1;
    const int source = (flags >> 8) & 0x0F;
    // The capture calls get true as their first argument here, where the wait begins; the polls
    // pass false with the same state, which lives on the interpreter between frames.
    if (source == kAnyKey) CaptureKeyboardKey(true, false, it.keyboardCaptureState);
    if (source == kAnyPadButton) CapturePadButton(true, false, it.padCaptureState);
    return true;
}

void PollKeyInputCommand(EventInterpreter& it) {
    // Leaving here keeps a wait open and the target variable as it was.
    if (InterpreterStopFlag || MainInterpreter().textInputResult == 1) return;
    const bool waiting = it.waitingForKey != 0;
    // While waiting, the run loop has already moved past the command.
    const std::vector<EventCommand>* list = it.List();
    // A wait begun by the command at index 7 is polled with the counter at 8, so the arguments are
    // read from the list at 7, not through the current command.
    const int32_t at = waiting ? it.programCounter - 1 : it.programCounter;
    if (!list || at < 0 || size_t(at) >= list->size()) return;
    const std::vector<int32_t>& args = (*list)[size_t(at)].arguments;
    const int32_t target = args.size() > 1 ? args[1] : 0;
    const int32_t flags = args.size() > 2 ? args[2] : 0;
    const int source = (flags >> 8) & 0x0F;
    int32_t value = 0;
    if (source == kAnyKey) {
        value = CaptureKeyboardKey(false, waiting, it.keyboardCaptureState);
    } else if (source == kAnyPadButton) {
        value = CapturePadButton(false, waiting, it.padCaptureState);
    } else if (source == kStandardKeys) {
        const InputState& s = CurrentInputState();
        const MainInterpreterState& main = MainInterpreter();
        // Decision, cancel, sub and direction are tried in this order, and the first value that is
        // not 0 wins. Flags of 0xB2 wait for decision (10), cancel (11) or an eight-way direction.
        if (flags & 0x10)
            value = 10 * ActionValue(s, kInDecision, waiting, main.keyInputValues[0] == 1, s.decisionRepeat);
        if (value == 0 && (flags & 0x20))
            value = 11 * ActionValue(s, kInCancel, waiting, main.keyInputValues[1] == 1, s.cancelRepeat);
        if (value == 0 && (flags & 0x40)) value = 12 * ActionValue(s, kInSub, waiting, false, 0);
        if (value == 0) value = DirectionValue(s, flags & 0x0F, waiting);
    }
    if (waiting) {
        // A 0 means no input yet, so a waiting command never stores 0 and stays open for the next
        // poll.
        if (value == 0) return;
        it.SetVariableValue(target, value);
        it.waitingForKey = 0;
        return;
    }
    it.SetVariableValue(target, value);
}

}  // namespace vorn
