// The event commands that change the map while it is played (230, 231 and
// 240 to 242), the database operation (250) and the visual effects of the
// map, characters and pictures (280, 281 and 290).
#pragma once

#include <cstdint>

#include "game/core/event_interpreter.h"

namespace vorn {

// Registers every handler below with the interpreter.
void InstallMapAndDatabaseCommands();

bool DoSetMoveFlag(EventInterpreter& it);        // 230
bool DoClearMoveFlag(EventInterpreter& it);      // 231
bool DoChangeTileSetting(EventInterpreter& it);  // 240
bool DoChangeTileset(EventInterpreter& it);      // 241
bool DoPaintMapTiles(EventInterpreter& it);      // 242
bool DoDatabaseOperation(EventInterpreter& it);  // 250 (falls through)
bool DoShakeScreen(EventInterpreter& it);        // 280
bool DoScrollScreen(EventInterpreter& it);       // 281
bool DoEffect(EventInterpreter& it);             // 290

// The database operation's rule for integers: 0 set, 1 add, 2 subtract,
// 3 multiply, 4 divide, 5 remainder (a divisor of 0 counts as 1), 6 lower
// bound, 7 upper bound; sums wrap, nothing traps; other operations keep
// `current`.
int32_t AssignInteger(int operation, int32_t current, int32_t value);

}  // namespace vorn
