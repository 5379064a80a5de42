#include "tests/support/xvfb.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/window/sdl_video.h"
#include "tests/support/wait_limit.h"

extern char** environ;

// SDL's video start-up on X opens the session bus, and libdbus keeps a
// buffer for the life of the process. Every test that uses the real window
// links this file, so the leak checker learns it here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
// SDL loads the X libraries it uses and unloads them when its video ends;
// what they keep per display (made for the window's shared-memory image and
// the like) would then look leaked, from a module nobody can name. In test
// programs libraries stay loaded.
extern "C" int dlclose(void*) {
    return 0;
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace vorn::test {
namespace {

// Ends the server: asked first, killed when it does not go within the limit.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (!HoldsWithin([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::milliseconds(10)))
        KillAndReap(pid);
}

}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extraArgs, Reset reset) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    // Xvfb chooses a free display itself and writes its number to the fd.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    if (reset == Reset::kNever) args.push_back("-noreset");
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        error_ = std::string("cannot start Xvfb: ") + std::strerror(rc);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The server writes "N\n" once it accepts connections.
    while (number.find('\n') == std::string::npos) {
        int r = poll(&p, 1, 30000);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        Stop(pid);
        error_ = "Xvfb did not report a display";
        return;
    }
    pid_ = pid;
    display_ = ":" + number.substr(0, number.find('\n'));
    if (const char* d = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        oldDisplay_ = d;
    }
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL's video starts on this display, whatever an earlier start found.
    window::EndSdlVideo();
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    // SDL's video stays on the display it opened; the next server's tests
    // start it anew.
    window::EndSdlVideo();
    Stop(pid_);
    if (hadDisplay_) {
        setenv("DISPLAY", oldDisplay_.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

namespace {

int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// A short-lived connection of the test's own, apart from the one under test.
// While it lives an error fails the request that caused it (a window the
// player took away between two looks) instead of ending the test program.
struct Connection {
    Display* d;
    XErrorHandler previous;
    explicit Connection(const std::string& name)
        : d(XOpenDisplay(name.c_str())), previous(XSetErrorHandler(IgnoreError)) {}
    ~Connection() {
        if (d) XCloseDisplay(d);
        XSetErrorHandler(previous);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

}  // namespace

bool XvfbServer::TypeKey(unsigned long keysym) {
    Connection c(display_);
    if (!c.d) return false;
    KeyCode code = XKeysymToKeycode(c.d, KeySym(keysym));
    if (code == 0) return false;
    XTestFakeKeyEvent(c.d, code, True, CurrentTime);
    XTestFakeKeyEvent(c.d, code, False, CurrentTime);
    XSync(c.d, False);
    return true;
}

bool XvfbServer::RequestClose(unsigned long xWindow) {
    Connection c(display_);
    if (!c.d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(xWindow);
    ev.xclient.message_type = XInternAtom(c.d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(c.d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(c.d, Window(xWindow), False, NoEventMask, &ev);
    XSync(c.d, False);
    return true;
}

bool XvfbServer::Answers() {
    Connection c(display_);
    return c.d != nullptr;
}

bool XvfbServer::HasExtension(const char* name) {
    Connection c(display_);
    int opcode = 0, event = 0, error = 0;
    return c.d && XQueryExtension(c.d, name, &opcode, &event, &error);
}

bool XvfbServer::ShowsWindowOf(pid_t pid) {
    Connection c(display_);
    if (!c.d) return false;
    const Atom pidAtom = XInternAtom(c.d, "_NET_WM_PID", True);
    if (pidAtom == None) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(c.d, DefaultRootWindow(c.d), &root, &parent, &children, &count)) return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(c.d, children[i], &a) || a.map_state != IsViewable) continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(c.d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 32 && items == 1)
            shown = pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return shown;
}

bool XvfbServer::ClearFocus() {
    Connection c(display_);
    if (!c.d) return false;
    XSetInputFocus(c.d, None, RevertToNone, CurrentTime);
    XSync(c.d, False);
    return true;
}

bool XvfbServer::PressTakingFocus(unsigned long xWindow, int x, int y) {
    Connection c(display_);
    if (!c.d) return false;
    // Focus on a window that is not viewable is an X error, which would end
    // the program.
    XWindowAttributes a{};
    if (!XGetWindowAttributes(c.d, Window(xWindow), &a) || a.map_state != IsViewable) return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(c.d, Window(xWindow), DefaultRootWindow(c.d), x, y, &rootX, &rootY, &child))
        return false;
    XTestFakeMotionEvent(c.d, DefaultScreen(c.d), rootX, rootY, CurrentTime);
    XSync(c.d, False);
    // One batch of requests: the window hears of the focus and the press
    // together, as it does of a click that brings it forward.
    XSetInputFocus(c.d, None, RevertToNone, CurrentTime);
    XSetInputFocus(c.d, Window(xWindow), RevertToNone, CurrentTime);
    XTestFakeButtonEvent(c.d, 1, True, CurrentTime);
    XSync(c.d, False);
    return true;
}

bool XvfbServer::ReleaseButton() {
    Connection c(display_);
    if (!c.d) return false;
    XTestFakeButtonEvent(c.d, 1, False, CurrentTime);
    XSync(c.d, False);
    return true;
}

std::vector<uint32_t> XvfbServer::CaptureWindow(unsigned long xWindow, int* width, int* height) {
    *width = *height = 0;
    Connection c(display_);
    if (!c.d) return {};
    XWindowAttributes a{};
    if (!XGetWindowAttributes(c.d, Window(xWindow), &a) || a.map_state != IsViewable) return {};
    XImage* image = XGetImage(c.d, Window(xWindow), 0, 0, unsigned(a.width), unsigned(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(size_t(a.width) * size_t(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            pixels[size_t(y) * a.width + x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    *width = a.width;
    *height = a.height;
    return pixels;
}

unsigned long XWindowOfSdlWindow(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    auto* w = static_cast<SDL_Window*>(sdlWindow);
    if (!w || !SDL_GetWindowWMInfo(w, &info)) return 0;
    return info.info.x11.window;
}

}  // namespace vorn::test

#include "platform/window/xlib_macros_off.h"
