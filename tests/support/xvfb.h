// A private X server for tests that need the real window: starts
// "Xvfb :N -screen 0 1280x1024x24" on a free display, points DISPLAY at it,
// selects SDL's dummy audio driver, and stops the server again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

// The X window id behind an SDL window (the handle the library's window
// entries give); 0 when there is none.
unsigned long XWindowOfSdlWindow(void* sdlWindow);

class XvfbServer {
  public:
    // kNever keeps the server as it is for its whole life, across the tests
    // that share it; kWhenIdle lets it start over whenever its last client
    // leaves, as an X server does by default.
    enum class Reset { kNever, kWhenIdle };
    // extraArgs go to the server after the standard ones (for example
    // {"-extension", "GLX"}, which leaves OpenGL out).
    explicit XvfbServer(const std::vector<std::string>& extraArgs = {}, Reset reset = Reset::kNever);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when the server could not be started; error() says why.
    bool ok() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // ":N"
    const std::string& display() const { return display_; }

    // Presses and lets go of a key (an X keysym, e.g. 'a' or 0xFF0D for
    // Return) through the server's test extension, as a user would.
    bool TypeKey(unsigned long keysym);
    // Asks a top-level window to close, as a window manager does when the
    // user clicks its close button.
    bool RequestClose(unsigned long xWindow);
    // Takes the keyboard focus away from every window.
    bool ClearFocus();
    // A press that brings a window the focus, as a click on a window behind
    // others does: the pointer goes to (x, y) of the window (viewable, as
    // a top-level window), and in one go the window takes the focus (from
    // none, so that it is news to it) and the left button goes down there.
    bool PressTakingFocus(unsigned long xWindow, int x, int y);
    // Lets go of the left button.
    bool ReleaseButton();
    // Whether a client of its own gets an answer from the server (what
    // "xwininfo -root" shows); the client leaves again.
    bool Answers();
    // Whether the server offers the X extension (for example "GLX").
    bool HasExtension(const char* name);
    // Whether a top-level window of the process is shown (mapped and
    // viewable), found by the process id its window manager hints carry.
    bool ShowsWindowOf(pid_t pid);
    // What the server shows in a window: width x height pixels 0x00RRGGBB,
    // row by row; empty when the window cannot be read.
    std::vector<uint32_t> CaptureWindow(unsigned long xWindow, int* width, int* height);

  private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
};

}  // namespace vorn::test
