// Keyboard, mouse and pad input. Library-internal: the game reaches these
// through the entries. Keys are DirectInput key codes (0..255).
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

constexpr int kPadCount = 8;
constexpr int kPadInputs = 32;
constexpr int kPadKeysPerInput = 4;
// The selector bit that merges a pad's key map into its state.
constexpr int kPadKeyboardBit = 0x1000;

// Bodies of the entries.
int GetMouseInputBody();
int CheckHitKeyAllBody(int flags);
int CheckHitKeyBody(int keyCode);  // 1 down, 0 up, -1 for a code outside 0..255
int GetHitKeyStateAllBody(char* buffer);  // 256 bytes
int GetJoypadInputStateBody(int inputType);
// Sets the four key codes (-1 none) of one input of a pad's key map. -1 for a
// pad outside 1..8, an input outside 0..31 or a code outside -1..255.
int SetJoypadInputToKeyInputBody(int inputType, int input, int key1, int key2, int key3,
                                 int key4);

// Start-up and end; InitDirectInput does nothing when input is started.
int InitDirectInput();  // 0, or -1
int EndDirectInput();
int UpdateKeyboardState();  // 1 when the states were read afresh
int UpdateJoypadState(int pad);  // 0, -1 for a pad outside 0..7
void SetInputCooperation(int active);
void ApplyJoypadEffects();
void StopJoypadEffect(int pad);
void UpdateJoypadEffects();  // every message step
void SetKeyStateExceptionFlag(int index, int flag);
// Vibration of a pad (0..7): power 0..10000 for timeMs milliseconds (-1:
// until stopped). -1 for a bad pad or power.
int SetJoypadEffect(int pad, int power, int timeMs);

// An SDL-range axis (-32768..32767) as the pad reads it: -1000..1000 with the
// dead zone (in ten-thousandths of the half range) reading 0.
int ScalePadAxis(int32_t raw, int deadZone);

// Read-only views for tests and the library.
int InputStartState();  // 0 not started, 1 started, -1 started without devices
int GetPadCount();
// The pad's state as last read (axes -1000..1000), for tests.
struct JoypadState {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    std::array<int32_t, 2> sliders{};
    std::array<uint32_t, 4> pov{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::array<uint8_t, 32> buttons{};
};
JoypadState GetJoypadStateRecord(int pad);

}  // namespace vorn
