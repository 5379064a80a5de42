/*
 * Connects the branch, variable, string and key-input commands to the interpreter. One pass over a
 * constant table registers each code with its handler, the four case markers sharing one, and then
 * the run loop gets its hooks for automatic starts and key polling.
 */
#include "game/commands/event_start_commands.h"

#include "game/core/event_interpreter.h"
#include "game/core/event_starts.h"
#include "game/core/interpreter_hooks.h"

namespace vorn {

void InstallEventStartCommands() {
    struct Handler {
        int32_t code;
        CommandHandler handler;
    };
    static constexpr Handler kHandlers[] = {
        {111, DoConditionalBranchVariable}, {112, DoConditionalBranchString}, {121, DoVariableOperation},
        {122, DoStringOperation},           {123, DoKeyInput},                {124, DoVariableOperationPlus},
        {401, DoBranchCase},                {402, DoBranchCase},              {420, DoBranchCase},
        {421, DoBranchCase},                {499, DoBranchEnd},
    };
    for (const Handler& h : kHandlers) RegisterCommandHandler(h.code, h.handler);
    SetInterpreterHooks({PickAutoRunEvent, PollKeyInputCommand});
}

}  // namespace vorn
