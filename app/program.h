// The whole life of the player: the start-up, the title restart point, the
// main loop over the scenes and the shutdown.
#pragma once

#include <string>

namespace vorn::app {

struct ProgramArguments {
    std::string gameFolder;   // UTF-8; made absolute by the start-up
    std::string commandLine;  // "Test_Of_Main" exactly: test play
};

// The exit status: 0 after a normal end with nothing reported while the
// game's data loaded; 1 after a start-up failure or a load report.
int RunProgram(const ProgramArguments& arguments);

// How often the databases and common events were loaded in this process.
int DatabaseLoadCount();

// Asks the running game to end as a click on the window's close button does;
// safe from any thread.
void RequestWindowClose();

}  // namespace vorn::app
