// The public entries of the screen: its mode, the rendering path, the
// screen's colours, presentation and screen saves. Each takes the library
// lock and runs its body, except SetUseDirectDrawFlag, which stores its flag
// first (see below).
#pragma once

#include <cstdint>

#include "media/image/color_format.h"

namespace vorn {

// Width, height, colour bits (16 or 32) and refresh rate; -1 keeps a value.
// 0 when the mode is in force, -2 when it fell back to 640 x 480 x 16, -1
// for a size of 0 or another depth (nothing changes then).
int SetScreenMode(int width, int height, int colorBits, int refreshRate = -1);
// 0: software rendering into memory images; 1: through the surfaces.
int SetUseHardwareRenderFlag(int flag);
// 0: no DirectDraw surfaces (software rendering); 1 allows them again. 0.
int SetUseDirectDrawFlag(int flag);
// The screen's pixel format as a 32-byte description.
const PixelFormatDesc* GetScreenPixelFormat();
// A colour in the screen's format.
uint32_t GetColorCode(int red, int green, int blue);

// The back screen shown in the window; the back screen keeps its picture.
// 0, or -1 without a screen.
int FlipScreen();
int TransferBackScreenToWindow();
// The draw screen's rectangle (clipped to the draw area) as a PNG file.
int SaveDrawScreenToFile(int x1, int y1, int x2, int y2, const char* fileName, int option);

}  // namespace vorn
