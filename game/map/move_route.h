// Move routes: imposing a forced route, the route stepper shared by forced
// and own routes, and the map events' autonomous moves.
#pragma once

#include <cstdint>
#include <vector>

#include "game/data/event_command.h"

namespace vorn {

class Character;
class MapEventCharacter;

// Gives the character a forced route; its own route waits in the saved slot
// (an own route already saved stays there) and the first command runs at once.
void SetMoveRoute(Character& character, const MoveRoute& route);
// One call of the route stepper with the plain steps.
void StepForcedMoveRoute(Character& character);
// The same stepper for a map event's own route, with the touch-testing steps.
void StepCustomMoveRoute(MapEventCharacter& event);
// Move types 2 and 3.
void MoveRandomly(MapEventCharacter& event);
void ApproachHero(MapEventCharacter& event);

// Whether characters move on their own (own routes, random and approaching
// moves): always while no event runs, during one only while command 230's
// flag is set.
bool AutonomousMovesAllowed();

// A route command's operands with the character's own ranges rewritten;
// common-event self variables are reported and read as 0.
std::vector<int32_t> MapRouteOperands(const MoveCommand& command, int32_t characterId);

// Makes UpdateCharacter step forced routes (and the hero its own route).
void InstallMoveRoutes();

}  // namespace vorn
