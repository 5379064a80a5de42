// The window of a system message box: a window of its own on SDL's video
// thread that shows a box picture and answers from the keyboard (decision:
// Enter, Space, Z; cancel: Escape, X; arrows and Tab move the focus) or the
// mouse.
#pragma once

#include <functional>
#include <string>

#include "platform/window/box_picture.h"

namespace vorn::window {

enum class BoxKey { kNone, kDecide, kCancel, kNext, kPrevious };
// What a key (HID usage id) does in a box; shift held turns Tab back.
BoxKey BoxKeyOf(int key, bool shift);

struct BoxWindowCalls {
    // Polled while the box waits: true once the program ends, which closes
    // the box without a choice.
    std::function<bool()> ended;
    // Every SDL event (a const SDL_Event*) that is not the box's own, for
    // the window it belongs to.
    std::function<void(const void*)> others;
};

// Shows the box over `parent` (an SDL_Window*, or NULL) until it is
// answered: a kAnswer value, the closed-box answer when its window is
// closed or the program ends, -1 when no window can be made. Call it on the
// thread SDL's video runs on.
int RunBoxWindow(const std::string& utf8Title, BoxPicture& picture, MessageBoxButtons buttons, void* parent,
                 const BoxWindowCalls& calls);

}  // namespace vorn::window
