// The message and choice commands (101, 102, 104, 105): they hand their
// texts to the run-wide state, from which the windows take them, and
// suspend the interpreter until the window closes.
#pragma once

#include "game/core/event_interpreter.h"

namespace vorn {

// Registers the four handlers below with the interpreter.
void InstallMessageCommands();

bool DoMessage(EventInterpreter& it);              // 101
bool DoChoices(EventInterpreter& it);              // 102
bool DoChoiceFlagCommand(EventInterpreter& it);    // 104: close the choice
bool DoMessageFlagCommand(EventInterpreter& it);   // 105: close the message

// Prepares the choice window's data from a choices command and suspends the
// interpreter, registered at the indent of the command at its program
// counter.
void SetUpChoices(EventInterpreter& it, const EventCommand& command);

}  // namespace vorn
