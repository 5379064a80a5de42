// The parts of the run loop that the event-start and key-input commands
// provide: picking the next automatic event for the idle main interpreter,
// and polling a pending key-input command.
#pragma once

namespace vorn {

class EventInterpreter;

struct InterpreterHooks {
    void (*pickAutoRunEvent)(EventInterpreter&) = nullptr;
    void (*pollKeyInput)(EventInterpreter&) = nullptr;
};

// Installs the hooks and returns those they replace.
InterpreterHooks SetInterpreterHooks(InterpreterHooks hooks);
// The hooks installed now (a null one is passed over).
InterpreterHooks CurrentInterpreterHooks();

}  // namespace vorn
