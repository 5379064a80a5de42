/*
 * Polls the devices, or the replay log, once per call and derives held, pressed and repeat states
 * from them. PollInput fills the shared InputState, while PollMemory keeps the previous values
 * that presses are found against. Live polls record the directions and actions they read; replayed
 * ones take these from the log but still follow the physical keys and mouse buttons. Directions
 * are resolved before their memory is updated, because the resolution needs both the old and the
 * new state. PollPhysicalActions refreshes only the keys, physical actions and mouse buttons.
 */
#include <algorithm>
#include <climits>

#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/run_values.h"

namespace vorn {
namespace {

// What the poll remembers between frames; the title restart keeps it, so a
// key held across the restart is not newly pressed after it.
struct PollMemory {
    Flags4 held{};
    int32_t direction8 = 0;
    // Kept apart because in a replay the actions come from the log while the physical state comes
    // from the devices.
    Flags4 physicalHeld{}, actionHeld{};
    uint8_t ctrl = 0, shift = 0, printScreen = 0;
    std::array<uint8_t, 5> function{};
    int32_t directionHeldFrames = 0;
};

PollMemory& Memory() {
    static PollMemory memory;
    return memory;
}

constexpr int kFunctionScans[5] = {kScanF4, kScanF5, kScanF9, kScanF8, kScanF12};

// Reports a change from up to down and stores the new state, so calling it twice with the same
// memory in one poll would lose the press.
uint8_t Edge(uint8_t now, uint8_t& previous) {
    const uint8_t pressed = now && !previous;
    previous = now;
    return pressed;
}

void CountHeld(uint8_t held, int32_t& frames) {
    if (!held)
        frames = 0;
    else if (frames < INT32_MAX)
        ++frames;
}

// A repeat falls on the delay's frame and every interval after it.
bool RepeatTick(int32_t heldFrames, int32_t delay, int32_t interval) {
    // With delay 16 and interval 5 this is true at frames 16, 21 and 26. The interval must not be
    // 0; Repeat raises both values to at least 1.
    return heldFrames == delay || (heldFrames > delay && (heldFrames - delay) % interval == 0);
}

// Decision, cancel and sub from the pad and the keys; the replay also takes
// the Kanji key for cancel.
void ReadPhysicalActions(InputState& s, InputDevices& devices, bool active, bool replay,
                         const KeyConfig& config) {
    Flags4 now{};
    // An inactive window leaves everything up, so a key still down when it becomes active again
    // counts as a new press.
    if (active) {
        const int pad = devices.Pad();
        const KeyBuffer& k = s.keys;
        now[kInDecision] = (pad & config.decisionPad) || KeyCodeDown(k, config.decisionKey) ||
                           k[kScanReturn] || k[kScanSpace];
        now[kInCancel] = (pad & config.cancelPad) || KeyCodeDown(k, config.cancelKey) ||
                         k[kScanNumPad0] || k[kScanInsert] || k[kScanEscape] || k[kScanBackspace] ||
                         (replay && k[kScanKanji]);
        now[kInSub] = (pad & config.subPad) || k[kScanLeftShift] || k[kScanRightShift] ||
                      KeyCodeDown(k, config.subKey);
        if (!replay) now[kInButton11] = (pad & kPadButton11) != 0;
    }
    PollMemory& m = Memory();
    // The slot for button 11 and its memory keep what the last live poll left.
    const int count = replay ? 3 : 4;  // a replay does not read button 11
    for (int i = 0; i < count; ++i) {
        s.physicalHeld[i] = now[i];
        s.physicalPressed[i] = Edge(now[i], m.physicalHeld[i]);
    }
}

void ReadMouseButtons(InputState& s, InputDevices& devices, bool active) {
    const int buttons = active ? devices.MouseButtons() : 0;
    for (int i = 0; i < 3; ++i) {
        s.mouseHeld[i] = (buttons >> i) & 1;
        // previousMouse must be updated after this test, or no press would be seen.
        s.mousePressed[i] = s.mouseHeld[i] && !s.previousMouse[i];
        s.previousMouse[i] = s.mouseHeld[i];
    }
}

void ReadMouse(InputState& s, InputDevices& devices, bool active) {
    int x = 0, y = 0;
    devices.MousePoint(x, y);
    x += 1;
    y += 1;
    // The one-pixel shift is undone only for 32-pixel tiles in an unscaled window; otherwise it
    // stays in the position.
    if (TileSize == 32 && devices.WindowRate() == 1.0) {
        x -= 1;
        y -= 1;
    }
    // The limits apply before the halving, so a small-tile game at double scale ends up within
    // 0..320 and -5..240.
    x = std::clamp(x, 0, 640);
    y = std::clamp(y, -10, 480);
    if (TileSize == 16 && DisplayScale == 2) {
        x /= 2;
        y /= 2;
    }
    s.mouseX = x;
    s.mouseY = y;
    s.mouseMoveX = x - s.previousMouseX;
    s.mouseMoveY = y - s.previousMouseY;
    s.previousMouseX = x;
    s.previousMouseY = y;
    ReadMouseButtons(s, devices, active);
    s.mouseWheel = active ? devices.MouseWheel() : 0;
}

// A replay reads no mouse: the game and its boxes see nothing held, pressed,
// moved or turned, whatever a live poll left (a box's, opened inside this
// poll at the log's end). The buttons are still followed, so that the first
// poll that reads them again takes as pressed only what went down after
// this one; the wheel turned meanwhile is dropped.
void PassOverMouse(InputState& s, InputDevices& devices, bool active) {
    ReadMouseButtons(s, devices, active);
    s.mouseHeld = {};
    s.mousePressed = {};
    s.mouseMoveX = s.mouseMoveY = 0;
    s.mouseWheel = 0;
    // The result is discarded; the call is made so that the wheel movement is used up.
    if (active) devices.MouseWheel();
}

void ReadModifiers(InputState& s, bool active) {
    PollMemory& m = Memory();
    const KeyBuffer& k = s.keys;
    s.ctrlHeld = active && (k[kScanRightCtrl] || k[kScanLeftCtrl]);
    s.shiftHeld = active && (k[kScanLeftShift] || k[kScanRightShift]);
    s.printScreenHeld = active && k[kScanPrintScreen];
    s.ctrlPressed = Edge(s.ctrlHeld, m.ctrl);
    s.shiftPressed = Edge(s.shiftHeld, m.shift);
    s.printScreenPressed = Edge(s.printScreenHeld, m.printScreen);
}

// Of two opposite directions, the one pressed last wins; letting it go
// gives the other back while that is still held.
void ResolvePair(InputState& s, int a, int b) {
    // PollInput overwrites this memory only after both pairs are resolved; doing it earlier would
    // hide the changes tested here.
    const Flags4& before = Memory().held;
    if (s.held[a] && !before[a]) {
        s.resolved[a] = 1;
        s.resolved[b] = 0;
    } else if (!s.held[a] && before[a]) {
        s.resolved[a] = 0;
        // With left held and right pressed later, right wins; releasing right gives left back
        // through the matching branch below. If both go down in one poll, the second block runs
        // last and b wins.
        if (s.held[b]) s.resolved[b] = 1;
    }
    if (s.held[b] && !before[b]) {
        s.resolved[b] = 1;
        s.resolved[a] = 0;
    } else if (!s.held[b] && before[b]) {
        s.resolved[b] = 0;
        if (s.held[a]) s.resolved[a] = 1;
    }
}

void ResolveDirections(InputState& s) {
    PollMemory& m = Memory();
    // Counted up first and cleared below when no direction is left, so the first frame of a
    // direction counts as 1. Changing direction without letting go does not restart the count.
    if (m.directionHeldFrames < INT32_MAX) ++m.directionHeldFrames;
    ResolvePair(s, kDirUp, kDirDown);
    ResolvePair(s, kDirLeft, kDirRight);
    const Flags4& r = s.resolved;
    if (r[kDirUp]) {
        s.direction4 = 8;
        s.direction8 = r[kDirLeft] ? 7 : r[kDirRight] ? 9 : 8;
    } else if (r[kDirDown]) {
        s.direction4 = 2;
        s.direction8 = r[kDirLeft] ? 1 : r[kDirRight] ? 3 : 2;
    } else if (r[kDirLeft]) {
        s.direction4 = s.direction8 = 4;
    } else if (r[kDirRight]) {
        s.direction4 = s.direction8 = 6;
    } else {
        m.directionHeldFrames = 0;
    }

    // Indexed in the order up, down, left, right, with numeric keypad directions as values.
    constexpr int32_t kFacing[4] = {8, 2, 4, 6};
    s.directionPressed = 0;
    for (int d = kDirUp; d <= kDirRight; ++d) {
        s.pressed[d] = s.held[d] && !m.held[d];
        // When several directions go down in one poll the last in index order stays, so up with
        // right gives 6.
        if (s.pressed[d]) s.directionPressed = kFacing[d];
    }
    // Letting go of all directions gives 0 here, not a change to report.
    s.direction8Changed = s.direction8 != m.direction8 ? s.direction8 : 0;
    // A new press counts as a repeat at once; Repeat later adds the timed ones.
    s.direction4Repeat = s.directionPressed;
    s.direction8Repeat = s.direction8Changed;
}

void Repeat(InputState& s, const KeyRepeat& repeat) {
    const int perTick = std::max(1, FramesPerTick);
    // Settings are in frames but the counters advance once per poll: at 2 frames per tick, 16 and
    // 5 become 8 and 2. The lower limit of 1 also keeps the remainder in RepeatTick from dividing
    // by 0.
    const int32_t delay = std::max(1, repeat.delay / perTick);
    const int32_t interval = std::max(1, repeat.interval / perTick);
    s.decisionRepeat = RepeatTick(s.decisionHeldFrames, delay, interval);
    s.cancelRepeat = RepeatTick(s.cancelHeldFrames, delay, interval);
    if (RepeatTick(Memory().directionHeldFrames, delay, interval)) {
        s.direction4Repeat = s.direction4;
        s.direction8Repeat = s.direction8;
    }
}

}  // namespace

bool KeyCodeDown(const KeyBuffer& keys, int code) {
    // The range maps to indexes 0..255, and the test must come before the lookup; a code outside
    // it counts as up.
    return code >= 100 && code <= 355 && keys[code - 100] != 0;
}

InputState& CurrentInputState() {
    static InputState state;
    return state;
}

void ConstructInputState() {
    ResetInputState();
}

void ResetInputState() {
    InputState& s = CurrentInputState();
    s.mouseWheel = s.mouseMoveX = s.mouseMoveY = 0;
    s.previousMouseX = s.previousMouseY = 0;
    s.decisionRepeat = s.cancelRepeat = 0;
    s.decisionHeldFrames = s.cancelHeldFrames = 0;
    // The poll memory is not cleared here, so a direction held through the reset stays unresolved
    // until a press or release in its pair.
    s.resolved = {};
    s.keys = {};
    s.printScreenHeld = s.printScreenPressed = 0;
}

void ResetInputPollMemory() {
    Memory() = PollMemory{};
}

void PollInput() {
    // Returning here leaves the state and the memory as the previous poll set them.
    if (ReplayFlag && ReplayStopRequest) return;
    InputState& s = CurrentInputState();
    InputDevices& devices = CurrentInputDevices();
    const MainStateSettings settings = CurrentMainStateSettings();
    PollMemory& m = Memory();

    s.held = {};
    const bool active = devices.Active();
    // Keys are read even when the window is inactive; the readers below apply the active flag
    // themselves.
    devices.ReadKeys(s.keys);
    s.direction8 = s.direction4 = 0;

    if (!ReplayFlag) {
        if (active) {
            const int pad = devices.PadAndKeys();
            // The library's bits are 8 for up, 1 for down, 2 for left and 4 for right, reordered
            // here to match the direction indexes.
            s.held = {uint8_t((pad & 8) != 0), uint8_t((pad & 1) != 0), uint8_t((pad & 2) != 0),
                      uint8_t((pad & 4) != 0)};
        }
        ReadMouse(s, devices, active);
        ReadModifiers(s, active);
        ReadPhysicalActions(s, devices, active, false, settings.keys);
        s.actionHeld = s.physicalHeld;
        // Recorded before presses and repeats are worked out, since a replay derives those again
        // from the held states.
        ReplayLog.RecordInputFrame({s.held[kDirUp], s.held[kDirDown], s.held[kDirLeft],
                                    s.held[kDirRight], s.actionHeld[kInDecision],
                                    s.actionHeld[kInCancel], s.actionHeld[kInSub],
                                    s.actionHeld[kInButton11]});
    } else {
        ReadPhysicalActions(s, devices, active, true, settings.keys);
        const InputFrame f = ReplayLog.ReplayInputFrame();
        s.held = {f.up, f.down, f.left, f.right};
        s.actionHeld = {f.decision, f.cancel, f.sub, f.extra};
        PassOverMouse(s, devices, active);
    }

    // Runs for live and replayed input alike, so both get their presses by the same rule.
    for (int i = 0; i < 4; ++i) s.actionPressed[i] = Edge(s.actionHeld[i], m.actionHeld[i]);
    CountHeld(s.actionHeld[kInDecision], s.decisionHeldFrames);
    CountHeld(s.actionHeld[kInCancel], s.cancelHeldFrames);

    ResolveDirections(s);
    Repeat(s, settings.repeat);
    // Must follow ResolveDirections, which compares against the previous poll's values.
    m.direction8 = s.direction8;
    m.held = s.held;

    for (int i = 0; i < 5; ++i) {
        s.functionHeld[i] = s.keys[kFunctionScans[i]] != 0;
        s.functionPressed[i] = Edge(s.functionHeld[i], m.function[i]);
    }
}

void PollPhysicalActions() {
    InputState& s = CurrentInputState();
    InputDevices& devices = CurrentInputDevices();
    const bool active = devices.Active();
    devices.ReadKeys(s.keys);
    // Passing true for replay leaves button 11 alone and lets the Kanji key cancel. The press
    // memory is shared with PollInput, so a press taken here is not reported again as a physical
    // press there.
    ReadPhysicalActions(s, devices, active, true, CurrentMainStateSettings().keys);
    ReadMouseButtons(s, devices, active);
}

}  // namespace vorn
