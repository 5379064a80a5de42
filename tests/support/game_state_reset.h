// Puts the run-wide game state a played game fills (current map, hero, basic
// data, databases, common events, interpreter, run state, input) back to
// freshly constructed records, for tests that load a whole game.
#pragma once

namespace vorn::test {

void ResetLoadedGameState();

}  // namespace vorn::test
