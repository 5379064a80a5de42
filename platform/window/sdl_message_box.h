// The system message boxes of the SDL backend, and their end: once the
// program is ending (a termination signal, or the close of the window behind
// them), a box that waits closes and no later box waits.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace vorn::window {

class SdlMessageBoxes {
  public:
    // Title and text are CP932; `parent` is the SDL window or NULL; `seen`
    // says whether a box can be seen at all (a display to show it on, and
    // the calling thread the one SDL's video runs on). While it waits, the
    // events of other windows go to `others` (a const SDL_Event*).
    int Show(const std::string& title, const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon,
             void* parent, bool seen, const std::function<void(const void*)>& others = {});
    // Any thread: whether a box is up now, and the end of all boxes.
    bool Showing();
    void EndAll();
    // Any thread, the waiting box's own too (it does not wait for the box to
    // go): the window behind the boxes was asked to close, which ends them
    // as EndAll does until a new window clears it.
    void SetWindowClosed(bool closed);
    // Whether the boxes have ended, by EndAll or by the window's close.
    bool Ended() const { return ended_ || windowClosed_; }
    // Any thread: the window title (CP932) of a box shown without one.
    void SetDefaultTitle(const std::string& title);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> windowClosed_{false};
    bool up_ = false;
    std::string defaultTitle_;
};

// The lines of a box text (CP932) as the box is echoed, on standard error
// and in the log: without the empty lines that its ending line feeds leave
// (none at all for a text of line feeds only).
std::vector<std::string> EchoedBoxLines(const std::string& cp932Text);

// Those lines, each with a control byte shown as '?', joined by LF: the text
// as the echo and the log show it, still CP932 ("" for a text of line feeds
// only).
std::string ShownBoxText(const std::string& cp932Text);

// "CAPTION: TEXT" in UTF-8 with the text's line ends made LF, as a box
// prints itself on standard error; a control byte of a line, or of the
// caption, shows as '?' (a name from a game folder may hold one).
std::string BoxEcho(const std::string& cp932Title, const std::string& cp932Text);

}  // namespace vorn::window
