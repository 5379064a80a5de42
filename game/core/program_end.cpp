#include "game/core/program_end.h"

#include <cstdlib>
#include <utility>

namespace vorn {
namespace {

FatalEndHandler& Handler() {
    static auto* handler = new FatalEndHandler;  // may be asked for late in an exit
    return *handler;
}

}  // namespace

void EndProgramAfterFatalError(int exitCode, const std::string& why) {
    // Taken out first: a second fatal error inside the handler exits at once.
    if (FatalEndHandler handler = std::exchange(Handler(), nullptr)) handler(exitCode, why);
    std::exit(exitCode);
}

FatalEndHandler SetFatalEndHandler(FatalEndHandler handler) { return std::exchange(Handler(), std::move(handler)); }

}  // namespace vorn
