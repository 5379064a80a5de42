// Scripted devices for the game's input poll, installed for a test's life,
// with the run values and the replay state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "game/core/input_devices.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/run_values.h"

namespace vorn::test {

struct ScriptedDevices : InputDevices {
    bool active = true;
    KeyBuffer keys{};
    int padAndKeys = 0;
    int pad = 0;
    int mouseX = 0, mouseY = 0;
    int mouseButtons = 0;
    int wheel = 0;  // notches turned since the last read
    double rate = 1.0;
    int wheelReads = 0;

    bool Active() override { return active; }
    void ReadKeys(KeyBuffer& out) override { out = keys; }
    int PadAndKeys() override { return padAndKeys; }
    int Pad() override { return pad; }
    void MousePoint(int& x, int& y) override {
        x = mouseX;
        y = mouseY;
    }
    int MouseButtons() override { return mouseButtons; }
    // Reading the wheel empties it: with wheel at 2 the next read gives 2 and the one after gives
    // 0 unless the test turns it again. The counter goes up for reads that return 0 too.
    int MouseWheel() override {
        ++wheelReads;
        return std::exchange(wheel, 0);
    }
    double WindowRate() override { return rate; }
};

// Scripted devices in the input slot while this lives, the poll's memory
// cleared on both ends.
class ScopedScriptedDevices {
  public:
    ScopedScriptedDevices() {
        auto scripted = std::make_unique<ScriptedDevices>();
        // The raw pointer is taken before the move, because the slot owns the devices from then
        // on.
        devices_ = scripted.get();
        previous_ = SetInputDevices(std::move(scripted));
        ResetInputPollMemory();
    }
    ~ScopedScriptedDevices() {
        SetInputDevices(std::move(previous_));
        ResetInputPollMemory();
    }
    // A copy would put the earlier devices back a second time, so the guard stays with one scope.
    ScopedScriptedDevices(const ScopedScriptedDevices&) = delete;
    ScopedScriptedDevices& operator=(const ScopedScriptedDevices&) = delete;

    ScriptedDevices* get() const { return devices_; }

  private:
    ScriptedDevices* devices_ = nullptr;  // owned by the installed slot
    std::unique_ptr<InputDevices> previous_;
};

class InputFixture : public ::testing::Test {
  protected:
    InputFixture() {
        auto scripted = std::make_unique<ScriptedDevices>();
        dev = scripted.get();
        previous_ = SetInputDevices(std::move(scripted));
        // The source reads the fixture's settings at every call, so a test may change them between
        // polls. It captures this, so the destructor has to replace it before the fixture is gone.
        previousSettings_ = SetMainStateSettingsSource([this] { return settings; });
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        ReplayLog = InputLog(0);
        ReplayFlag = 0;
        ReplayStopRequest = 0;
    }
    ~InputFixture() override {
        SetInputDevices(std::move(previous_));
        SetMainStateSettingsSource(std::move(previousSettings_));
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        ReplayLog = InputLog(0);
        ReplayFlag = 0;
        ReplayStopRequest = 0;
        // These three go back to fixed values rather than saved ones, so a test may set them
        // freely without restoring them.
        FramesPerTick = 1;
        TileSize = 32;
        DisplayScale = 1;
    }
    // The result refers to the shared input state, not to a snapshot; copy it before polling again
    // if two polls are to be compared.
    const InputState& Poll() {
        PollInput();
        return CurrentInputState();
    }
    // The scan code indexes the key buffer directly and must lie within it. A key stays down over
    // later polls until it is set up again.
    void Key(int scan, bool down) { dev->keys[scan] = down; }

    ScriptedDevices* dev = nullptr;  // owned by the installed slot
    MainStateSettings settings;

  private:
    std::unique_ptr<InputDevices> previous_;
    MainStateSettingsSource previousSettings_;
};

}  // namespace vorn::test
