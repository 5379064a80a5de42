/*
 * Swaps in an Xlib error handler that drops BadWindow and forwards other errors.
 */
#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>

namespace vorn::window {
namespace {

XErrorHandler before = nullptr;

int Handle(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return before ? before(display, error) : 0;
}

}  // namespace

void PassOverGoneWindowErrors() {
    XErrorHandler previous = XSetErrorHandler(Handle);
    // On a repeated call, storing Handle itself would make it recurse without end.
    if (previous != Handle) before = previous;
}

}  // namespace vorn::window

#include "platform/window/xlib_macros_off.h"
