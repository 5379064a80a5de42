// A map event of the current map brought to life: a character with the
// event's record and pages, its active page's trigger and commands, the
// start request the main interpreter takes, and the erase fade.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/data/map_data.h"
#include "game/map/character.h"

namespace vorn {

class MapEventCharacter : public Character {
  public:
    // A blank entry (map -1, event -1), not placed.
    MapEventCharacter();
    // The record with no page chosen yet, placed on the event's cell.
    MapEventCharacter(int32_t mapIdValue, const MapEvent& event);

    int32_t mapId = -1;
    int32_t activePage = -1;
    InterpreterList interpreters;  // one while the page runs in parallel
    EventPage activePageCopy;
    int32_t triggerKind = kTriggerConfirmKey;
    uint8_t startRequested = 0;
    MapEvent eventRecord;
    std::vector<EventCommand> commandList;
    int32_t eraseRemaining = -1, eraseTotal = -1, eraseOpacity = 255;

    // Requests a start when the page has commands and no erase has begun.
    void RequestEventStart();
    void ClearEventStartRequest() { startRequested = 0; }
    // Half cells by which the page widens its trigger tests; 0 to 255.
    int32_t GetTriggerReach(bool vertical) const;
    // Lies under the characters: no graphic or pass-through, on ground one can stand on.
    bool IsEventUnderfoot() const;

    // The highest page whose conditions hold (-1 none, and none once erased).
    int32_t FindActivePage() const;
    // Chooses and applies the active page; an unchanged page keeps its state.
    void SelectEventPage();
    void StartEraseEvent(int32_t frames);
    // Auto-run pages and event-touch pages standing on the hero.
    void CheckEventSelfStart();
    // The event is about to move to (x, y): starts it when it meets the hero there.
    void CheckEventTouch(int32_t tx, int32_t ty);
    // One frame: erase fade, motion, autonomous move, loop wrap, self start, parallel page.
    void UpdateMapEventCharacter();

    // The steps that test the event-touch trigger first.
    void EventStepDown(bool turnFirst);
    void EventStepLeft(bool turnFirst);
    void EventStepRight(bool turnFirst);
    void EventStepUp(bool turnFirst);
    void EventStepDownLeft(bool turnFirst);
    void EventStepDownRight(bool turnFirst);
    void EventStepUpLeft(bool turnFirst);
    void EventStepUpRight(bool turnFirst);
    void EventStepInDirection(int32_t direction, bool turnFirst);
    void StepRandomWithTouch();
    void StepTowardHeroWithTouch();
    void StepForwardWithTouch();

    void BeforeStep(int32_t direction) override;

  private:
    void ApplyPage(const EventPage& page);
    // Runs `step` with the touch test on every step it tries.
    template <typename Step>
    void WithTouch(Step step);
    bool touchSteps_ = false;
};

// A live event as the map set-up builds it: placed (half a row higher when
// the page it starts with asks for it), its page chosen.
MapEventCharacter BuildLiveEvent(int32_t mapId, const MapEvent& event);

// The live events' whole part of the map: set-up with page selection, the
// page refresh, the per-frame update, the forced-route step of every
// character and the core's map-event seams.
void InstallMapEvents();

}  // namespace vorn
