// Move routes, the wait for moves, calls, reservations and labels (201,
// 202, 210, 211, 212, 213).
#pragma once

#include <cstdint>

#include "game/core/event_interpreter.h"

namespace vorn {

// Registers every handler below with the interpreter.
void InstallRouteCallCommands();

bool DoSetMoveRoute(EventInterpreter& it);   // 201
bool DoWaitForMoves(EventInterpreter& it);   // 202
bool CallEvent(EventInterpreter& it);        // 210
bool DoReserveEvent(EventInterpreter& it);   // 211
bool DoLabel(EventInterpreter& it);          // 212
bool DoJumpToLabel(EventInterpreter& it);    // 213

// The common event a call or reservation names by t (500000 and above): the
// number itself, or one relative to the calling common event from 600000.
int32_t CommonEventTarget(const EventInterpreter& it, int32_t t);

}  // namespace vorn
