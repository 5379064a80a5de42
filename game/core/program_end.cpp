#include "game/core/program_end.h"

#include <cstdlib>

namespace vorn {

void EndProgramAfterFatalError(int exitCode) { std::exit(exitCode); }

}  // namespace vorn
