// The event commands of place moves, sound, pictures, the screen, loops and
// event control (130 to 180 and the loop end 498).
#pragma once

#include <cstdint>

#include "game/core/event_interpreter.h"

namespace vorn {

// An endless loop's counter starts here and only falls.
inline constexpr int32_t kEndlessLoop = -100000;

// Registers every handler below with the interpreter.
void InstallFlowAndMediaCommands();

bool DoMoveLocation(EventInterpreter& it);      // 130
bool DoSound(EventInterpreter& it);             // 140
bool DoPicture(EventInterpreter& it);           // 150
bool DoScreenColorTone(EventInterpreter& it);   // 151
bool DoTransitionSettings(EventInterpreter& it);  // 160
bool DoHideScreen(EventInterpreter& it);        // 161
bool DoShowScreen(EventInterpreter& it);        // 162
bool DoLoopStart(EventInterpreter& it);         // 170
bool DoBreakLoop(EventInterpreter& it);         // 171
bool DoEndEvent(EventInterpreter& it);          // 172
bool DoEraseEvent(EventInterpreter& it);        // 173
bool DoReturnToTitle(EventInterpreter& it);     // 174
bool DoQuitGame(EventInterpreter& it);          // 175
bool DoContinueLoop(EventInterpreter& it);      // 176
bool DoFreezeScreen(EventInterpreter& it);      // 177
bool DoUnfreezeScreen(EventInterpreter& it);    // 178
bool DoLoopCount(EventInterpreter& it);         // 179
bool DoWait(EventInterpreter& it);              // 180
bool DoLoopEnd(EventInterpreter& it);           // 498

// Loop moves on the interpreter's loop stacks; nothing with empty stacks.
void JumpToLoopStart(EventInterpreter& it);
void ExitLoop(EventInterpreter& it);

}  // namespace vorn
