// A game-module table of do-nothing members for the program's tests: no map
// subsystem (a map "loads" by remembering its id, so the frame step sees a
// map and does not ask for one every frame), nothing to update or draw, no
// sound.
#pragma once

namespace vorn::test {

void InstallQuietModules();

}  // namespace vorn::test
