/*
 * Gives a new event its placeholder offer texts, grows the four condition lists in step so that
 * one index fits them all, and packs dates into single numbers.
 */
#include "game/scenario/scenario_event.h"

#include <utility>

#include "platform/text/text.h"

namespace vorn {

ScenarioEvent::ScenarioEvent(std::string eventPath, int32_t kind)
    : path(std::move(eventPath)),
      appearanceName(text::Sjis("？？？？？")),
      appearancePlace("<<NOTHING>>"),
      listKind(kind) {}

void AddScenarioCondition(ScenarioEvent& event) {
    event.conditionKinds.push_back(0);
    event.conditionValues.push_back(0);
    event.conditionOperators.push_back(0);
    event.conditionTexts.emplace_back();
    event.lastConditionIndex = int32_t(event.conditionKinds.size()) - 1;
}

int32_t PackScenarioDate(int32_t p, int32_t q, int32_t r) {
    // Unsigned, because signed overflow would be undefined; 2020/4/5 gives 20200405.
    const uint32_t packed = uint32_t(p) * 10000u + uint32_t(q) * 100u + uint32_t(r);
    return int32_t(packed);
}

}  // namespace vorn
