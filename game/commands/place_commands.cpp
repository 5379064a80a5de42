// Command 130 (place move and map transfer) and 173 (erase an event).
#include "game/commands/flow_commands.h"
#include "game/core/game_services.h"
#include "game/core/system_state.h"
#include "game/data/database.h"

namespace vorn {
namespace {

constexpr int32_t kRegisteredPlace = -10001;
// The system database type of the registered places.
constexpr int32_t kPlaceType = 7;

}  // namespace

// Moves a character at once, but only records a request for the hero. An operand of -2 is this
// event, -1 the hero and -10001 a registered place; other operands are resolved as values first.
bool DoMoveLocation(EventInterpreter& it) {
    int32_t who = it.Argument(1);
    if (who == -2) {
        who = -1;  // this event
    } else if (who == -1) {
        who = kHeroId;
    } else if (who != kRegisteredPlace) {
        who = it.GetVariableValue(who);
        // This also stops a variable that holds -10001 from being taken for the registered place.
        if (who <= -1000) return true;
    }
    MapServices& map = *Services().map;
    if (who == kHeroId || who == kRegisteredPlace) {
        SystemState& sys = System();
        // The pending fields hold a single request, so a second move must not overwrite it.
        // Returning false with the program counter unmoved lets the command run again later.
        if (sys.mapChangeRequest || sys.windowOpen || sys.transitionRunning) return false;
        int32_t target = 0, x = 0, y = 0;
        if (who == kHeroId) {
            target = it.Argument(4) == -1 ? map.CurrentMapNumber() : it.GetVariableValue(it.Argument(4));
            x = it.GetVariableValue(it.Argument(2));
            y = it.GetVariableValue(it.Argument(3));
        } else {
            const Database& db = SystemDatabase();
            const int32_t row = it.Argument(2);
            // The table's cells are resolved like arguments, so a registered place may name
            // variables for its map and position.
            target = it.GetVariableValue(db.GetDbIntValue(kPlaceType, row, 0));
            x = it.GetVariableValue(db.GetDbIntValue(kPlaceType, row, 1));
            y = it.GetVariableValue(db.GetDbIntValue(kPlaceType, row, 2));
        }
        sys.mapChangeRequest = 1;
        sys.pendingMap = target;
        sys.pendingX = x;
        sys.pendingY = y;
        sys.heroFacingAtRequest = map.HeroFacing();
    } else {
        // A value that names a variable is no character id.
        const std::optional<int32_t> id = who < 1000000 ? it.ResolveCharacterOperand(who) : std::nullopt;
        if (!id) return true;
        map.PlaceCharacter(*id, it.GetVariableValue(it.Argument(2)), it.GetVariableValue(it.Argument(3)));
    }
    it.waitFrames = 1;  // one frame's pause after every place move
    return true;
}

// Both paths return false and settle the position themselves, by ending the event or by stepping
// on by hand.
bool DoEraseEvent(EventInterpreter& it) {
    const int32_t event = it.Argument(1);
    const int32_t frames = it.Argument(2);
    MapServices& map = *Services().map;
    if (event <= -1) {
        // A negative number erases the running event, but only while the map it belongs to is
        // still the current one; its number could mean another event elsewhere.
        if (it.mapNumber == map.CurrentMapNumber() && map.CharacterExists(it.eventNumber))
            map.StartEraseEvent(it.eventNumber, frames);
        it.EndEventProcessing();
        return false;
    }
    if (map.CharacterExists(event)) map.StartEraseEvent(event, frames);
    ++it.programCounter;
    return false;
}

}  // namespace vorn
