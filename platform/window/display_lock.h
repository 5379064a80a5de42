// One window of a class per display, across processes. The lock goes by
// the display itself, not by the name it was reached under: on X the
// server keeps it, so ":0", ":0.1", "unix:0" and (where the server
// listens on TCP) "localhost:0" are one display; on Wayland it goes by the
// compositor's socket, however WAYLAND_DISPLAY names it. It goes with the
// process however that ends. Only for the display SDL's video shows on,
// called on its thread.
#pragma once

#include <string>

namespace vorn::window {

class DisplayLock {
  public:
    DisplayLock() = default;
    ~DisplayLock() { Release(); }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

    // Whether a window of the class, of any process, holds the lock.
    static bool Taken(const std::string& className);

    // Looks and takes in one step, so that of copies started together
    // exactly one has it. False when another holds it (`error` empty) or
    // the display cannot be asked (`error` says why).
    bool Take(const std::string& className, std::string* error);
    void Release();

  private:
    void* x_ = nullptr;  // the X connection whose window owns the lock
    unsigned long atom_ = 0;
    int socket_ = -1;  // the bound socket on any other display
};

// The compositor's socket as one name: WAYLAND_DISPLAY ("wayland-0" when
// unset) relative to XDG_RUNTIME_DIR unless it is a path of its own, then
// the file it names.
std::string WaylandDisplayKey();

}  // namespace vorn::window
