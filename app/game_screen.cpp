/*
 * Runs the play scene as a loop of message check, input poll, StepFrame and pacing until the scene
 * number changes or the application ends. EndFramePacing measures each frame and decides through
 * drawNext whether the next StepFrame may draw, so a slow machine loses pictures before it loses
 * game ticks. StartPacing must run before the first frame, as it sets the clock and the intervals
 * that the pacing compares against.
 */
#include "app/game_screen.h"

#include <algorithm>
#include <cstdint>

#include "app/frame_step.h"
#include "app/game_modules.h"
#include "app/host.h"
#include "app/test_play.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "media/base/log.h"

namespace vorn::app {

// One frame per tick gives 17 and 50 ms, two give 33 and 100. The budget is rounded from the exact
// product, as three intervals of 17 would drift to 51.
PacingConstants PacingFor(int framesPerTick) {
    return {static_cast<int>(framesPerTick * 16.6 + 0.5), static_cast<int>(framesPerTick * 16.6 * 3.0 + 0.5)};
}

int ClockDiff(int later, int earlier) {
    // Unsigned subtraction wraps without overflow: from 2147483647 to -2147483648 gives 1.
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

GameScreen::GameScreen() {
    Modules().constructScreenParts();
    speedAccumulator = MainInterpreter().gameSpeed;
}

GameScreen::~GameScreen() { Modules().destroyScreenParts(); }

bool GameScreen::RunScene() {
    const int32_t scene = System().SceneNumber;
    if (scene < 0 || scene >= static_cast<int32_t>(scenes_.size())) return false;
    (this->*scenes_[static_cast<size_t>(scene)])();
    return true;
}

void GameScreen::StartPacing() {
    Host& host = CurrentHost();
    speedAccumulator = MainInterpreter().gameSpeed;
    lastTick = host.NowMs();
    const PacingConstants c = PacingFor(FramesPerTick);
    frameInterval = baseInterval = c.interval;
    budget = c.budget;
    durations.fill(c.interval);
    lateness = 0;
    lateCount = 0;
}

void GameScreen::EndFramePacing() {
    Host& host = CurrentHost();
    const InputState& input = CurrentInputState();
    if (ReplayFlag && input.physicalHeld[kInDecision]) frameInterval = input.physicalHeld[kInSub] ? 1 : 5;
    else frameInterval = baseInterval;
    if (ReplayFlag && input.physicalHeld[kInCancel]) ReplayStopRequest = 1;

    const int now = host.NowMs();
    const int elapsed = ClockDiff(now, lastTick);
    const int over = elapsed - frameInterval;
    const bool drew = drawNext == 1;
    // Drawn frames add up their overrun, while an undrawn one replaces the sum with its own
    // difference. A negative result stays as credit for the drawn frames that follow.
    if (drew) {
        if (over > 0) lateness += over;
    } else {
        lateness = over;
    }
    durations = {elapsed, durations[0], durations[1]};
    if (lateness <= 0) {
        if (drew) {
            // After frames of 17 and 17 ms, one of 6 waits 50 - 40 = 10 ms. The wait is added to
            // its duration so that later sums count the whole frame.
            const int wait = std::max(0, budget - (durations[0] + durations[1] + durations[2]));
            host.WaitMs(wait);
            durations[0] += wait;
        }
        drawNext = 1;
        lateCount = 0;
    } else {
        drawNext = 0;
        // A second late frame in a row forces a picture and forgives the lateness, so lateness
        // alone never holds back two pictures running.
        if (++lateCount > 1) {
            drawNext = 1;
            lateCount = 0;
            lateness = 0;
        }
    }
    lastTick = host.NowMs();
}

void GameScreen::RunPlayLoop() {
    Host& host = CurrentHost();
    GameModules& m = Modules();
    SystemState& sys = System();
    StartPacing();
    m.resetMapView();
    auto closeWindows = [&] {
        m.closeMessageWindow();
        m.closeChoiceWindow();
    };
    for (;;) {
        if (host.ProcessMessage() != 0) return;
        PollInput();
        if (ReplayFlag && ReplayStopRequest) {
            ReplayFlag = 0;
            ReplayStopRequest = 0;
            sys.SceneNumber = 0;
            closeWindows();
            return;
        }
        // Shifts the history one place back; copying from the end keeps the overlapping values
        // intact.
        std::copy_backward(sys.frameTimes.begin(), sys.frameTimes.end() - 1, sys.frameTimes.end());
        sys.frameTimes[0] = host.NowMs();
        StepFrame(*this);
        HandleFunctionKeys();
        CountFps(true);
        if (sys.SceneNumber != 1) {
            closeWindows();
            return;
        }
        EndFramePacing();
    }
}

}  // namespace vorn::app
