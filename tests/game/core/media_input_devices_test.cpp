// The poll over the media library's input, scripted through the input double.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/input_devices.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "media/input/input.h"
#include "platform/clock/clock.h"
#include "platform/input/fake_input.h"
#include "platform/window/fake_window.h"

namespace vorn {
namespace {

// The library's devices; the window counts as active, as it has none here.
class ActiveMediaDevices : public InputDevices {
  public:
    bool Active() override { return true; }
    void ReadKeys(KeyBuffer& keys) override { media_->ReadKeys(keys); }
    int PadAndKeys() override { return media_->PadAndKeys(); }
    int Pad() override { return media_->Pad(); }
    void MousePoint(int& x, int& y) override { media_->MousePoint(x, y); }
    int MouseButtons() override { return media_->MouseButtons(); }
    int MouseWheel() override { return media_->MouseWheel(); }
    double WindowRate() override { return media_->WindowRate(); }

  private:
    // Every read except Active is forwarded here, so the tests run the real media-library code on
    // top of the fake input system.
    std::unique_ptr<InputDevices> media_ = MakeMediaInputDevices();
};

class MediaInputDevicesTest : public testing::Test {
  protected:
    // SetInputDevices hands back the devices it replaces, and they are kept for TearDown to
    // reinstall. The poll memory, the input state and the log outlive a test, so they are cleared
    // on both sides of it.
    void SetUp() override {
        EndDirectInput();
        previous_ = SetInputDevices(std::make_unique<ActiveMediaDevices>());
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        ReplayLog = InputLog(0);
    }
    void TearDown() override {
        SetInputDevices(std::move(previous_));
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        ReplayLog = InputLog(0);
        EndDirectInput();
    }
    const InputState& Frame() {
        clock.AdvanceMilliseconds(16);  // the library reads the devices again
        PollInput();
        return CurrentInputState();
    }

    // Order matters: each scoped object refers to the fake declared just above it, so the fake
    // must be built first and destroyed last. All of them are in place before SetUp runs.
    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem window;
    window::ScopedWindowSystem scopedWindow{window};
    input::FakeInputSystem fake;
    input::ScopedInputSystem scopedInput{fake};
    std::unique_ptr<InputDevices> previous_;
};

TEST_F(MediaInputDevicesTest, KeysPadAndMouseReachTheGame) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int padButtons;
        int mouse;
        // Decision, cancel, sub, and last the action of pad button 11.
        Flags4 actions;
        // Directions are numbered like a numeric keypad: 8 is up, 6 is right, 1 is down and left.
        int direction8;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0, {0, 0, 0, 0}, 0},
        {"cursor up and Z", {0xC8, 0x2C}, 0, 0, {1, 0, 0, 0}, 8},
        {"cursor down and left, Escape", {0xD0, 0xCB, 0x01}, 0, 0, {0, 1, 0, 0}, 1},
        {"numeric pad 6 and right Shift", {0x4D, 0x36}, 0, 0, {0, 0, 1, 0}, 6},
        {"pad buttons 2 and 11", {}, 0x20 | 0x4000, 0, {0, 1, 0, 1}, 0},
        {"left mouse button", {}, 0, 1, {0, 0, 0, 0}, 0},
    };
    const int pad = fake.PlugPad({"pad", "Pad"});
    ASSERT_GE(pad, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An idle frame between cases lets go of the last case's input. Without it a button held
        // over from before would not count as pressed.
        fake.ReleaseAllKeys();
        input::PadState none{};
        fake.SetPad(pad, none);
        fake.SetMouseButtons(0);
        Frame();
        for (int k : c.keys) fake.SetKey(k, true);
        input::PadState state{};
        // Bit 0x10 << b stands for button index b, so 0x20 | 0x4000 sets indexes 1 and 10, which
        // are buttons 2 and 11. The value 0x80 is the high bit that marks a button as down.
        for (int b = 0; b < 24; ++b)
            if (c.padButtons & (0x10 << b)) state.buttons[size_t(b)] = 0x80;
        fake.SetPad(pad, state);
        fake.SetMouseButtons(c.mouse);
        const InputState& s = Frame();
        EXPECT_EQ(s.actionHeld, c.actions);
        EXPECT_EQ(s.direction8, c.direction8);
        EXPECT_EQ(s.mousePressed[kMouseLeft], c.mouse & 1);
        for (int k : c.keys) EXPECT_EQ(s.keys[k], 1) << k;
    }
}

}  // namespace
}  // namespace vorn
