// The two tests that steer a scenario: whether an event may start now, and
// whether the comparisons of one branch code hold. Both only read variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/scenario/scenario_event.h"

namespace vorn {

// The scenario's calendar and histories.
inline constexpr int32_t kScenarioTodayVariable = 2100000;
inline constexpr int32_t kScenarioDateFirstVariable = 2100005;
inline constexpr int32_t kScenarioDateSecondVariable = 2100002;
inline constexpr int32_t kScenarioDateThirdVariable = 2100003;
inline constexpr int32_t kScenarioEventHistoryType = 17;
inline constexpr int32_t kScenarioFlagHistoryType = 18;

// True when every start condition holds (also without conditions). The
// dungeon passes its own start count for "発生回数".
bool TestScenarioStartConditions(const ScenarioEvent& event, bool useGivenCount, int32_t givenCount);
// The comparisons of one code 30 (integers and strings of that code), joined
// left to right with early answers.
bool EvaluateScenarioBranch(const ScenarioEvent& event, const std::vector<int32_t>& integers,
                            const std::vector<std::string>& strings);

// The three parts of a packed period date (p * 10000 + q * 100 + r).
struct ScenarioDate {
    int32_t first, second, third;
};
ScenarioDate UnpackScenarioDate(int32_t value);

}  // namespace vorn
