// Runs the code list of a running event copy, one step per call: the history
// step, then one code. Messages and choices become calls of the game's
// common events 120 and 121.
#pragma once

#include <cstdint>

#include "game/scenario/scenario_event.h"

namespace vorn {

inline constexpr int32_t kScenarioMessageCommonEvent = 120;
inline constexpr int32_t kScenarioChoiceCommonEvent = 121;
// The number of the choice that common event 121 let the player pick.
inline constexpr int32_t kScenarioChoiceVariable = 2800003;

// True when the event had already finished (nothing was run).
bool RunScenarioCodeList(ScenarioEvent& event);

}  // namespace vorn
