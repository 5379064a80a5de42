/*
 * Sets up the world the command tests run in and takes it down again. The constructor puts
 * recording doubles into the map, sound and platform services, resets the run-wide state and then
 * registers the handlers. The destructor resets that state while the doubles are still installed
 * and drops them afterwards.
 */
#include "tests/game/commands/command_world.h"

#include <memory>

#include "game/commands/flow_commands.h"
#include "game/core/interpreter_hooks.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "tests/support/interpreter_doubles.h"

namespace vorn::test {
namespace {

void ResetState() { InterpreterWorld::ResetState(); }

}  // namespace

std::string Call(const char* name, std::initializer_list<int32_t> args) {
    std::string s = name;
    // The separator turns into a comma after the first number: "Tone" with 1 and 2 gives "Tone
    // 1,2", and no numbers give the bare name.
    const char* sep = " ";
    for (int32_t a : args) {
        s += sep + std::to_string(a);
        sep = ",";
    }
    return s;
}

CommandTest::CommandTest()
    : map(InstallDouble<CommandMap>(Services().map)),
      sound(InstallDouble<CommandSound>(Services().sound)),
      platform(InstallDouble<CommandPlatform>(Services().platform)) {
    ResetState();
    InstallFlowAndMediaCommands();
    RegisterCommandHandler(121, AddToVariable);
}

CommandTest::~CommandTest() {
    ResetState();
    Services().map.reset();
    Services().sound.reset();
    Services().platform.reset();
}

EventInterpreter CommandTest::With(std::vector<int32_t> arguments) {
    EventInterpreter it;
    it.StartInterpreterCopy(CommandListBuilder().Add(arguments).Build(), -1, -1);
    // Filled by hand so that a handler can be called directly, without a frame having run.
    it.currentArguments = std::move(arguments);
    return it;
}

int CommandTest::RunUntilIdle(EventInterpreter& it, int frames) {
    int n = 0;
    while (it.IsInterpreterRunning() && n < frames) {
        it.RunInterpreter();
        ++n;
    }
    // A result equal to `frames` can also mean that the list was still running at the cap.
    return n;
}

int32_t ReadV(int32_t n) { return Variables().ReadVariable(V(n)); }
void WriteV(int32_t n, int32_t value) { Variables().WriteVariable(V(n), value); }

}  // namespace vorn::test
