// The SDL2 input system, the one Current() answers with by default.
#pragma once

#include "platform/input/input.h"

namespace vorn::input {

InputSystem& SdlSystem();

}  // namespace vorn::input
