// The command handlers installed over the interpreter doubles, with a helper
// that runs a list on a fresh interpreter.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/commands/event_start_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/variable_store.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {

inline constexpr int32_t kS0 = 3000000;     // string variable 0

class CommandsTest : public ::testing::Test {
protected:
    InterpreterWorld world;
    ReportRecorder reports;
    EventInterpreter it;

    CommandsTest() { InstallEventStartCommands(); }

    // Starts the list and runs one frame.
    void Run(const CommandListBuilder& list, int32_t eventNumber = 3, int32_t commonEventNumber = 4) {
        it.StartInterpreterCopy(list.Build(), eventNumber, commonEventNumber);
        it.RunInterpreter();
    }
    static int32_t V(int32_t n) { return Variables().ReadVariable(kV0 + n); }
    static void SetV(int32_t n, int32_t value) { Variables().WriteVariable(kV0 + n, value); }
    static std::string S(int32_t n) { return Variables().ReadStringVariable(kS0 + n); }
    static void SetS(int32_t n, const std::string& text) { Variables().WriteStringVariable(kS0 + n, text); }
};

}  // namespace vorn::test
