// The end of the program after a fatal data error (a data file that fails
// its scrambling check): the error box has been closed, and the program ends
// at once with the given exit code. The program entry owns what happens here.
#pragma once

#include <functional>
#include <string>

namespace vorn {

// `why` says in a few words (UTF-8) why the game ended, for the program's
// closing line.
[[noreturn]] void EndProgramAfterFatalError(int exitCode, const std::string& why);

// What the program does before the process exits with that code (ending the
// media library, whose threads must not outlive it, and saying why); none:
// the process exits at once. Returns the one it replaces.
using FatalEndHandler = std::function<void(int exitCode, const std::string& why)>;
FatalEndHandler SetFatalEndHandler(FatalEndHandler handler);

}  // namespace vorn
