#include "platform/window/sdl_video.h"
#include "platform/window/x11_errors.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vorn::window {
namespace {

struct VideoState {
    std::mutex mutex;
    bool tried = false;
    bool running = false;
    bool shows = false;
    std::thread::id thread;
    std::string error;
};

VideoState& V() {
    static VideoState* v = new VideoState;
    return *v;
}

// Drivers that run without showing anything anywhere.
bool ShowsNothing(const char* driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

// The driver named, or for NULL the one the environment names.
bool StartDriver(const char* name) {
    // Over an empty SDL_VIDEODRIVER too, which SDL would read as "any".
    if (name) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// An X server starts over whenever its last client has left (unless told
// not to), and drops the connections that come in meanwhile; a display
// that refused is asked again for a moment before it counts as unusable.
constexpr auto kDisplayPatience = std::chrono::seconds(2);
constexpr auto kDisplayRetryPause = std::chrono::milliseconds(100);

bool StartX11(const char* name) {
    const char* display = std::getenv("DISPLAY");
    const auto until = std::chrono::steady_clock::now() + kDisplayPatience;
    while (!StartDriver(name)) {
        if (!display || !*display || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kDisplayRetryPause);
    }
    return true;
}

// Without a driver named in the environment SDL would go on from a display
// it cannot open to one that shows nothing; only those that show are tried.
bool StartShowingDriver(std::string* error) {
    if (StartX11("x11")) return true;
    *error = SDL_GetError();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) {
        if (StartDriver("wayland")) return true;
        *error += std::string("; ") + SDL_GetError();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return false;
}

}  // namespace

bool StartSdlVideo() {
    VideoState& v = V();
    std::lock_guard<std::mutex> lock(v.mutex);
    if (v.tried) return v.running && v.thread == std::this_thread::get_id();
    v.tried = true;
    v.thread = std::this_thread::get_id();
    // Before SDL's X11 video starts: SDL passes errors on to the handler it
    // found, and puts that one back when it ends (its displays close after).
    PassOverGoneWindowErrors();
    // A click that gives a window (the game's or a box's) the focus is a
    // click: SDL's X11 video would drop a press handled within moments of
    // the focus, and the first click on a box just opened would do nothing.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_OVERRIDE);
    // Pictures drawn in memory (the software renderer's, a box's) go to the
    // window system's own framebuffer. SDL would otherwise try an OpenGL
    // one first: seconds of probing on a software rasteriser, and on a
    // display without OpenGL the window itself destroyed and made anew, so
    // that it loses the focus and its id.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    const char* named = std::getenv("SDL_VIDEODRIVER");
    std::string error;
    if (named && *named) {
        v.running = SDL_strcasecmp(named, "x11") == 0 ? StartX11(nullptr) : StartDriver(nullptr);
        if (!v.running) error = SDL_GetError();
    } else {
        v.running = StartShowingDriver(&error);
    }
    if (!v.running) {
        const char* display = std::getenv("DISPLAY");
        v.error = "no display: " + (error.empty() ? std::string("SDL's video does not start") : error) +
                  (display && *display ? std::string(" (DISPLAY \"") + display + "\")" : " (DISPLAY is not set)");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    v.shows = driver && !ShowsNothing(driver);
    v.error.clear();
    return true;
}

std::string SdlVideoError() {
    VideoState& v = V();
    std::lock_guard<std::mutex> lock(v.mutex);
    if (v.running && v.thread != std::this_thread::get_id()) return "SDL's video runs on another thread";
    return v.running ? "" : v.error;
}

bool SdlVideoRunsHere() {
    VideoState& v = V();
    std::lock_guard<std::mutex> lock(v.mutex);
    return v.running && v.thread == std::this_thread::get_id();
}

bool SdlVideoShows() {
    VideoState& v = V();
    std::lock_guard<std::mutex> lock(v.mutex);
    return v.running && v.shows;
}

void EndSdlVideo() {
    VideoState& v = V();
    std::lock_guard<std::mutex> lock(v.mutex);
    if (v.running) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With nothing else of SDL running, SDL goes down whole, and its
        // helpers (the session bus) with it.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    v.tried = v.running = v.shows = false;
    v.thread = {};
    v.error.clear();
}

}  // namespace vorn::window
