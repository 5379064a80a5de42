// What font creation and string drawing need of the draw state and the
// screen that the graphics front end owns: the software draw target and
// whether a memory-surface screen is wanted but missing. The draw area,
// blend mode and bright come from the renderer's SoftRenderDrawState(), the
// screen size and depth from GetGraphicsPlatform(). Slots left empty give:
// no draw target, the screen present, no texture cache.
#pragma once

#include <cstdint>

#include "media/image/mem_img.h"

namespace vorn {

struct FontHost {
    MemImg* (*drawTarget)() = nullptr;  // the MemImg strings are drawn on
    int (*directDrawMissing)() = nullptr;
    // 1 while Direct3D draws and gives the 16-bit texture formats the cache
    // graph needs (A4R4G4B4 with an alpha channel, A1R5G5B5 for alpha test).
    int (*textureCacheUsable)() = nullptr;
    // Strings on the Direct3D draw target; -1 while no device draws, and the
    // software target is tried instead.
    int (*drawStringDevice)(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour,
                            int vertical) = nullptr;
    int (*drawExtendStringDevice)(int x, int y, double scaleX, double scaleY, const char* text, uint32_t colour,
                                  int font, uint32_t edgeColour, int vertical) = nullptr;
};

FontHost& GetFontHost();

// 1 while the memory-surface screen is to be used and none exists.
int FontDirectDrawMissing();

}  // namespace vorn
