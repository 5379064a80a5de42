// The OpenGL path as the drawing front end's texture path, and the draw
// state's inputs handed to the device.
#pragma once

#include <cstdint>

namespace vorn {

// Fills the draw state's links to the device and installs the texture path.
// toRgb turns a caller's screen colour code into 0x00RRGGBB for boxes;
// background gives the screen's background colour (0x00RRGGBB), which a
// cleared graph target takes.
void InstallGpuDrawPath(uint32_t (*toRgb)(uint32_t colour), uint32_t (*background)());

}  // namespace vorn
