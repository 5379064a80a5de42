// What font creation and string drawing need of the draw state and the
// screen that the graphics front end owns: the software draw target and
// whether the glyph cache may be a texture graph. The draw area, blend mode
// and bright come from the renderer's SoftRenderDrawState(), the screen
// size, depth and presence from GetGraphicsPlatform(). InstallMediaHooks
// fills both slots, and the library refuses to start while one is empty;
// fonts made and strings drawn before the library installed them get no
// draw target and no texture cache.
#pragma once

#include <cstdint>

#include "media/image/mem_img.h"

namespace vorn {

struct FontHost {
    // The MemImg strings are drawn on; NULL while the target has none.
    MemImg* (*drawTarget)() = nullptr;
    // 1 while Direct3D draws and gives the 16-bit texture formats the cache
    // graph needs (A4R4G4B4 with an alpha channel, A1R5G5B5 for alpha test).
    int (*textureCacheUsable)() = nullptr;

    template <class V>
    void EachSlot(V&& v) {
        v(drawTarget, "FontHost::drawTarget");
        v(textureCacheUsable, "FontHost::textureCacheUsable");
    }
    static constexpr int kSlotCount = 2;
};
static_assert(sizeof(FontHost) == FontHost::kSlotCount * sizeof(void (*)()));

FontHost& GetFontHost();

// 1 while the memory-surface screen is to be used and none exists.
int FontDirectDrawMissing();

}  // namespace vorn
