// The system message boxes of the SDL backend, and their end: once the
// program is ending (a termination signal), a box that waits closes and no
// later box waits.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "platform/window/window.h"

namespace vorn::window {

class SdlMessageBoxes {
  public:
    // Title and text are CP932; `parent` is the SDL window or NULL; `seen`
    // says whether a box can be seen at all (a display to show it on).
    int Show(const std::string& title, const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon,
             void* parent, bool seen);
    // Any thread: whether a box is up now, and the end of all boxes.
    bool Showing();
    void EndAll();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    bool up_ = false;
    // The processes that were our children before the box went up: SDL shows
    // a box through a helper process of its own, and only the new ones are it.
    std::set<pid_t> childrenBefore_;
};

// The process ids whose parent is this process.
std::set<pid_t> ChildProcesses();

}  // namespace vorn::window
