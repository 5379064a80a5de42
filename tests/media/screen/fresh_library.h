// The start of a screen test: the library as a new process finds it, over
// doubles of the clock, the window system and the presenter.
#pragma once

#include "media/base/hooks.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "platform/clock/clock.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/fake_window.h"
#include "tests/media/screen/window_thread_clock.h"
#include "tests/support/temp_dir.h"

namespace vorn {

// The library's own hooks, the screen's state as at load, window mode.
inline void StartFromFreshLibrary() {
    Hooks() = LibraryHooks{};
    InstallMediaHooks();
    ResetScreenState();
    ChangeWindowMode(1);
}

// What a screen fixture runs over, installed for its lifetime: a working
// folder of its own and the doubles.
struct FakeScreenHost {
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    WindowThreadClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
    ddraw::FakePresenter presenter;
    ddraw::ScopedPresenter scopedPresenter{presenter};
};

}  // namespace vorn
