// The start of a screen test: the library as a new process finds it.
#pragma once

#include "media/base/hooks.h"
#include "media/media.h"
#include "media/screen/screen.h"

namespace vorn {

// The library's own hooks, the screen's state as at load, window mode.
inline void StartFromFreshLibrary() {
    Hooks() = LibraryHooks{};
    InstallMediaHooks();
    ResetScreenState();
    ChangeWindowMode(1);
}

}  // namespace vorn
