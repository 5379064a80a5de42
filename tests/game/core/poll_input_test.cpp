/*
 * Runs the input poll frame by frame on scripted device values and checks the state it publishes,
 * then the input log's replay and the capture of a key or button for the settings. A test writes
 * the fixture's dev, calls Poll() and reads the state that comes back. What counts as a press
 * depends on what the poll remembers from earlier frames, so tests that go through cases clear
 * that memory or poll an idle frame where a fresh press is needed. Replay tests fill ReplayLog
 * first and then set ReplayFlag, after which actions and directions come from the log instead of
 * the devices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/key_capture.h"
#include "tests/game/core/input_fixture.h"

namespace vorn {
namespace {

using test::InputFixture;

// These bits are not direction numbers, though the values overlap: bit 4 is right, while direction
// 4 is left. Resolved directions follow the numeric keypad, with 2 down, 4 left, 6 right and 8 up.
constexpr int kUp = 8, kDown = 1, kLeft = 2, kRight = 4;  // pad-and-keys bits
constexpr int kScanZ = 0x2C, kScanX = 0x2D, kScanC = 0x2E;

class PollInputTest : public InputFixture {};

// With opposite keys held, the one pressed later wins, and letting it go brings back the other
// without a new press. On a diagonal dir4 keeps the vertical part, while pressed reports the
// horizontal one when both go down together: up and left give 7, 8 and 4.
TEST_F(PollInputTest, DirectionResolution) {
    struct Step {
        int pad;
        int dir8, dir4, pressed;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // When opposites go down in the same frame there is no later one, so a fixed order decides:
    // down beats up and right beats left.
    const std::vector<Case> cases = {
        {"up, then down too, then down let go",
         {{kUp, 8, 8, 8}, {kUp | kDown, 2, 2, 2}, {kUp, 8, 8, 0}, {0, 0, 0, 0}}},
        {"down, then up too, then up let go",
         {{kDown, 2, 2, 2}, {kUp | kDown, 8, 8, 8}, {kDown, 2, 2, 0}}},
        {"up and left", {{kUp | kLeft, 7, 8, 4}}},
        {"up and right", {{kUp | kRight, 9, 8, 6}}},
        {"down and left", {{kDown | kLeft, 1, 2, 4}}},
        {"down and right", {{kDown | kRight, 3, 2, 6}}},
        {"both pressed at once: the later of the pair wins",
         {{kUp | kDown, 2, 2, 2}, {kLeft | kRight, 6, 6, 6}}},
        {"left, right too, left let go",
         {{kLeft, 4, 4, 4}, {kLeft | kRight, 6, 6, 6}, {kRight, 6, 6, 0}}},
        {"right, left too, left let go",
         {{kRight, 6, 6, 6}, {kLeft | kRight, 4, 4, 4}, {kRight, 6, 6, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two things are cleared, because the poll keeps its own memory of earlier frames apart
        // from the published state. The idle poll that follows makes the first step a fresh press.
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        dev->padAndKeys = 0;
        Poll();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            dev->padAndKeys = c.steps[i].pad;
            const InputState& s = Poll();
            EXPECT_EQ(s.direction8, c.steps[i].dir8);
            EXPECT_EQ(s.direction4, c.steps[i].dir4);
            EXPECT_EQ(s.directionPressed, c.steps[i].pressed);
        }
    }
}

// Delay and interval are divided by the frames per tick in whole numbers: at 2 frames per tick, 16
// / 2 = 8 and 5 / 2 = 2, giving frames 8, 10, 12 and so on. Values of zero or below act as 1, so
// {0, -4} repeats on every frame and 0 frames per tick behaves like 1.
TEST_F(PollInputTest, RepeatTicks) {
    struct Case {
        int framesPerTick;
        KeyRepeat repeat;
        std::vector<int> ticks;  // held frames with a repeat in the first 30
    };
    const std::vector<Case> cases = {
        {1, {}, {16, 21, 26}},
        {2, {}, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
        {1, {3, 10}, {3, 13, 23}},
        {1, {0, -4}, std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
        {0, {16, 5}, {16, 21, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesPerTick);
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        FramesPerTick = c.framesPerTick;
        settings.repeat = c.repeat;
        dev->keys = {};
        dev->padAndKeys = 0;
        // The keys are up in this poll, so frame 1 of the loop is the first one in which they are
        // held.
        Poll();
        Key(kScanZ, true);
        Key(kScanX, true);
        dev->padAndKeys = kLeft;
        std::vector<int> decision, cancel, direction;
        for (int frame = 1; frame <= 30; ++frame) {
            const InputState& s = Poll();
            if (s.decisionRepeat) decision.push_back(frame);
            if (s.cancelRepeat) cancel.push_back(frame);
            // A direction's first frame gives its press; its repeats follow the same ticks.
            if (frame > 1 && s.direction4Repeat == 4) direction.push_back(frame);
        }
        EXPECT_EQ(decision, c.ticks);
        EXPECT_EQ(cancel, c.ticks);
        // Frame 1 was left out of the collected direction frames, so it is left out here too; this
        // matters only for the case that repeats on every frame.
        std::vector<int> expectedDirection;
        for (int t : c.ticks)
            if (t > 1) expectedDirection.push_back(t);
        EXPECT_EQ(direction, expectedDirection);
    }
}

// An inactive window hides keys, pad and mouse, but the five function keys still register. What
// was held meanwhile counts as newly pressed in the first active poll, because the inactive polls
// took it as up.
TEST_F(PollInputTest, InactiveWindowRegistersOnlyFunctionKeys) {
    dev->active = false;
    dev->padAndKeys = kUp;
    dev->pad = 0x10 | kPadButton11;
    dev->mouseButtons = 7;
    dev->wheel = 3;
    for (int scan :
         std::initializer_list<int>{kScanZ, kScanReturn, kScanEscape, kScanLeftShift, kScanLeftCtrl,
                                    kScanPrintScreen, kScanF4, kScanF5, kScanF8, kScanF9, kScanF12})
        Key(scan, true);
    const InputState& s = Poll();
    EXPECT_EQ(s.held, Flags4{});
    EXPECT_EQ(s.direction8, 0);
    EXPECT_EQ(s.actionHeld, Flags4{});
    EXPECT_EQ(s.actionPressed, Flags4{});
    EXPECT_EQ(s.physicalHeld, Flags4{});
    EXPECT_EQ(s.mouseHeld, Flags3{});
    EXPECT_EQ(s.mousePressed, Flags3{});
    EXPECT_EQ(s.mouseWheel, 0);
    // The wheel is not even read while inactive, so its three notches are still there for the
    // first active poll below.
    EXPECT_EQ(dev->wheelReads, 0);
    EXPECT_EQ(s.ctrlHeld + s.shiftHeld + s.printScreenHeld, 0);
    EXPECT_EQ(s.functionHeld, (std::array<uint8_t, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(s.functionPressed, (std::array<uint8_t, 5>{1, 1, 1, 1, 1}));
    // The function keys are still down in this second poll, so they are held but no longer
    // pressed.
    EXPECT_EQ(Poll().functionPressed, (std::array<uint8_t, 5>{}));
    dev->active = true;
    const InputState& a = Poll();
    EXPECT_EQ(a.direction8, 8);
    EXPECT_EQ(a.actionHeld, (Flags4{1, 1, 1, 1}));
    EXPECT_EQ(a.mousePressed, (Flags3{1, 1, 1}));
    EXPECT_EQ(a.mouseWheel, 3);
    EXPECT_EQ(a.ctrlPressed + a.shiftPressed + a.printScreenPressed, 3);
}

TEST_F(PollInputTest, FunctionKeysEachHaveTheirSlot) {
    const std::pair<int, int> keys[] = {{kScanF4, kKeyF4},
                                        {kScanF5, kKeyF5},
                                        {kScanF9, kKeyF9},
                                        {kScanF8, kKeyF8},
                                        {kScanF12, kKeyF12}};
    for (const auto& [scan, slot] : keys) {
        // One poll with all keys up separates the cases, so only the key under test shows as
        // pressed.
        dev->keys = {};
        Poll();
        Key(scan, true);
        const InputState& s = Poll();
        std::array<uint8_t, 5> expected{};
        expected[slot] = 1;
        EXPECT_EQ(s.functionPressed, expected) << scan;
    }
}

// The rows fit this rule: add 1 unless the tile size is 32 and the rate is 1, divide by the scale
// in whole numbers, then clamp. At scale 2, 101 gives 102 / 2 = 51 and 100 gives 101 / 2 = 50. The
// clamp is 0 to 640 across and -10 to 480 down at scale 1, and the limits shrink with the scale:
// -50 ends at -5 at scale 2.
TEST_F(PollInputTest, MouseMapping) {
    struct Case {
        int tile, scale;
        double rate;
        int cx, cy;
        int x, y;
    };
    const Case cases[] = {
        {32, 1, 1.0, 100, 50, 100, 50},   {32, 1, 2.0, 100, 50, 101, 51},
        {32, 1, 0.5, 0, 0, 1, 1},         {16, 2, 1.0, 100, 50, 50, 25},
        {16, 2, 1.0, 101, 51, 51, 26},    {16, 2, 2.0, 0, 0, 0, 0},
        {32, 1, 1.0, 900, -50, 640, -10}, {32, 1, 1.0, -5, 700, 0, 480},
        {16, 2, 1.0, -50, -50, 0, -5},    {16, 1, 1.0, 10, 10, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.tile << "/" << c.scale << "/" << c.rate << " " << c.cx << "," << c.cy);
        TileSize = c.tile;
        DisplayScale = c.scale;
        dev->rate = c.rate;
        dev->mouseX = c.cx;
        dev->mouseY = c.cy;
        // Copied before the poll because Poll() returns the shared state itself, which it
        // overwrites. The state is not reset between rows, so the movement is measured from the
        // row before.
        const int beforeX = CurrentInputState().mouseX, beforeY = CurrentInputState().mouseY;
        const InputState& s = Poll();
        EXPECT_EQ(s.mouseX, c.x);
        EXPECT_EQ(s.mouseY, c.y);
        EXPECT_EQ(s.mouseMoveX, c.x - beforeX);
        EXPECT_EQ(s.mouseMoveY, c.y - beforeY);
    }
}

// Bits 1, 2 and 4 fill slots 0, 1 and 2. In the second poll bit 1 is still held, so only the slot
// of bit 4 is a press.
TEST_F(PollInputTest, MouseButtonsPressOnce) {
    dev->mouseButtons = 1;
    EXPECT_EQ(Poll().mousePressed, (Flags3{1, 0, 0}));
    dev->mouseButtons = 1 | 4;
    EXPECT_EQ(Poll().mousePressed, (Flags3{0, 0, 1}));
    EXPECT_EQ(CurrentInputState().mouseHeld, (Flags3{1, 0, 1}));
}

// Several fixed keys work beside the configured one, so Return and Space decide just as Z does. In
// live play the physical flags match the action flags.
TEST_F(PollInputTest, ActionKeysFixedAndConfigured) {
    struct Case {
        const char* name;
        int scan;
        int pad;
        Flags4 held;
    };
    const std::vector<Case> cases = {
        {"Z", kScanZ, 0, {1, 0, 0, 0}},
        {"Return", kScanReturn, 0, {1, 0, 0, 0}},
        {"Space", kScanSpace, 0, {1, 0, 0, 0}},
        {"X", kScanX, 0, {0, 1, 0, 0}},
        {"NumPad 0", kScanNumPad0, 0, {0, 1, 0, 0}},
        {"Insert", kScanInsert, 0, {0, 1, 0, 0}},
        {"Escape", kScanEscape, 0, {0, 1, 0, 0}},
        {"Backspace", kScanBackspace, 0, {0, 1, 0, 0}},
        {"Kanji is not cancel in play", kScanKanji, 0, {0, 0, 0, 0}},
        {"C", kScanC, 0, {0, 0, 1, 0}},
        {"left Shift", kScanLeftShift, 0, {0, 0, 1, 0}},
        {"right Shift", kScanRightShift, 0, {0, 0, 1, 0}},
        {"pad 1", 0, 0x10, {1, 0, 0, 0}},
        {"pad 2", 0, 0x20, {0, 1, 0, 0}},
        {"pad 3", 0, 0x40, {0, 0, 1, 0}},
        {"pad 11", 0, kPadButton11, {0, 0, 0, 1}},
        {"pad 4", 0, 0x80, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->keys = {};
        dev->pad = 0;
        Poll();
        // Scan 0 marks a case that uses only the pad.
        if (c.scan) Key(c.scan, true);
        dev->pad = c.pad;
        const InputState& s = Poll();
        EXPECT_EQ(s.actionHeld, c.held);
        EXPECT_EQ(s.actionPressed, c.held);
        EXPECT_EQ(s.physicalHeld, c.held);
        EXPECT_EQ(Poll().actionPressed, Flags4{});
    }
}

TEST_F(PollInputTest, SwappedKeysFollowTheConfiguration) {
    SetKeyConfig(0x91, kActionDecision, true, settings.keys);  // X decides, Z cancels
    SetKeyConfig(302, kActionSub, false, settings.keys);       // pad 2 is sub, pad 3 cancels
    Key(kScanX, true);
    // Mask 0x40 is pad 3, which the swap gave to cancel, so together with X it yields decision and
    // cancel.
    dev->pad = 0x40;
    EXPECT_EQ(Poll().actionHeld, (Flags4{1, 1, 0, 0}));
    dev->keys = {};
    Key(kScanZ, true);
    dev->pad = 0x20;
    EXPECT_EQ(Poll().actionHeld, (Flags4{0, 1, 1, 0}));
}

TEST_F(PollInputTest, KeyCodesOutsideTheKeyboardAreNeverDown) {
    // With the whole buffer down, a false result can only mean that the code was rejected, not
    // that its key was up.
    dev->keys.fill(1);
    for (int code : {99, 356, -1, -2147483647 - 1, 2147483647, 0}) {
        EXPECT_FALSE(KeyCodeDown(dev->keys, code)) << code;
    }
    EXPECT_TRUE(KeyCodeDown(dev->keys, 100));
    EXPECT_TRUE(KeyCodeDown(dev->keys, 355));
    // Codes 99 and 356 would be scans -1 and 256. Wrapped or clamped into the buffer they would
    // land on 0x00 or 0xFF, which is why exactly these two keys are held. The zero pad masks match
    // no button.
    settings.keys = {99, 356, -5, 0, 0, 0};
    dev->keys = {};
    Key(0x00, true);
    Key(0xFF, true);
    EXPECT_EQ(Poll().actionHeld, Flags4{});
}

// ResetInputState clears the published state but not the poll's memory of which keys were down. Z
// and up are therefore still known as held and give no new press.
TEST_F(PollInputTest, ResetKeepsWhatThePollRemembers) {
    Key(kScanZ, true);
    dev->padAndKeys = kUp;
    Poll();
    ResetInputState();
    const InputState& s = Poll();
    EXPECT_EQ(s.actionPressed[kInDecision], 0);
    EXPECT_EQ(s.directionPressed, 0);
    EXPECT_EQ(s.decisionHeldFrames, 1);  // counting starts again
    EXPECT_EQ(s.direction8, 0);          // resolved up was cleared and up is no new press
}

// A run of equal frames is stored in entries of at most 240, so 500 idle frames become 240 + 240
// with 20 still pending. The first entry, of kind 250, carries the 7 given to the constructor.
TEST_F(PollInputTest, IdleFramesAreRecorded) {
    ReplayLog = InputLog(7);
    for (int i = 0; i < 500; ++i) Poll();
    EXPECT_EQ(ReplayLog.kinds, (std::vector<uint8_t>{250, 240, 240}));
    EXPECT_EQ(ReplayLog.values, (std::vector<int32_t>{7, 0, 0}));
    EXPECT_EQ(ReplayLog.pendingRun, 20);
    EXPECT_EQ(ReplayLog.pendingKey, 0);
}

// Holds only what a replay must reproduce. The physical flags are left out because they follow the
// real devices even while a replay runs.
struct FrameView {
    Flags4 held, actionHeld, actionPressed;
    int32_t dir8, dir4, pressed, dir4Repeat, dir8Repeat, decisionRepeat, cancelRepeat;
    bool operator==(const FrameView&) const = default;
};

// The order must match the members of FrameView. Seven of them share one type, so two swapped
// values could still compile.
FrameView View(const InputState& s) {
    return {s.held,           s.actionHeld,       s.actionPressed,    s.direction8,
            s.direction4,     s.directionPressed, s.direction4Repeat, s.direction8Repeat,
            s.decisionRepeat, s.cancelRepeat};
}

TEST_F(PollInputTest, ReplayGivesTheRecordedFramesBack) {
    // A played stretch with every kind of change, recorded as it is polled.
    std::vector<FrameView> played;
    // A fixed start value gives the same input on every run. It steps once in seven frames, so
    // each combination lasts long enough to form runs in the log, and the unsigned product wraps
    // by design. Four bits drive the directions, opposites included.
    uint32_t x = 12345;
    for (int frame = 0; frame < 900; ++frame) {
        if (frame % 7 == 0) x = x * 1103515245u + 12345u;
        dev->padAndKeys = (x >> 8) & 0xF;
        dev->keys = {};
        Key(kScanZ, (x >> 13) & 1);
        Key(kScanEscape, (x >> 14) & 1);
        Key(kScanLeftShift, (x >> 15) & 1);
        dev->pad = (x >> 16) & 1 ? kPadButton11 : 0;
        played.push_back(View(Poll()));
    }
    // The last run of equal frames is still pending in the log. Pushing it into the copy makes it
    // an entry; otherwise the replay would run out before the last played frames.
    InputLog recorded = ReplayLog;
    recorded.PushInputLogEntry();

    // A fresh state replays it while other keys are held.
    ResetInputPollMemory();
    CurrentInputState() = InputState{};
    ReplayLog = recorded;
    ReplayFlag = 1;
    dev->keys = {};
    // Live input that differs from the recording: it must not reach the replayed actions, but it
    // does show in the physical flags, where pad mask 0x10 is decision and X is cancel.
    dev->padAndKeys = kRight;
    dev->pad = 0x10;
    Key(kScanX, true);
    for (size_t frame = 0; frame < played.size(); ++frame) {
        const InputState& s = Poll();
        ASSERT_EQ(View(s), played[frame]) << frame;
        EXPECT_EQ(s.physicalHeld[kInDecision], 1);
        EXPECT_EQ(s.physicalHeld[kInCancel], 1);
    }
    // Playing exactly as many frames as were recorded raises no stop request.
    EXPECT_EQ(ReplayStopRequest, 0);
    EXPECT_EQ(ReplayLog.replayedFrames, played.size());
}

// Once a stop is requested the poll neither takes a frame from the log nor looks at the devices.
// PollPhysicalActions still reads them, but fills only the physical flags. The reference s shows
// the change because it refers to the shared state.
TEST_F(PollInputTest, AStoppingReplayReadsNothing) {
    ReplayFlag = 1;
    ReplayStopRequest = 1;
    Key(kScanZ, true);
    dev->padAndKeys = kUp;
    const InputState& s = Poll();
    EXPECT_EQ(s.physicalHeld, Flags4{});
    EXPECT_EQ(s.held, Flags4{});
    EXPECT_EQ(ReplayLog.replayedFrames, 0u);
    PollPhysicalActions();
    EXPECT_EQ(s.physicalHeld[kInDecision], 1);
    EXPECT_EQ(s.physicalPressed[kInDecision], 1);
    EXPECT_EQ(s.actionHeld, Flags4{});
}

// The Kanji key counts as physical cancel only during a replay; in live play it does nothing, as
// the action key cases show. The logged frame is idle, so the action itself stays 0.
TEST_F(PollInputTest, ReplayTakesTheKanjiKeyAsPhysicalCancel) {
    ReplayLog.RecordInputFrame({});
    ReplayLog.PushInputLogEntry();
    ReplayFlag = 1;
    Key(kScanKanji, true);
    EXPECT_EQ(Poll().physicalHeld[kInCancel], 1);
    EXPECT_EQ(CurrentInputState().actionHeld[kInCancel], 0);
}

// A replay reads no mouse, whatever the last live poll left. The buttons'
// press edges stay true across both ends of the replay: a button held from
// before it is no press after it, nor is one that went down while it played;
// notches turned while it played are dropped.
TEST_F(PollInputTest, AReplayReadsNoMouse) {
    // Two idle frames are recorded, one for each replayed poll below. The copy is taken before the
    // live poll, which would add a frame of its own to ReplayLog.
    for (int i = 0; i < 2; ++i) ReplayLog.RecordInputFrame({});
    InputLog recorded = ReplayLog;
    recorded.PushInputLogEntry();
    dev->mouseButtons = 1;
    dev->wheel = 2;
    dev->mouseX = 100;
    Poll();
    EXPECT_EQ(CurrentInputState().mousePressed[kMouseLeft], 1);

    ReplayLog = recorded;
    ReplayFlag = 1;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        dev->mouseButtons = 1 | 2;
        dev->wheel = 1;
        dev->mouseX = 150 + frame;
        const InputState& s = Poll();
        EXPECT_EQ(s.mouseHeld, Flags3{});
        EXPECT_EQ(s.mousePressed, Flags3{});
        EXPECT_EQ(s.mouseWheel, 0);
        EXPECT_EQ(s.mouseMoveX, 0);
        EXPECT_EQ(s.mouseX, 100) << "the position stays the last one read";
    }

    ReplayFlag = 0;
    const InputState& s = Poll();
    EXPECT_EQ(s.mouseHeld, (Flags3{1, 1, 0}));
    EXPECT_EQ(s.mousePressed, Flags3{});
    EXPECT_EQ(s.mouseWheel, 0);
    // The last replay frame left the device at 151 and the last position read was 100, so the
    // first live poll sees the whole 51 as movement.
    EXPECT_EQ(s.mouseMoveX, 51);
    dev->mouseButtons = 4;
    EXPECT_EQ(Poll().mousePressed, (Flags3{0, 0, 1}));
}

// The lowest scan that is down and not a fixed key wins, and the result is 100 plus that scan, so
// Z, scan 44, gives 144. With firstPress the raw scan goes into the memory; hold by itself stores
// nothing, so both steps of its case give 144.
TEST_F(PollInputTest, KeyboardCapture) {
    struct Step {
        std::vector<int> down;
        bool firstPress, hold;
        int result, memoryAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"plain", {{{kScanZ}, false, false, 144, 0}, {{kScanZ}, false, false, 144, 0}}},
        {"lowest scan first", {{{kScanX, kScanZ}, false, false, 144, 0}}},
        {"fixed keys are passed over",
         {{{kScanReturn, kScanEscape, kScanLeftShift, kScanRightShift, kScanBackspace, kScanSpace},
           false,
           false,
           0,
           0}}},
        {"scan 125 and up are not looked at", {{{125, 0xC8}, false, false, 0, 0}}},
        {"right Ctrl alone", {{{kScanRightCtrl}, false, true, 157, 0}}},
        {"first press remembers",
         {{{kScanZ}, true, false, 144, kScanZ}, {{kScanZ}, true, false, 144, kScanZ}}},
        {"hold: the same press once",
         {{{kScanZ}, false, true, 144, 0}, {{kScanZ}, false, true, 144, 0}}},
        {"nothing clears the memory",
         {{{kScanZ}, true, false, 144, kScanZ}, {{}, false, true, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Carried from step to step within a case, but fresh for each case.
        int memory = 0;
        for (const Step& step : c.steps) {
            dev->keys = {};
            for (int scan : step.down) Key(scan, true);
            EXPECT_EQ(CaptureKeyboardKey(step.firstPress, step.hold, memory), step.result);
            EXPECT_EQ(memory, step.memoryAfter);
        }
    }
    // A press already remembered gives 0 while it lasts.
    int memory = kScanZ;
    dev->keys = {};
    Key(kScanZ, true);
    EXPECT_EQ(CaptureKeyboardKey(false, true, memory), 0);
}

// The lowest button bit from 0x10 to 0x40000 gives codes 301 to 315, so 0x20 | 0x40 gives 302.
// Unlike the keyboard capture, the memory holds the code itself. With hold, a remembered button
// that is still down gives 0, while another one is returned and clears the memory: 0x100 after 301
// gives 305. Direction bits and 0x80000, just past the last button, count as nothing pressed.
TEST_F(PollInputTest, PadCapture) {
    struct Case {
        int pad;
        bool firstPress, hold;
        int memoryBefore;
        int result, memoryAfter;
    };
    const Case cases[] = {
        {0x10, false, false, 305, 301, 0},   {0x20 | 0x40, false, false, 0, 302, 0},
        {0x40000, true, false, 0, 315, 315}, {0x40000, false, true, 315, 0, 315},
        {0x80000, false, true, 315, 0, 0},   {0x1 | 0x8, false, true, 0, 0, 0},
        {0x100, false, true, 301, 305, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        dev->pad = c.pad;
        int memory = c.memoryBefore;
        EXPECT_EQ(CapturePadButton(c.firstPress, c.hold, memory), c.result);
        EXPECT_EQ(memory, c.memoryAfter);
    }
}

}  // namespace
}  // namespace vorn
