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
    std::vector<EventInterpreter> interpreters;  // one while the page runs in parallel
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
};

// Makes the map set-up build its live events: one per map event, in the map
// data's order, placed on its cell. Choosing their pages comes later.
void InstallMapEventCharacters();

}  // namespace vorn
