// The play scene: the scene table the main loop dispatches through, and the
// frame loop that runs one frame step per iteration, paced by the library's
// millisecond clock.
#pragma once

#include <array>
#include <cstdint>

namespace vorn::app {

// Frame interval and three-frame budget in ms for a frames-per-tick value.
struct PacingConstants {
    int interval;
    int budget;
};
PacingConstants PacingFor(int framesPerTick);

// Milliseconds from `earlier` to `later` of the library's 32-bit clock,
// across its wrap.
int ClockDiff(int later, int earlier);

class GameScreen {
  public:
    // Builds the map view and the two windows (through the game modules).
    GameScreen();
    // Destroys them backwards.
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Runs the scene table entry of SceneNumber; a number with no entry is
    // not run (false).
    bool RunScene();
    void SceneIdle() {}
    void ScenePlay() { RunPlayLoop(); }
    // Returns when SceneNumber is no longer 1 or the application must end.
    void RunPlayLoop();

    // Pacing: the start of a play loop, and the end of each frame (the
    // replay controls, the lateness, the wait).
    void StartPacing();
    void EndFramePacing();

    uint8_t drawNext = 1;
    float speedAccumulator = 1.0f;
    int lastTick = 0;
    int frameInterval = 17;
    int baseInterval = 17;
    int budget = 50;
    std::array<int, 3> durations{17, 17, 17};  // newest first
    int lateness = 0;
    int lateCount = 0;
    // A map set-up failed (its box was shown) and ended the game.
    bool mapLoadFailed = false;

  private:
    using Scene = void (GameScreen::*)();
    std::array<Scene, 2> scenes_{&GameScreen::SceneIdle, &GameScreen::ScenePlay};
};

}  // namespace vorn::app
