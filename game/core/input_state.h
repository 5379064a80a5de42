// The game's input state: made once per frame from the keyboard, the first
// pad and the mouse (or, in a replay, from the input log) before the frame
// step reads it.
#pragma once

#include <array>
#include <cstdint>

#include "game/core/input_devices.h"

namespace vorn {

enum Direction : int { kDirUp = 0, kDirDown = 1, kDirLeft = 2, kDirRight = 3 };
enum InputAction : int { kInDecision = 0, kInCancel = 1, kInSub = 2, kInButton11 = 3 };
enum MouseButton : int { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };
enum FunctionKey : int { kKeyF4 = 0, kKeyF5 = 1, kKeyF9 = 2, kKeyF8 = 3, kKeyF12 = 4 };

// Scan codes the poll reads by themselves.
enum ScanCode : int {
    kScanEscape = 0x01,
    kScanBackspace = 0x0E,
    kScanReturn = 0x1C,
    kScanLeftCtrl = 0x1D,
    kScanLeftShift = 0x2A,
    kScanRightShift = 0x36,
    kScanSpace = 0x39,
    kScanF4 = 0x3E,
    kScanF5 = 0x3F,
    kScanF8 = 0x42,
    kScanF9 = 0x43,
    kScanNumPad0 = 0x52,
    kScanF12 = 0x58,
    kScanKanji = 0x94,
    kScanRightCtrl = 0x9D,
    kScanPrintScreen = 0xB7,
    kScanInsert = 0xD2,
};

constexpr int kPadButton11 = 0x4000;

using Flags4 = std::array<uint8_t, 4>;
using Flags3 = std::array<uint8_t, 3>;

struct InputState {
    Flags3 previousMouse{};
    Flags4 held{};  // by Direction
    uint8_t ctrlHeld = 0, shiftHeld = 0, ctrlPressed = 0, shiftPressed = 0;
    Flags4 pressed{};
    Flags4 resolved{};  // of two opposite directions held, the one pressed last
    Flags3 mouseHeld{}, mousePressed{};
    int32_t mouseX = 0, mouseY = 0;
    int32_t direction8 = 0, direction4 = 0;
    int32_t directionPressed = 0, direction4Repeat = 0, direction8Changed = 0, direction8Repeat = 0;
    int32_t mouseWheel = 0, mouseMoveX = 0, mouseMoveY = 0;
    Flags4 physicalHeld{}, physicalPressed{};                  // by InputAction, from the devices
    Flags4 actionHeld{}, actionPressed{};                      // what the game uses
    std::array<uint8_t, 5> functionHeld{}, functionPressed{};  // by FunctionKey
    uint8_t printScreenHeld = 0, printScreenPressed = 0;
    int32_t previousMouseX = 0, previousMouseY = 0;
    KeyBuffer keys{};
    int32_t decisionRepeat = 0, cancelRepeat = 0;
    int32_t decisionHeldFrames = 0, cancelHeldFrames = 0;
};

// The run's one input state.
InputState& CurrentInputState();

void ConstructInputState();
// The title restart's reset; what the poll remembers between frames stays.
void ResetInputState();
// One poll of the devices (or of the input log in a replay).
void PollInput();
// Only the physical decision, cancel and sub with their pressed edges, and
// the mouse buttons: what the error box reads once a replay is stopping.
void PollPhysicalActions();

// 1 while the key of a key code (100 + scan code) is down; codes outside
// 100..355 are never down.
bool KeyCodeDown(const KeyBuffer& keys, int code);

// Forgets what the poll remembered between frames (for tests and a new run).
void ResetInputPollMemory();

}  // namespace vorn
