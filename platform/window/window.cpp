/*
 * Holds the pointer to the installed window system, with SDL standing in while it is null, and
 * fits a picture into a drawable.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <atomic>

#include "platform/window/sdl_window.h"

namespace vorn::window {
namespace {

std::atomic<WindowSystem*> installed{nullptr};

}  // namespace

WindowSystem& Current() {
    WindowSystem* s = installed.load(std::memory_order_acquire);
    return s ? *s : SdlSystem();
}

void Install(WindowSystem* system) {
    installed.store(system, std::memory_order_release);
}

Rect Letterbox(int w, int h, int dw, int dh) {
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return {0, 0, dw, dh};
    // The smaller ratio keeps the whole picture inside: 640 x 480 in 1920 x 1080 takes 2.25,
    // giving 1440 x 1080 at x 240.
    double scale = std::min(double(dw) / w, double(dh) / h);
    int sw = int(w * scale), sh = int(h * scale);
    int x = (dw - sw) / 2, y = (dh - sh) / 2;
    return {x, y, x + sw, y + sh};
}

}  // namespace vorn::window
