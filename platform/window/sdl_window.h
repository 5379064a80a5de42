// The SDL2 window system, the one Current() answers with by default.
#pragma once

#include "platform/window/window.h"

namespace vorn::window {

WindowSystem& SdlSystem();

}  // namespace vorn::window
