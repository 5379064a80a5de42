#include "platform/window/display_lock.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorn::window {
namespace {

// FNV-1a: the same name gives the same lock in every copy.
uint64_t Hash(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool OnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "x11") == 0;
}

// An X selection has one owner at a time across the whole server, and
// loses it with the owner's window, and so with its connection.
std::string SelectionName(const std::string& className) {
    char name[40];
    std::snprintf(name, sizeof name, "_VORN_WINDOW_%016llx",
                  (unsigned long long)Hash(className));
    return name;
}

// Elsewhere an abstract socket name of this user, for the class and the
// display; a driver with no display of its own to tell apart is one display.
std::string SocketName(const std::string& className) {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string display = driver ? driver : "";
    if (SDL_strcasecmp(display.c_str(), "wayland") == 0) display = WaylandDisplayKey();
    const uint64_t h = Hash(className + '\0' + display);
    char name[64];
    std::snprintf(name, sizeof name, "vorn-window-%u-%016llx", unsigned(getuid()),
                  (unsigned long long)h);
    return name;
}

// The bound socket, or -1 with errno (EADDRINUSE: the name is taken).
int BindSocket(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

bool DisplayLock::Taken(const std::string& className) {
    if (OnX11()) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return false;
        // An atom nobody made is a selection nobody owns.
        const Atom atom = XInternAtom(d, SelectionName(className).c_str(), True);
        const bool taken = atom != None && XGetSelectionOwner(d, atom) != None;
        XCloseDisplay(d);
        return taken;
    }
    const int fd = BindSocket(SocketName(className));
    if (fd < 0) return errno == EADDRINUSE;
    close(fd);
    return false;
}

bool DisplayLock::Take(const std::string& className, std::string* error) {
    Release();
    error->clear();
    if (!OnX11()) {
        socket_ = BindSocket(SocketName(className));
        if (socket_ < 0 && errno != EADDRINUSE)
            *error = std::string("one-copy lock: ") + std::strerror(errno);
        return socket_ >= 0;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        *error = "one-copy lock: the X server takes no further connection";
        return false;
    }
    const Window owner = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent,
                                       InputOnly, nullptr, 0, nullptr);
    const Atom atom = XInternAtom(d, SelectionName(className).c_str(), False);
    // With the server grabbed no other client's request comes between the
    // look and the take.
    XGrabServer(d);
    const bool unowned = XGetSelectionOwner(d, atom) == None;
    if (unowned) XSetSelectionOwner(d, atom, owner, CurrentTime);
    XUngrabServer(d);
    XSync(d, False);
    if (!unowned) {
        XCloseDisplay(d);
        return false;
    }
    x_ = d;
    atom_ = atom;
    return true;
}

void DisplayLock::Release() {
    if (x_) {
        Display* d = static_cast<Display*>(x_);
        // Given up before the connection closes: the server may read the
        // closed connection after a copy started next has looked.
        XSetSelectionOwner(d, Atom(atom_), None, CurrentTime);
        XSync(d, False);
        XCloseDisplay(d);
        x_ = nullptr;
    }
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
}

std::string WaylandDisplayKey() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name && *name ? name : "wayland-0";
    if (path[0] != '/') {
        const char* dir = std::getenv("XDG_RUNTIME_DIR");
        path = std::string(dir ? dir : "") + "/" + path;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "wayland " + path;
    return "wayland " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace vorn::window

#include "platform/window/xlib_macros_off.h"
