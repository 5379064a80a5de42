// The 32-bit texture formats the tests ask the OpenGL device for.
#pragma once

#include "platform/d3d/d3d_types.h"

namespace vorn::test {

inline constexpr d3d::PixelFormat kX888{d3d::kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
inline constexpr d3d::PixelFormat k8888{
    d3d::kPfRgb | d3d::kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};

}  // namespace vorn::test
