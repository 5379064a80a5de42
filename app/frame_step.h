// One frame of play: the update of the game in its fixed order, then, when
// the pacing and the frame-skip accumulator allow it, the picture in its
// fixed order of layers; and the screen effects and the map change.
#pragma once

namespace vorn {
struct MainInterpreterState;
struct SystemState;
}  // namespace vorn

namespace vorn::app {

class GameScreen;

void StepFrame(GameScreen& screen);

// Performs the pending map transfer of the system state.
void ChangeMap(GameScreen& screen);

void UpdateScreenTone(MainInterpreterState& state);
void UpdateTransitionTimer(SystemState& state);

// The tone's three passes: (0, 0) darkens through the draw brightness,
// add 1 draws the positive components added over the screen, reset 1 puts
// the brightness back.
void DrawScreenTint(const MainInterpreterState& state, bool add, bool reset);
void DrawFlash(const MainInterpreterState& state);
void DrawTransition(SystemState& state);
void DrawFrozenScreen(const SystemState& state);

}  // namespace vorn::app
