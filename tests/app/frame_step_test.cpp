/*
 * Runs the frame step against a host that writes down the calls made to it, and compares that log
 * and the shared state with values worked out by hand. A test sets up the global state (system,
 * interpreter, map number, input), clears the log, steps one or more frames and reads back what
 * was called. The tone, flash, tint and transition tests leave out the whole frame and call the
 * update and draw functions themselves, because the order of draw and count-down decides the
 * values. State set before a step is the input, so the log has to be cleared after the screen is
 * built and before the step.
 */
#include <algorithm>
#include <cstdint>

#include "app/frame_step.h"
#include "app/game_screen.h"
#include "app/test_play.h"
#include "tests/app/app_fixture.h"

namespace vorn {
namespace {

using test::AppTest;

// Replaces the modules with logging ones before a test body runs, so a test that needs its own
// module, such as a failing map load, assigns it afterwards.
class FrameStep : public AppTest {
  protected:
    FrameStep() { LogModules(); }
    // Keeps the order of the log but drops host drawing calls with arguments, such as "Box 0 0 640
    // 480 255 200 0": a name without a blank passes, and one with arguments passes if it is listed
    // here. A logged module that gains an argument has to be added to the list, or it vanishes
    // from the expected sequences.
    std::vector<std::string> ModuleCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : host.calls)
            if (c.find(' ') == std::string::npos || c.rfind("drawPictureBand", 0) == 0 ||
                c.rfind("placeHero", 0) == 0 || c.rfind("setUpMap", 0) == 0 || c == "Clear" || c == "Flip")
                out.push_back(c);
        return out;
    }
};

TEST_F(FrameStep, FirstFrameLoadsTheMapThenUpdatesAndDrawsInOrder) {
    System().pendingMap = 3;
    System().pendingX = 4;
    System().pendingY = 5;
    app::GameScreen screen;
    host.calls.clear();
    app::StepFrame(screen);
    // The map is set up before the hero is placed on it, and the old graphics go before the view
    // is reset. "updateMap" stands twice on purpose: once as part of the load and once as the
    // start of the normal update.
    const std::vector<std::string> expected = {
        "setUpMap 3", "stopMapSounds", "playMapSounds", "placeHero 4 5", "resetHeroAnimation",
        "requestPageRefresh", "updateMap", "releaseAllGraphics", "resetMapView", "resetFollowerTrail",
        // the update part
        "updateMap", "updateHero", "updateChoiceWindow", "updateMessageWindow", "updatePictures",
        "updateSoundChannels", "updateParallaxAndFog", "continueDownload",
        // the drawing
        "Clear", "drawMap", "drawPictureBand 0", "drawMessageWindow", "drawChoiceWindow", "drawPictureBand 1",
        "drawTextInputBox", "Title", "Flip"};
    EXPECT_EQ(ModuleCalls(), expected);
    EXPECT_EQ(MainInterpreter().frameCounter, 1);
}

TEST_F(FrameStep, FrameCounterWrapsAtTenMillion) {
    mapId = 0;
    app::GameScreen screen;
    // The counter becomes the remainder of before + 1 by 10000000: 2147483648 leaves 7483648, so
    // the sum must not overflow 32 bits. A negative count just moves up by one and is not brought
    // into the range.
    const struct {
        int32_t before, after;
    } cases[] = {{0, 1}, {9'999'998, 9'999'999}, {9'999'999, 0}, {INT32_MAX, 7'483'648}, {-5, -4}};
    for (const auto& c : cases) {
        MainInterpreter().frameCounter = c.before;
        app::StepFrame(screen);
        EXPECT_EQ(MainInterpreter().frameCounter, c.after) << c.before;
    }
}

// The pending map equals the current one, so the sounds, graphics and view stay as they are; the
// request must still be cleared, or the transfer would be asked for again.
TEST_F(FrameStep, MapTransferToTheSameMapOnlyMovesTheHero) {
    mapId = 2;
    System().pendingMap = 2;
    System().mapChangeRequest = 1;
    app::GameScreen screen;
    host.calls.clear();
    app::StepFrame(screen);
    const std::vector<std::string> calls = ModuleCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "placeHero 0 0"), 1);
    for (const char* absent : {"stopMapSounds", "playMapSounds", "releaseAllGraphics", "resetMapView"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), absent), 0) << absent;
    EXPECT_EQ(System().mapChangeRequest, 0);
}

TEST_F(FrameStep, AFailedMapLoadEndsTheFrame) {
    app::Modules().setUpMap = [](int32_t) { System().SceneNumber = -1; };
    app::GameScreen screen;
    host.calls.clear();
    app::StepFrame(screen);
    // The call to front() runs only when the check fails, which is when the list has an entry; on
    // success the streamed message is not evaluated.
    EXPECT_TRUE(ModuleCalls().empty()) << ModuleCalls().front();
}

TEST_F(FrameStep, StoppedInterpreterOrRestartEndsBeforeTheHero) {
    mapId = 0;
    app::GameScreen screen;
    // The stop takes effect after the map update, which is why that one call is still expected.
    InterpreterStopFlag = true;
    host.calls.clear();
    app::StepFrame(screen);
    EXPECT_EQ(ModuleCalls(), (std::vector<std::string>{"updateMap"}));

    // The restart flag: graphics and windows reloaded, the music taken up again.
    InterpreterStopFlag = false;
    System().restartFlag = 1;
    MainInterpreter().currentBgm = 4;
    MainInterpreter().currentBgs = 6;
    host.calls.clear();
    app::StepFrame(screen);
    // The first number tells music (0) from background sound (1), and the second is the one that
    // was current before the restart, 4 and 6. They have to be read before the current music
    // number becomes -100.
    EXPECT_EQ(host.Calls("playGameSound"),
              (std::vector<std::string>{"playGameSound 0 4 20 0", "playGameSound 1 6 20 0"}));
    EXPECT_EQ(MainInterpreter().currentBgm, -100);
    EXPECT_EQ(System().restartFlag, 0);
    EXPECT_EQ(host.Calls("loadWindowImages").size(), 1u);
}

TEST_F(FrameStep, AccumulatorDrawsByTheFrameSkipSpeed) {
    mapId = 0;
    // During a replay the decision key draws a third as often and the sub
    // key a fifth, each on its own; outside a replay neither counts.
    const struct {
        float speed;
        bool replay, decision, sub;
        // Flips expected in 300 frames: 300 x 0.34 = 102. With both keys held the two factors
        // multiply, 1/3 x 1/5 = 1/15, which gives 20; the sub key alone gives 300 / 5 = 60.
        int drawn;
    } cases[] = {{1.0f, false, false, false, 300}, {0.5f, false, false, false, 150},
                 {0.34f, false, false, false, 102}, {1.0f, true, true, false, 101},
                 {1.0f, true, true, true, 20},     {1.0f, true, false, true, 60},
                 {1.0f, false, true, true, 300},   {1.0f, true, false, false, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " replay " << c.replay << " decision " << c.decision
                                        << " sub " << c.sub);
        MainInterpreter().gameSpeed = c.speed;
        ReplayFlag = c.replay ? 1 : 0;
        CurrentInputState().physicalHeld[kInDecision] = c.decision;
        CurrentInputState().physicalHeld[kInSub] = c.sub;
        // A new screen for each case, since the accumulator lives in it and a remainder from the
        // case before would shift the count.
        app::GameScreen screen;
        host.calls.clear();
        for (int i = 0; i < 300; ++i) app::StepFrame(screen);
        EXPECT_EQ(host.Calls("Flip").size(), size_t(c.drawn));
    }
}

TEST_F(FrameStep, NothingDrawnWhilePacedOutOrHidden) {
    mapId = 0;
    app::GameScreen screen;
    // Drawing has three conditions here: the pacing allows it, the screen is not hidden and the
    // accumulator has enough. The first two are taken away in turn, and the last step shows that a
    // single frame is drawn once both are back.
    screen.drawNext = 0;
    app::StepFrame(screen);
    EXPECT_TRUE(host.Calls("Flip").empty());
    EXPECT_FLOAT_EQ(screen.speedAccumulator, 2.0f) << "paid back only by drawn frames";
    screen.drawNext = 1;
    System().screenHidden = 1;
    app::StepFrame(screen);
    EXPECT_TRUE(host.Calls("Flip").empty());
    System().screenHidden = 0;
    app::StepFrame(screen);
    EXPECT_EQ(host.Calls("Flip").size(), 1u);
}

// Frames the pacing left undrawn are not drawn later in their place: a
// slow stretch leaves no store of frames that would hide a new frame skip.
TEST_F(FrameStep, FrameSkipShowsAtOnceAfterSlowFrames) {
    mapId = 0;
    app::GameScreen screen;
    screen.StartPacing();
    // Steps, lets the clock run and then ends the pacing, in that order, because the time passed
    // since the step decides whether the next frame is drawn. The screen is shared by both runs,
    // so anything the slow run stored up would show in the second count.
    auto run = [&](int frames, int ms) {
        host.calls.clear();
        for (int i = 0; i < frames; ++i) {
            app::StepFrame(screen);
            host.Advance(ms);
            screen.EndFramePacing();
        }
        return host.Calls("Flip").size();
    };
    EXPECT_EQ(run(120, 30), 60u) << "late frames: every second one drawn";
    CurrentInputState().functionPressed[kKeyF5] = 1;
    app::HandleFunctionKeys();
    // The press is taken back after it was handled once, so that the key does not count as pressed
    // in the frames that follow.
    CurrentInputState().functionPressed = {};
    ASSERT_FLOAT_EQ(MainInterpreter().gameSpeed, 0.5f);
    EXPECT_EQ(run(60, 10), 30u) << "on time again, at the new speed";
}

TEST_F(FrameStep, ToneStepsFromStartToTarget) {
    MainInterpreterState& s = MainInterpreter();
    // A change over 3 frames as the tone command starts it: remaining = total = 4.
    s.toneCurrent = s.toneStart = {0, 0, 0};
    s.toneTarget = {-100, 40, 0};
    s.toneFramesLeft = s.toneFramesTotal = 4;
    std::vector<int> reds, greens, lefts;
    for (int i = 0; i < 6; ++i) {
        // The value comes from the frames left before they are counted down: start + (target -
        // start) x (total - left) / total. With 4 left red is 0, with 3 left -100 x 1 / 4 = -25,
        // and with 0 left it is the target. Then -1 marks the end and stays.
        app::UpdateScreenTone(s);
        reds.push_back(s.toneCurrent[0]);
        greens.push_back(s.toneCurrent[1]);
        lefts.push_back(s.toneFramesLeft);
    }
    EXPECT_EQ(reds, (std::vector<int>{0, -25, -50, -75, -100, -100}));
    EXPECT_EQ(greens, (std::vector<int>{0, 10, 20, 30, 40, 40}));
    EXPECT_EQ(lefts, (std::vector<int>{3, 2, 1, 0, -1, -1}));

    // Duration 0: the start for one frame, then the target.
    s.toneCurrent = s.toneStart = {10, 10, 10};
    s.toneTarget = {50, 50, 50};
    s.toneFramesLeft = s.toneFramesTotal = 1;
    app::UpdateScreenTone(s);
    EXPECT_EQ(s.toneCurrent[0], 10);
    app::UpdateScreenTone(s);
    EXPECT_EQ(s.toneCurrent[0], 50);

    // Two frames per tick: every other value, and not below 0.
    FramesPerTick = 2;
    // The frames left go 3, 1, 0, -1. At 1 red is 90 x 2 / 3 = 60; the step from 1 stops at 0
    // instead of passing it, because the tick at 0 is the one that reaches the target.
    s.toneCurrent = s.toneStart = {0, 0, 0};
    s.toneTarget = {90, 0, 0};
    s.toneFramesLeft = s.toneFramesTotal = 3;
    reds.clear();
    for (int i = 0; i < 3; ++i) {
        app::UpdateScreenTone(s);
        reds.push_back(s.toneCurrent[0]);
    }
    EXPECT_EQ(reds, (std::vector<int>{0, 60, 90}));
    EXPECT_EQ(s.toneFramesLeft, -1);
}

TEST_F(FrameStep, ToneOrFlashTotalOfZeroOrLessJumpsToTheTarget) {
    MainInterpreterState& s = MainInterpreter();
    // The total is the divisor of both fades, so zero or less must be caught before dividing. The
    // frames left are above 0 here, which shows that the total alone ends the change.
    for (int16_t total : {int16_t(0), int16_t(-3)}) {
        SCOPED_TRACE(total);
        s.toneCurrent = s.toneStart = {0, 0, 0};
        s.toneTarget = {30, -30, 5};
        s.toneFramesLeft = 5;
        s.toneFramesTotal = total;
        app::UpdateScreenTone(s);
        EXPECT_EQ(s.toneCurrent, s.toneTarget);
        EXPECT_EQ(s.toneFramesLeft, -1);
        s.flashFramesLeft = 4;
        s.flashFramesTotal = total;
        host.calls.clear();
        app::DrawFlash(s);
        EXPECT_TRUE(host.Calls("Box").empty());
    }
}

TEST_F(FrameStep, FlashFadesOverItsFrames) {
    MainInterpreterState& s = MainInterpreter();
    s.flashColour = {255, 200, 0};
    s.flashFramesLeft = s.flashFramesTotal = 3;
    std::vector<std::string> blends;
    for (int i = 0; i < 4; ++i) {
        host.calls.clear();
        // Drawing does not count down; the tone update below does that for the flash too. The
        // strength is 255 x left / total, so 3, 2 and 1 left give 255, 170 and 85, and drawing
        // first shows the full strength once.
        app::DrawFlash(s);
        const auto b = host.Calls("Blend 1");
        blends.push_back(b.empty() ? "none" : b.front());
        if (i == 0) {
            EXPECT_EQ(host.Calls("Box").front(), "Box 0 0 640 480 255 200 0");
        }
        app::UpdateScreenTone(s);
    }
    EXPECT_EQ(blends, (std::vector<std::string>{"Blend 1 255", "Blend 1 170", "Blend 1 85", "none"}));
}

TEST_F(FrameStep, TintPassesDarkenThenAdd) {
    MainInterpreterState& s = MainInterpreter();
    // One tone feeds both passes. The darkening pass takes the negative parts, 255 - 55 = 200, and
    // leaves the other channels at 255; the adding pass takes the positive parts, here 30 for
    // green, and 0 for the rest.
    s.toneCurrent = {-55, 30, 0};
    app::DrawScreenTint(s, false, false);
    EXPECT_EQ(host.Calls("Bright"), (std::vector<std::string>{"Bright 200 255 255"}));
    host.calls.clear();
    app::DrawScreenTint(s, true, false);
    EXPECT_EQ(host.Calls("Box"), (std::vector<std::string>{"Box 0 0 640 480 0 30 0"}));
    EXPECT_EQ(host.Calls("Blend").front(), "Blend 2 255");
    // All above 0: no darkening; all at or below 0: nothing added.
    host.calls.clear();
    s.toneCurrent = {1, 2, 3};
    app::DrawScreenTint(s, false, false);
    EXPECT_TRUE(host.Calls("Bright").empty());
    s.toneCurrent = {0, -1, 0};
    app::DrawScreenTint(s, true, false);
    EXPECT_TRUE(host.Calls("Box").empty());
}

TEST_F(FrameStep, TransitionFadesAndEnds) {
    SystemState& sys = System();
    sys.workImage1 = 77;
    sys.transitionGraphic = 88;
    sys.transitionRunning = 1;
    sys.transitionWait = 1;
    sys.transitionKind = 1;
    sys.transitionRemaining = sys.transitionTotal = 2;
    app::DrawTransition(sys);
    EXPECT_EQ(host.Calls("Blend 1"), (std::vector<std::string>{"Blend 1 255"}));
    EXPECT_EQ(host.Calls("Graph"), (std::vector<std::string>{"Graph 0 0 77 0"}));
    // One of two frames is left after this, so the draw through the graphic is halfway, at 128.
    app::UpdateTransitionTimer(sys);
    host.calls.clear();
    sys.transitionKind = 0;  // through the transition graphic
    app::DrawTransition(sys);
    EXPECT_EQ(host.Calls("BlendGraph"), (std::vector<std::string>{"BlendGraph 0 0 77 1 88 128 64"}));
    app::UpdateTransitionTimer(sys);
    app::UpdateTransitionTimer(sys);
    EXPECT_EQ(sys.transitionRemaining, -1);
    // The draw call that finds the timer at -1 ends the transition and releases the wait. The
    // timer goes on counting after that, down to its limit.
    app::DrawTransition(sys);
    EXPECT_EQ(sys.transitionRunning, 0);
    EXPECT_EQ(sys.transitionWait, 0);
    for (int i = 0; i < 20; ++i) app::UpdateTransitionTimer(sys);
    EXPECT_EQ(sys.transitionRemaining, -10) << "the timer stops at -10";
}

TEST_F(FrameStep, FrozenScreenInPlaceOfTheMap) {
    mapId = 0;
    // With map drawing off, the stored image is drawn at the top-left corner where the map would
    // have been.
    System().workImage2 = 55;
    MainInterpreter().mapDrawingOn = 0;
    app::GameScreen screen;
    host.calls.clear();
    app::StepFrame(screen);
    EXPECT_TRUE(host.Calls("drawMap").empty());
    EXPECT_EQ(host.Calls("Graph"), (std::vector<std::string>{"Graph 0 0 55 0"}));
}

}  // namespace
}  // namespace vorn
