// Keyboard, mouse and pad input on the input double, frame by frame.
#include "media/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/input/entries.h"
#include "platform/clock/clock.h"
#include "platform/input/fake_input.h"
#include "platform/window/fake_window.h"

namespace vorn {
namespace {

using input::FakeInputSystem;
using input::PadState;

// Checks the keyboard, mouse and pad entries by setting device state on an input double and
// comparing what the entries return. The fixture installs a fake clock, window system and input
// system for each test and ends input on both sides of it, so every test begins with input not
// started. A test then starts input, sets keys, buttons or axes on the double and reads them back
// through calls such as CheckHitKeyAll and GetJoypadInputState. Pad state is read at most once per
// millisecond, so pad changes need the clock to move before they show, while key and mouse changes
// show at once.
class InputTest : public testing::Test {
  protected:
    // Members are built before SetUp and destroyed after TearDown, so both calls run while the
    // doubles are still in place.
    void SetUp() override { EndDirectInput(); }
    void TearDown() override { EndDirectInput(); }

    // The next frame: the millisecond clock moves on, so pads are read again.
    void NextFrame() { clock.AdvanceMilliseconds(16); }
    // Steps one frame after plugging, so the next read finds the pad. The slot returned is what
    // SetPad and UnplugPad take.
    int Plug() {
        int slot = fake.PlugPad({"pad", "Pad"});
        NextFrame();
        return slot;
    }
    // Replaces the whole pad state and moves the clock. A test that wants the stale state must
    // call fake.SetPad directly, as PadStateIsReadOncePerMillisecond does.
    void SetPad(int slot, const PadState& s) {
        fake.SetPad(slot, s);
        NextFrame();
    }

    // Each double is declared before the scope object that refers to it. Destruction runs in
    // reverse, so a scope ends while its double still exists.
    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem window;
    window::ScopedWindowSystem scopedWindow{window};
    FakeInputSystem fake;
    input::ScopedInputSystem scopedInput{fake};
};

// Input starts lazily: the first entry called starts it and returns the start's 0, even though Z
// is already down. Only the second call reports the key, and a later InitDirectInput finds input
// running and starts nothing.
TEST_F(InputTest, FirstBodyStartsInputAndAnswersWithTheStart) {
    EXPECT_EQ(InputStartState(), 0);
    fake.SetKey(input::kKeyZ, true);
    EXPECT_EQ(CheckHitKeyAll(1), 0) << "the start-up's result, not the key";
    EXPECT_EQ(InputStartState(), 1);
    EXPECT_EQ(fake.Snapshot().starts, 1);
    EXPECT_EQ(CheckHitKeyAll(1), input::kKeyZ);
    EXPECT_EQ(InitDirectInput(), 0);
    EXPECT_EQ(fake.Snapshot().starts, 1) << "started once";
    EndDirectInput();
    EXPECT_EQ(fake.Snapshot().stops, 1);
}

// A failed device start is not reported by InitDirectInput, which still returns 0; only
// InputStartState shows -1. Keys stay readable meanwhile. Ending input clears that state, so the
// next start can reach 1.
TEST_F(InputTest, DevicesThatFailReadThroughTheFallback) {
    fake.FailNextStart();
    EXPECT_EQ(InitDirectInput(), 0);
    EXPECT_EQ(InputStartState(), -1);
    fake.SetKey(input::kKeyX, true);
    EXPECT_EQ(CheckHitKey(input::kKeyX), 1);
    EndDirectInput();
    EXPECT_EQ(InitDirectInput(), 0);
    EXPECT_EQ(InputStartState(), 1) << "the next start tries the devices again";
}

TEST_F(InputTest, HitKeyStateIsExactlyZeroOrOnePerKey) {
    InitDirectInput();
    const int down[] = {0x01, input::kKeyZ, 0x7D, 0x94, 0xFF};
    for (int k : down) fake.SetKey(k, true);
    char buffer[256];
    // The fill value is neither 0 nor 1, so an entry that GetHitKeyStateAll failed to write would
    // fail the comparison below.
    std::fill(std::begin(buffer), std::end(buffer), char(0x55));
    ASSERT_EQ(GetHitKeyStateAll(buffer), 0);
    for (int i = 0; i < 256; ++i) {
        bool expected = std::find(std::begin(down), std::end(down), i) != std::end(down);
        EXPECT_EQ(buffer[i], expected ? 1 : 0) << i;
        EXPECT_EQ(CheckHitKey(i), expected ? 1 : 0) << i;
    }
    EXPECT_EQ(GetHitKeyStateAll(nullptr), -1);
}

// Valid codes run from 0 to 255. 256 is the first one past the table, and the large values of both
// signs check that the range test comes before any indexing.
TEST_F(InputTest, KeyCodesOutsideTheTableAreRefused) {
    InitDirectInput();
    for (int code : {-1, 256, 1 << 30, -(1 << 30)}) EXPECT_EQ(CheckHitKey(code), -1) << code;
}

TEST_F(InputTest, CheckHitKeyAllByFlags) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int button;  // pad 1 button down, -1 none
        int mouse;
        int flags;
        int expected;
    };
    // The flags form a mask: 1 asks for keys, 2 for the pad and 4 for the mouse, so 5 skips the
    // pad and 3 skips the mouse. A key answers with its code, the lowest one if several are down;
    // a pad or mouse button answers -1, and only when no key counts. Caps lock, kana and kanji do
    // not count as keys here, so caps lock with Z gives Z.
    const std::vector<Case> cases = {
        {"nothing", {}, -1, 0, 7, 0},
        {"caps lock alone", {input::kKeyCapital}, -1, 0, 1, 0},
        {"kana and kanji", {input::kKeyKana, input::kKeyKanji}, -1, 0, 1, 0},
        {"caps lock and z", {input::kKeyCapital, input::kKeyZ}, -1, 0, 1, input::kKeyZ},
        {"lowest code first", {input::kKeyDown, input::kKeyZ, input::kKeyEscape}, -1, 0, 7, 1},
        {"pad button", {}, 3, 0, 2, -1},
        {"pad button not asked", {}, 3, 0, 5, 0},
        {"mouse", {}, -1, 1, 4, -1},
        {"mouse not asked", {}, -1, 2, 3, 0},
        {"key before pad", {input::kKeyX}, 0, 4, 7, input::kKeyX},
    };
    InitDirectInput();
    int slot = Plug();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.ReleaseAllKeys();
        for (int k : c.keys) fake.SetKey(k, true);
        // A fresh state per case releases the button of the case before.
        PadState p;
        if (c.button >= 0) p.buttons[size_t(c.button)] = 0x80;
        SetPad(slot, p);
        fake.SetMouseButtons(c.mouse);
        EXPECT_EQ(CheckHitKeyAll(c.flags), c.expected);
    }
}

TEST_F(InputTest, KeyStateExceptionReadsAsF10) {
    InitDirectInput();
    EXPECT_EQ(CheckHitKeyAll(1), 0);
    SetKeyStateExceptionFlag(0, 1);
    EXPECT_EQ(CheckHitKeyAll(1), input::kKeyF10);
    // Flag 1 goes on before flag 0 goes off, so the next read sees only flag 1 set and must give
    // 0.
    SetKeyStateExceptionFlag(1, 1);
    SetKeyStateExceptionFlag(0, 0);
    EXPECT_EQ(CheckHitKeyAll(1), 0) << "only the first flag counts";
    SetKeyStateExceptionFlag(0, 1);
    fake.SetKey(input::kKeyA, true);
    EXPECT_EQ(CheckHitKeyAll(1), input::kKeyA) << "a key down comes first";
}

TEST_F(InputTest, DefaultKeyMapOfPadOne) {
    struct Case {
        int key;
        int bits;
    };
    // Bits 0 to 3 are down, left, right and up, each reached by two keys. The other mapped keys
    // set one bit each from 0x10 to 0x2000, and the last two keys belong to no input.
    const Case cases[] = {
        {0x50, 0x1},    {0xD0, 0x1},    {0x4B, 0x2},    {0xCB, 0x2},    {0x4D, 0x4},
        {0xCD, 0x4},    {0x48, 0x8},    {0xC8, 0x8},    {0x2C, 0x10},   {0x2D, 0x20},
        {0x2E, 0x40},   {0x1E, 0x80},   {0x1F, 0x100},  {0x20, 0x200},  {0x10, 0x400},
        {0x11, 0x800},  {0x01, 0x1000}, {0x39, 0x2000}, {0x1C, 0},      {0x2A, 0},
    };
    InitDirectInput();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fake.ReleaseAllKeys();
        fake.SetKey(c.key, true);
        // 0x1000 adds the keyboard and the low digits select the pad, so 0x1001 is pad 1 with its
        // keys.
        EXPECT_EQ(GetJoypadInputState(0x1001), c.bits);
        EXPECT_EQ(GetJoypadInputState(0x1000), c.bits) << "selector 0 takes pad 1's map";
        EXPECT_EQ(GetJoypadInputState(0x1002), 0) << "pad 2 has no keys";
    }
}

TEST_F(InputTest, PadSelectorsWithAndWithoutPads) {
    InitDirectInput();
    fake.SetKey(input::kKeyDown, true);
    // No pad at all: the pad part reads 0, the keys still count.
    EXPECT_EQ(GetJoypadInputState(1), 0);
    EXPECT_EQ(GetJoypadInputState(0x1001), 0x1);
    int slot = Plug();
    ASSERT_EQ(slot, 0);
    PadState p;
    // Button n sets bit 0x10 << n, so button 1 gives 0x20. With the down key's 0x1 from the pad's
    // key map, selector 0x1001 reads 0x21.
    p.buttons[1] = 0x80;
    SetPad(slot, p);
    struct Case {
        int type;
        int expected;
    };
    const Case cases[] = {
        {1, 0x20},         // the pad alone: not the arrow key
        {0x1001, 0x21},    // the pad merged with its keys
        {2, 0},            // past the pads found
        {0x1002, 0},       // pad 2's empty map
        {0, 0},            // selector 0 without the keyboard bit
        {9, 0},            {0x1009, 0},  // past the eight records
        {-5, 0},           {0x7FFFFFFF, 0}, {int(0x80000000u), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetJoypadInputState(c.type), c.expected) << c.type;
}

TEST_F(InputTest, PadAxesAndButtons) {
    InitDirectInput();
    int slot = Plug();
    struct Case {
        int32_t x, y;
        std::vector<int> buttons;
        int expected;
    };
    // Negative x is left (0x2), positive x right (0x4), negative y up (0x8) and positive y down
    // (0x1), so left with down gives 0x3. An offset of 8000 is ignored while 9000 counts. Buttons
    // 0, 5 and 11 give 0x10, 0x200 and 0x8000, and button 23 is the last one reported.
    const std::vector<Case> cases = {
        {0, 0, {}, 0},
        {-32768, 0, {}, 0x2},
        {32767, 0, {}, 0x4},
        {0, -32768, {}, 0x8},
        {0, 32767, {}, 0x1},
        {-32768, 32767, {}, 0x3},
        {-8000, 8000, {}, 0},  // inside the dead zone
        {-9000, 9000, {}, 0x3},
        {0, 0, {0}, 0x10},
        {0, 0, {23}, int(0x10u << 23)},
        {0, 0, {24, 31}, 0},  // past the 24 reported buttons
        {0, 0, {0, 5, 11}, 0x10 | 0x200 | 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        PadState p;
        p.x = c.x;
        p.y = c.y;
        for (int b : c.buttons) p.buttons[size_t(b)] = 0x80;
        SetPad(slot, p);
        EXPECT_EQ(GetJoypadInputState(1), c.expected);
    }
}

TEST_F(InputTest, AxisScaleAndDeadZone) {
    struct Case {
        int32_t raw;
        int expected;
    };
    // The dead zone is in parts of 10000, so 2500 is a quarter of the range and raw values up to
    // 8191 read 0. The remainder is stretched to 1000 with fractions dropped: 16384 lies a third
    // of the way from the zone's edge to the end, giving 333. -32768 and -32767 both give -1000,
    // so the uneven negative end does not overshoot.
    const Case cases[] = {{0, 0},         {8191, 0},      {-8191, 0},    {32767, 1000},
                          {-32768, -1000}, {-32767, -1000}, {8192, 0},     {16384, 333},
                          {-16384, -333}, {24575, 666},   {9000, 32}};
    for (const Case& c : cases) EXPECT_EQ(ScalePadAxis(c.raw, 2500), c.expected) << c.raw;
    // With no dead zone 100 scales to 3. A zone of 10000 swallows even full deflection, and a
    // negative zone still lets full deflection reach 1000.
    EXPECT_EQ(ScalePadAxis(100, 0), 3);
    EXPECT_EQ(ScalePadAxis(32767, 10000), 0);
    EXPECT_EQ(ScalePadAxis(32767, -5), 1000);
}

TEST_F(InputTest, PadStateIsReadOncePerMillisecond) {
    InitDirectInput();
    int slot = Plug();
    PadState p;
    p.buttons[0] = 0x80;
    SetPad(slot, p);
    EXPECT_EQ(GetJoypadInputState(1), 0x10);
    // Goes to the double directly, so the clock stands still and the button released here is still
    // read as down.
    fake.SetPad(slot, PadState{});
    EXPECT_EQ(GetJoypadInputState(1), 0x10) << "same millisecond: the state read before";
    clock.AdvanceMilliseconds(1);
    EXPECT_EQ(GetJoypadInputState(1), 0);
}

TEST_F(InputTest, PadsPluggedInLaterAreFoundAndPulledOnesLetGo) {
    InitDirectInput();
    EXPECT_EQ(GetPadCount(), 0);
    int slot = Plug();
    PadState p;
    p.x = -32768;
    p.buttons[2] = 0x80;
    SetPad(slot, p);
    // Left is 0x2 and button 2 is 0x10 << 2, or 0x40.
    EXPECT_EQ(GetJoypadInputState(1), 0x2 | 0x40);
    EXPECT_EQ(GetPadCount(), 1);
    fake.UnplugPad(slot);
    NextFrame();
    EXPECT_EQ(GetJoypadInputState(1), 0) << "a pulled pad must not stay held";
    EXPECT_EQ(CheckHitKeyAll(2), 0);
    // The pad comes back in the same slot, and reading it works again without restarting input.
    int again = Plug();
    EXPECT_EQ(again, slot);
    SetPad(again, p);
    EXPECT_EQ(GetJoypadInputState(1), 0x42);
}

TEST_F(InputTest, HeldKeysAcrossFrames) {
    // A script of frames: which keys are down, and what pad 1 with keys reads.
    struct Frame {
        std::vector<int> down;
        int expected;
    };
    // Opposite directions do not cancel: left and right together read 0x2 | 0x4. A key held over
    // two frames reads the same in both, since the entry reports state and not presses.
    const std::vector<Frame> frames = {
        {{}, 0},
        {{input::kKeyZ}, 0x10},
        {{input::kKeyZ}, 0x10},
        {{input::kKeyZ, input::kKeyLeft}, 0x12},
        {{input::kKeyLeft, input::kKeyRight}, 0x6},
        {{}, 0},
    };
    InitDirectInput();
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        fake.ReleaseAllKeys();
        for (int k : frames[i].down) fake.SetKey(k, true);
        NextFrame();
        EXPECT_EQ(GetJoypadInputState(0x1001), frames[i].expected);
    }
}

TEST_F(InputTest, KeyMapAssignment) {
    InitDirectInput();
    // Assigning an input replaces its keys, so Return and Space take the place of Z on input 4,
    // whose bit is 1 << 4.
    ASSERT_EQ(SetJoypadInputToKeyInput(1, 4, input::kKeyReturn, input::kKeySpace), 0);
    fake.SetKey(input::kKeyReturn, true);
    EXPECT_EQ(GetJoypadInputState(0x1001), 0x10);
    fake.SetKey(input::kKeyZ, true);
    EXPECT_EQ(GetJoypadInputState(0x1001), 0x10) << "Z no longer pressed input 4";
    // Input 31 is the highest and lands in the sign bit, so the result is a negative int.
    ASSERT_EQ(SetJoypadInputToKeyInput(2, 31, input::kKeyZ), 0);
    EXPECT_EQ(GetJoypadInputState(0x1002), int(0x80000000u));

    struct Refusal {
        int type, input, key;
    };
    // Pads run from 1 to 8 and inputs from 0 to 31, so each row breaks one limit: the first three
    // the pad, the next two the input, the last two the key code.
    const Refusal refused[] = {{0, 0, 1},  {9, 0, 1},  {-1, 0, 1}, {1, -1, 1},
                               {1, 32, 1}, {1, 0, -2}, {1, 0, 256}};
    for (const Refusal& r : refused)
        EXPECT_EQ(SetJoypadInputToKeyInput(r.type, r.input, r.key), -1)
            << r.type << " " << r.input << " " << r.key;
}

TEST_F(InputTest, MouseButtons) {
    InitDirectInput();
    // Button bits pass through unchanged, alone or combined; 0x18 covers two buttons beyond the
    // first three.
    for (int bits : {0, 1, 2, 4, 7, 0x18}) {
        fake.SetMouseButtons(bits);
        EXPECT_EQ(GetMouseInput(), bits);
    }
}

}  // namespace
}  // namespace vorn
