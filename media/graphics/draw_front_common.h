// Steps shared by the drawing entries of graphs, boxes and strings.
#pragma once

#include <cstdint>

#include "media/graphics/draw_state.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"

namespace vorn {

// Drawing in software to the front screen: it is read before and copied to
// the window after each draw.
inline bool SoftFrontScreen() {
    const GraphicsPlatform& p = GetGraphicsPlatform();
    return p.softwareRender && GetDrawState().target == kDrawFrontScreen && p.ScreenDepth() != 8;
}

// The front-screen hooks around one draw: the front screen read into the
// software screen first when the 2D path asks for it, and the work rectangle
// copied to the window after.
template <class Draw>
int WithFrontScreenHooks(const Rect& work, Draw draw) {
    const bool softFront = SoftFrontScreen();
    DrawPath& twoD = GetDrawPath(kPath2D);
    if (softFront && twoD.FrontScreenReadFlag() == 1) twoD.ReadFrontScreenToSoftScreen();
    const int result = draw();
    if (softFront) twoD.UpdateFrontScreenRect(work);
    return result;
}

// Subtract blending of graphs and boxes on the texture path: the target is
// inverted under the work rectangle, the drawing added, and the target
// inverted back.
template <class Draw>
int WithSubtractPasses(const Rect& work, Draw draw) {
    DrawPath& path = GetDrawPath(kPathTexture);
    const uint32_t bright = GetDrawState().bright;
    const int param = GetDrawState().blendParam;
    auto invert = [&] {
        SetDrawBrightPacked(0xFFFFFF);
        SetDrawBlendModeBody(3, 255);
        path.FillBoxRgb(work, 0xFFFFFF);
        SetDrawBrightPacked(bright);
    };
    invert();
    SetDrawBlendModeBody(5, param);
    const int result = draw(path);
    invert();
    SetDrawBlendModeBody(3, param);
    return result;
}

}  // namespace vorn
