// The whole life of the player: the start-up, the title restart point, the
// main loop over the scenes and the shutdown.
#pragma once

#include <string>

namespace vorn::app {

struct ProgramArguments {
    std::string gameFolder;   // UTF-8; made absolute by the start-up
    std::string commandLine;  // "Test_Of_Main" exactly: test play
};

// The exit status: 0 after a normal end (the window closed, the game's own
// end, a termination signal), also when the game's data reported damage on
// the way; 1 when the game could not start or a file it needs ended it (a
// missing database or map, a data file that fails its scrambling check).
int RunProgram(const ProgramArguments& arguments);

// How often the databases and common events were loaded in this process.
int DatabaseLoadCount();

// Asks the player to end through its normal shutdown, as a click on the
// window's close button does, also while a box waits or before the window
// exists; safe from any thread.
void RequestWindowClose();

}  // namespace vorn::app
