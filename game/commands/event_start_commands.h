// The handlers of the branch, variable, string and key-input commands
// (111, 112, 121, 122, 123, 124 and the case markers 401, 402, 420, 421,
// 499), and the run loop's hooks for automatic starts and pending key input.
#pragma once

#include <cstdint>

namespace vorn {

class EventInterpreter;

// Registers every handler above and installs both interpreter hooks.
void InstallEventStartCommands();

bool DoConditionalBranchVariable(EventInterpreter& it);
bool DoConditionalBranchString(EventInterpreter& it);
bool DoBranchCase(EventInterpreter& it);
bool DoBranchEnd(EventInterpreter& it);
bool DoVariableOperation(EventInterpreter& it);
bool DoVariableOperationPlus(EventInterpreter& it);
bool DoStringOperation(EventInterpreter& it);
bool DoKeyInput(EventInterpreter& it);
void PollKeyInputCommand(EventInterpreter& it);

// The real target of an indirect store: a value up to 999,999 names a normal
// variable.
int32_t IndirectCode(int32_t value);

}  // namespace vorn
