// The library's turn: auto events whose conditions hold are queued and run
// one step per call; free-action events are offered by place in type 20 of
// the variable database.
#pragma once

#include <cstdint>
#include <string>

#include "game/scenario/scenario_library.h"

namespace vorn {

inline constexpr int32_t kScenarioOfferType = 20;
// Column 3 + 2n stays inside the row's 100 columns.
inline constexpr int32_t kScenarioMaxOffersPerPlace = 49;

void CollectStartableEvents(ScenarioLibrary& library);
void CollectStartableEvents();
void CollectFreeActionEvents(ScenarioLibrary& library);
void CollectFreeActionEvents();
void OfferFreeActionEvent(const std::string& name, const std::string& place, const std::string& path);
// One step of the event at the front; a finished event leaves the queue.
void RunScenarioEventQueue(ScenarioLibrary& library);
void RunScenarioEventQueue();

}  // namespace vorn
