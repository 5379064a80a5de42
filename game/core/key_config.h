// The configurable action keys and the key-repeat pair. Both are records of
// their own that the main interpreter state embeds, so saves keep them.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

enum KeyAction : int { kActionDecision = 0, kActionCancel = 1, kActionSub = 2 };

// A keyboard key code is 100 + the scan code; a pad button is a bit mask of
// pad 1 (code 301..315 stands for 0x10 << (code - 301)).
struct KeyConfig {
    int32_t decisionKey = 0x90;  // Z
    int32_t cancelKey = 0x91;    // X
    int32_t subKey = 0x92;       // C
    int32_t decisionPad = 0x10;
    int32_t cancelPad = 0x20;
    int32_t subPad = 0x40;
    bool operator==(const KeyConfig&) const = default;
};

// Frames before a held key repeats, and between repeats (at 60 frames a
// second; the poll divides them by FramesPerTick).
struct KeyRepeat {
    int32_t delay = 16;
    int32_t interval = 5;
    bool operator==(const KeyRepeat&) const = default;
};

// Gives the action the key (keyboard) or pad button; another action that had
// it takes the action's old one, so no two actions share one. Codes outside
// 301..315 are taken as pad masks unchanged; actions outside 0..2 change
// nothing.
void SetKeyConfig(int code, int action, bool keyboard, KeyConfig& config);
// The keyboard key code, or the pad button code 301..315 (0 when the mask is
// not a single button bit); 0 for an unknown action.
int GetKeyConfig(int action, bool keyboard, const KeyConfig& config);
// The key's name, or "ボタン1" .. "ボタン15" for a pad button (CP932).
std::string GetKeyConfigText(int action, bool keyboard, const KeyConfig& config);
// The name of a scan code; "" for any code without one.
std::string GetKeyName(int scanCode);

// The pad button mask of a pad button code 301..315, or the code itself.
int32_t PadMaskOfCode(int code);

}  // namespace vorn
