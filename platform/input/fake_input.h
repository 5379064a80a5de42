// The input double for tests: no devices, no SDL. Tests script what the
// keyboard, mouse and pads hold each frame and read back the vibration the
// code under test asked for.
#pragma once

#include <mutex>
#include <vector>

#include "platform/input/input.h"

namespace vorn::input {

class FakeInputSystem : public InputSystem {
  public:
    struct RumbleCall {
        int slot;
        int strength;
        int ms;
        bool operator==(const RumbleCall&) const = default;
    };
    struct State {
        bool started = false;
        int starts = 0;
        int stops = 0;
        std::vector<RumbleCall> rumbles;
    };

    // Set-up and scripting (any thread).
    void FailNextStart();
    void SetKey(int code, bool down);
    void ReleaseAllKeys();
    void SetMouseButtons(int bits);
    // Plugs a pad into the first free slot; returns the slot, -1 when full.
    int PlugPad(const PadNames& names, bool canRumble = true);
    void UnplugPad(int slot);
    void SetPad(int slot, const PadState& state);
    State Snapshot();

    bool Start() override;
    void Stop() override;
    void ReadKeys(std::array<uint8_t, kKeyCount>* out) override;
    bool TakeKeyboardNotice() override;
    int MouseButtons() override;
    int PadSlots() override;
    bool ReadPad(int slot, PadState* out) override;
    bool GetPadNames(int slot, PadNames* out) override;
    bool Rumble(int slot, int strength, int ms) override;

  private:
    struct Pad {
        bool present = false;
        bool canRumble = false;
        PadNames names;
        PadState state;
    };
    std::mutex mutex_;
    State state_;
    bool failStart_ = false;
    std::array<uint8_t, kKeyCount> keys_{};
    bool keyNotice_ = false;
    int mouse_ = 0;
    std::array<Pad, kMaxPads> pads_{};
    int slots_ = 0;
};

}  // namespace vorn::input
