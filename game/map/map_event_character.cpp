/*
 * Builds a map event's character and answers whether it may start, how far its trigger reaches and
 * whether it lies underfoot.
 */
#include "game/map/map_event_character.h"

#include "game/map/character_ground.h"
#include "game/map/current_map.h"

namespace vorn {

MapEventCharacter::MapEventCharacter() : eventRecord(-1) {
    id = -1;
    passThrough = 1;
}

MapEventCharacter::MapEventCharacter(int32_t mapIdValue, const MapEvent& event)
    : mapId(mapIdValue), eventRecord(event) {
    id = event.id;
    passThrough = 1;
    PlaceCharacter(event.x, event.y);
}

void MapEventCharacter::RequestEventStart() {
    if (!commandList.empty() && eraseTotal == -1) startRequested = 1;
}

int32_t MapEventCharacter::GetTriggerReach(bool vertical) const {
    // Three bytes are required because index 2 is read for the vertical reach; with no active page
    // the answer is 0 too.
    if (activePage < 0 || optionBytes.size() < 3) return 0;
    return optionBytes[vertical ? 2 : 1];
}

bool MapEventCharacter::IsEventUnderfoot() const {
    if (HasGraphic() && !passThrough) return false;
    return Ground().IsPassable(x, y, 0, -1, 0);
}

}  // namespace vorn
