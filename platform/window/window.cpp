#include "platform/window/window.h"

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

}  // namespace vorn::window
