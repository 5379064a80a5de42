/*
 * Gives callers the input system last installed, or SDL's while that is null; only a pointer is
 * kept, so the installed object must outlive its use.
 */
#include "platform/input/input.h"

#include <atomic>

#include "platform/input/sdl_input.h"

namespace vorn::input {
namespace {

std::atomic<InputSystem*> installed{nullptr};

}  // namespace

InputSystem& Current() {
    InputSystem* s = installed.load(std::memory_order_acquire);
    return s ? *s : SdlSystem();
}

void Install(InputSystem* system) {
    installed.store(system, std::memory_order_release);
}

}  // namespace vorn::input
