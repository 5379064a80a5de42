/*
 * Checks the commands that tint, hide, show and freeze the screen by calling their handlers
 * directly on an interpreter that holds one argument list. A handler returns false while it has to
 * wait and true once it is done, so the waiting tests change the shared system state and call the
 * same handler again. Results are read from that state, from the main interpreter and from the
 * call logs of the map and the platform.
 */
#include "game/commands/flow_commands.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "tests/game/commands/command_world.h"

namespace vorn::test {
namespace {

class ScreenTest : public CommandTest {
protected:
    ScreenTest() {
        // The two images get different numbers so that a logged copy shows its destination: 41 for
        // a hide, 42 for a freeze.
        System().workImage1 = 41;
        System().workImage2 = 42;
    }
    // These are globals that outlive the test, and the hide test changes them.
    ~ScreenTest() override { TileSize = 32, DisplayScale = 1; }
};

// A byte of 100 is neutral: each channel is (byte - 100) * 255 / 100, cut toward zero, with the
// lowest byte first. So 0x32 = 50 gives -127 and 0xFF = 255 gives 395, which is not clamped. A top
// byte of 1 turns the tone into a flash.
TEST_F(ScreenTest, ToneBytesMapToSignedChannels) {
    struct Case {
        uint32_t packed;
        int32_t frames;
        std::string call;
    } cases[] = {
        {0x00646464, 30, "Tone 0,0,0,30"},
        {0x00000000, 0, "Tone -255,-255,-255,0"},
        {0x00C8C8C8, 5, "Tone 255,255,255,5"},
        {0x00C86400, 9, "Tone -255,0,255,9"},
        {0x01C80064, 12, "Flash 0,-255,255,12"},
        {0x00FF6432, 1, "Tone -127,0,395,1"},
    };
    for (const Case& c : cases) {
        map.calls.clear();
        EventInterpreter it = With({151, int32_t(c.packed), c.frames});
        EXPECT_TRUE(DoScreenColorTone(it));
        EXPECT_EQ(map.calls, CallLog{c.call}) << std::hex << c.packed;
    }
}

TEST_F(ScreenTest, TransitionSettingsUnpackFramesAndWait) {
    // The low 16 bits are the frames and bit 16 is the wait: 0x10028 is 40 frames with waiting.
    EventInterpreter it = With({160, 3, 0x10028});
    EXPECT_TRUE(DoTransitionSettings(it));
    EXPECT_EQ(MainInterpreter().transitionGraphic, 3);
    EXPECT_EQ(MainInterpreter().transitionFrames, 40);
    EXPECT_EQ(MainInterpreter().transitionWait, 1);
    EXPECT_EQ(map.calls, CallLog{"Transition 3,40,1"});
    map.calls.clear();
    EventInterpreter none = With({160, -1, 0xFFFF});
    DoTransitionSettings(none);
    EXPECT_EQ(map.calls, CallLog{"Transition -1,65535,0"});
}

TEST_F(ScreenTest, HideWaitsForWindowsAndTransitionsThenCapturesTheScreen) {
    EventInterpreter it = With({161});
    System().windowOpen = 1;
    EXPECT_FALSE(DoHideScreen(it));
    System().windowOpen = 0;
    System().transitionRunning = 1;
    EXPECT_FALSE(DoHideScreen(it));
    EXPECT_EQ(System().screenHidden, 0);
    EXPECT_TRUE(platform.calls.empty());
    System().transitionRunning = 0;
    // 16 * 2 is the same 32 pixels a tile as 32 * 1, so the capture stays 640 by 480.
    TileSize = 16, DisplayScale = 2;
    EXPECT_TRUE(DoHideScreen(it));
    EXPECT_EQ(System().screenHidden, 1);
    EXPECT_EQ(platform.calls, CallLog{"Copy 0,0,640,480,41"});
}

TEST_F(ScreenTest, ShowStartsTheTransitionAfterItsImpliedHide) {
    System().transitionTotal = 33;
    System().transitionRemaining = 0;
    EventInterpreter it = With({162});
    // The implied hide must wait: no fade may start from an old capture.
    System().windowOpen = 1;
    EXPECT_FALSE(DoShowScreen(it));
    EXPECT_EQ(System().transitionRunning, 0);
    EXPECT_TRUE(platform.calls.empty());
    System().windowOpen = 0;
    EXPECT_TRUE(DoShowScreen(it));
    EXPECT_EQ(platform.calls, CallLog{"Copy 0,0,640,480,41"});
    EXPECT_EQ(System().screenHidden, 0);
    EXPECT_EQ(System().transitionRunning, 1);
    EXPECT_EQ(System().transitionRemaining, 33);
    // A second show while the transition runs: hides again and waits.
    EXPECT_FALSE(DoShowScreen(it));
    EXPECT_EQ(System().screenHidden, 0) << "the hide itself waits for the running transition";
    // The state is set by hand here; with the screen already hidden, the show goes straight on to
    // its transition.
    System().transitionRunning = 0;
    System().screenHidden = 1;
    EXPECT_TRUE(DoShowScreen(it));
    EXPECT_EQ(platform.calls.size(), 1u) << "already hidden: no capture";
}

TEST_F(ScreenTest, FreezeCapturesIntoTheSecondImage) {
    EventInterpreter it = With({177});
    EXPECT_TRUE(DoFreezeScreen(it));
    EXPECT_EQ(MainInterpreter().mapDrawingOn, 0);
    EXPECT_EQ(platform.calls, CallLog{"Copy 0,0,640,480,42"});
    EXPECT_TRUE(DoUnfreezeScreen(it));
    EXPECT_EQ(MainInterpreter().mapDrawingOn, 1);
}

}  // namespace
}  // namespace vorn::test
