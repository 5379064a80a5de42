/*
 * Moves events from the library's lists to where they can start. Auto events that pass their
 * condition test are copied into runQueue and run step by step from its front; free-action events
 * are written as offers into variable database rows, one row per place.
 */
#include "game/scenario/run_queue.h"

#include <vector>

#include "game/core/error_box.h"
#include "game/core/run_values.h"
#include "game/scenario/code_list_runner.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_services.h"
#include "game/scenario/start_conditions.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Each event becomes a group of its own. The queue holds a copy, so running it leaves the program
// counter in the library's list as it is.
void QueueStartable(ScenarioLibrary& library, const std::vector<ScenarioEvent>& events) {
    for (const ScenarioEvent& event : events)
        if (TestScenarioStartConditions(event, false, 0)) library.runQueue.push_back({event});
}

void OfferStartable(const std::vector<ScenarioEvent>& events) {
    for (const ScenarioEvent& event : events)
        if (TestScenarioStartConditions(event, false, 0))
            OfferFreeActionEvent(event.appearanceName, event.appearancePlace, event.path);
}

}  // namespace

void CollectStartableEvents(ScenarioLibrary& library) {
    // Copies first: a condition test cannot change the lists, but the queue
    // lives in the same record.
    const std::vector<ScenarioEvent> official = library.officialAutoEvents;
    const std::vector<ScenarioEvent> other = library.otherAutoEvents;
    QueueStartable(library, official);
    QueueStartable(library, other);
}

void CollectStartableEvents() { CollectStartableEvents(ScenarioLibraryInstance()); }

void CollectFreeActionEvents(ScenarioLibrary& library) {
    OfferStartable(library.officialFreeEvents);
    OfferStartable(library.otherFreeEvents);
}

void CollectFreeActionEvents() { CollectFreeActionEvents(ScenarioLibraryInstance()); }

void OfferFreeActionEvent(const std::string& name, const std::string& place, const std::string& path) {
    const auto found = PositionIndexMap().find(place);
    if (found == PositionIndexMap().end()) {
        ShowErrorBox(text::Sjis("以下の自由行動イベントの箇所が存在しません。"), place, path);
        return;
    }
    const int32_t row = found->second;
    // Up to row 9,999 the ID stays within its type: 9,999 * 100 + 99 is 999,999, just below the
    // next type's million.
    if (row < 0 || row >= 10'000) return;
    const int32_t base = kVariableDbIdBase + kScenarioOfferType * 1'000'000 + row * 100;
    const int32_t n = ScenarioReadVariable(base);
    // Further offers would reach into the next place's row.
    if (n < 0 || n >= kScenarioMaxOffersPerPlace) {
        if (TestPlayFlag)
            ShowErrorBox(text::Sjis("自由行動イベントが多すぎます。"), place, path);
        return;
    }
    // Column 0 counts the offers and column 1 joins their names, each after a line break. Pairs of
    // name and path follow: offer 0 uses columns 2 and 3, offer 48 uses 98 and 99.
    ScenarioWriteVariable(base, n + 1);
    ScenarioWriteStringVariable(base + 1, ScenarioReadStringVariable(base + 1) + "\n" + name);
    ScenarioWriteStringVariable(base + 2 + 2 * n, name);
    ScenarioWriteStringVariable(base + 3 + 2 * n, path);
}

void RunScenarioEventQueue(ScenarioLibrary& library) {
    if (library.runQueue.empty()) return;
    std::vector<ScenarioEvent>& group = library.runQueue.front();
    if (group.empty()) {
        library.runQueue.erase(library.runQueue.begin());
        return;
    }
    // On false the event stays at the back of the group and goes on at the next call, so a group
    // runs from its last event to its first.
    if (!RunScenarioCodeList(group.back())) return;
    group.pop_back();
    if (group.empty()) library.runQueue.erase(library.runQueue.begin());
}

void RunScenarioEventQueue() { RunScenarioEventQueue(ScenarioLibraryInstance()); }

}  // namespace vorn
