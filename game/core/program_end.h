// The end of the program after a fatal data error (a data file that fails
// its scrambling check): the error box has been closed, and the program ends
// at once with the given exit code. The program entry owns what happens here.
#pragma once

namespace vorn {

[[noreturn]] void EndProgramAfterFatalError(int exitCode);

}  // namespace vorn
