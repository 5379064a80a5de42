/*
 * Scripts key and pad states for command 123 and checks the number it stores in a variable. Frame
 * polls the devices and then runs the interpreter, so a scripted press reaches the command in the
 * same frame. Without the wait bit the command stores at once, 0 if nothing matches. With it the
 * interpreter stays on the command until an input counts, which for a key already held takes a new
 * press or a repeat step.
 */
#include <memory>

#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "tests/game/commands/commands_fixture.h"
#include "tests/game/core/input_fixture.h"

namespace vorn {
namespace {

using test::kV0;

constexpr int32_t kWait = 0x80;
constexpr int32_t kDecision = 0x10, kCancel = 0x20, kSub = 0x40;
constexpr int32_t kAnyKey = 0x100, kAnyPadButton = 0x200;
constexpr int kPadUp = 8, kPadDown = 1, kPadLeft = 2, kPadRight = 4;
constexpr int kScanZ = 0x2C, kScanX = 0x2D, kScanA = 0x1E;

class KeyInputCommandTest : public test::CommandsTest {
protected:
    test::ScopedScriptedDevices devices;
    // Initialised from devices, so it must stay declared after it.
    test::ScriptedDevices* dev = devices.get();

    ~KeyInputCommandTest() override { CurrentInputState() = InputState{}; }
    // One frame: the poll, then the interpreter.
    void Frame() {
        PollInput();
        it.RunInterpreter();
    }
    // The 121 behind the key input changes V(2), which shows when the interpreter has got past the
    // wait.
    void Start(int32_t flags) {
        it.StartInterpreterCopy(
            test::CommandListBuilder().Add({123, kV0 + 1, flags}).Add({121, kV0 + 2, 1, 0, 0x0C | 0x100}).Build(), 1,
            -1);
    }
};

// When several inputs match, one wins: decision (10) over cancel (11), a key over a direction, up
// over left in the four-way mode, up over down, right over left. Only the eight-way mode joins up
// and left into 7.
TEST_F(KeyInputCommandTest, ReadOnceTable) {
    struct Case {
        const char* name;
        int pad;
        std::vector<int> keys;
        int32_t flags, expected;
    } cases[] = {
        {"nothing", 0, {}, kDecision | kCancel | kSub | 1, 0},
        {"decision before cancel", 0, {kScanZ, kScanX}, kDecision | kCancel | kSub, 10},
        {"cancel", 0, {kScanX}, kDecision | kCancel | kSub, 11},
        {"sub", 0, {kScanLeftShift}, kSub, 12},
        {"keys before directions", kPadUp, {kScanX}, kCancel | 1, 11},
        {"unread key", 0, {kScanX}, kDecision | 2, 0},
        {"four-way", kPadUp | kPadLeft, {}, 1, 8},
        {"eight-way", kPadUp | kPadLeft, {}, 2, 7},
        {"up only", kPadUp, {}, 3, 8},
        {"up only, down held", kPadDown, {}, 3, 0},
        {"down only", kPadDown, {}, 4, 2},
        {"left only", kPadLeft, {}, 5, 4},
        {"right only", kPadRight, {}, 6, 6},
        {"up or down", kPadDown, {}, 7, 2},
        {"up or down, both", kPadUp | kPadDown, {}, 7, 8},
        {"left or right, both", kPadLeft | kPadRight, {}, 8, 6},
        {"left or right", kPadLeft, {}, 8, 4},
        {"mode 9", kPadLeft, {}, 9, 0},
    };
    for (const Case& c : cases) {
        dev->padAndKeys = c.pad;
        dev->keys = {};
        for (int key : c.keys) dev->keys[size_t(key)] = 1;
        PollInput();
        // 99 is no result in the table, so an expected 0 proves that the command wrote it.
        SetV(1, 99);
        Run(test::CommandListBuilder().Add({123, kV0 + 1, c.flags}));
        EXPECT_EQ(V(1), c.expected) << c.name;
    }
}

TEST_F(KeyInputCommandTest, WaitingStoresOnTheFrameTheKeyArrives) {
    // A waiting command must leave the variable alone; one that stored 0 on each idle frame would
    // wipe out the 55.
    SetV(1, 55);
    Start(kWait | 1);
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(V(1), 55) << frame;
        EXPECT_EQ(it.waitingForKey, 1);
    }
    dev->padAndKeys = kPadRight;
    Frame();
    EXPECT_EQ(V(1), 6);
    EXPECT_EQ(it.waitingForKey, 0);
    EXPECT_EQ(V(2), 0);  // the next command runs next frame
    Frame();
    EXPECT_EQ(V(2), 1);
}

TEST_F(KeyInputCommandTest, WaitingDirectionNeedsAFreshPressOrARepeat) {
    dev->padAndKeys = kPadLeft;
    Frame();  // held from before
    Start(kWait | 5);
    Frame();
    EXPECT_EQ(it.waitingForKey, 1);
    // Starts at 1 for the frame already run since Start. The cap of 40 ends the loop if no repeat
    // ever comes.
    int frames = 1;
    while (it.waitingForKey && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(V(1), 4);
    EXPECT_EQ(frames, 15);  // the first repeat step of a left held since before the command
}

TEST_F(KeyInputCommandTest, DecisionRepeatCountsOnlyWithItsSystemVariable) {
    for (int32_t repeat : {0, 1}) {
        ResetInputPollMemory();
        dev->keys = {};
        dev->keys[kScanZ] = 1;
        Frame();
        MainInterpreter().keyInputValues[0] = repeat;
        // Cleared only after the frame above, because the wait left over from the round with
        // repeat 0 may end in that frame and store its 10.
        SetV(1, 0);
        Start(kWait | kDecision);
        Frame();
        for (int frame = 0; frame < 40 && it.waitingForKey; ++frame) Frame();
        EXPECT_EQ(V(1), repeat ? 10 : 0) << repeat;
        EXPECT_EQ(it.waitingForKey != 0, repeat == 0) << repeat;
    }
}

TEST_F(KeyInputCommandTest, KeyAndPadCapture) {
    // A key down when the command starts counts only once pressed again.
    dev->keys[kScanA] = 1;
    Frame();
    SetV(1, 0);
    Start(kWait | kAnyKey);
    Frame();
    Frame();
    EXPECT_EQ(V(1), 0);
    dev->keys[kScanA] = 0;
    Frame();
    EXPECT_EQ(V(1), 0);
    dev->keys[kScanA] = 1;
    Frame();
    // A captured key is stored as 100 plus its scan code, here 100 + 0x1E = 130.
    EXPECT_EQ(V(1), 100 + kScanA);
    EXPECT_EQ(it.waitingForKey, 0);

    dev->pad = 0;
    Start(kWait | kAnyPadButton);
    Frame();
    EXPECT_EQ(it.waitingForKey, 1);
    dev->pad = 0x20;
    Frame();
    EXPECT_EQ(V(1), 302);
    // Read once: the key that is down now.
    Run(test::CommandListBuilder().Add({123, kV0 + 1, kAnyKey}));
    EXPECT_EQ(V(1), 100 + kScanA);
}

TEST_F(KeyInputCommandTest, PendingTextInputHoldsAWaitingKeyInput) {
    SetV(1, 0);
    Start(kWait | kDecision);
    Frame();
    MainInterpreter().textInputResult = 1;
    dev->keys[kScanZ] = 1;
    Frame();
    EXPECT_EQ(V(1), 0);
    EXPECT_EQ(it.waitingForKey, 1);
    MainInterpreter().textInputResult = 0;
    // Z is up for one polled frame so that the next press is a fresh one and not the key held
    // since the text input.
    dev->keys[kScanZ] = 0;
    Frame();
    dev->keys[kScanZ] = 1;
    Frame();
    EXPECT_EQ(V(1), 10);
}

}  // namespace
}  // namespace vorn
