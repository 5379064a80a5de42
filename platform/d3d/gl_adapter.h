// The OpenGL backend of the Direct3D stand-in (see adapter.h).
#pragma once

#include "platform/d3d/adapter.h"

namespace vorn::d3d {

Adapter& GlAdapter();

}  // namespace vorn::d3d
