// The string entries' part of the drawing front end: the rectangle the
// software front screen copies, the path, and the subtract passes of the
// OpenGL path.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "media/graphics/draw_front_common.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/system/window.h"

namespace vorn {
namespace {

// While the device cannot draw on the target, strings go to the 2D path.
bool Direct3DStrings() {
    const GraphicsPlatform& p = GetGraphicsPlatform();
    return GetGraphCreateSettings().use3D && p.direct3D && !p.direct3DSuspended;
}

int ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// A line of text runs from (x, y) to the area's right edge, a font size and
// a little more tall; vertical scaled text runs down to the area's bottom.
Rect StringWorkRect(const StringDraw& s, int fontSize) {
    const Rect& area = GetDrawState().area;
    const double scale = s.extend ? s.yScale : 1.0;
    const int64_t depth = int64_t(ClampToInt(std::round(scale * fontSize))) + 3;
    const int reach = int(std::clamp<int64_t>(int64_t(s.extend && s.vertical ? s.x : s.y) + depth,
                                              INT32_MIN, INT32_MAX));
    if (s.extend && s.vertical) return Rect{s.x, s.y, reach, area.bottom};
    return Rect{s.x, s.y, area.right, reach};
}

// Subtract blending of strings: the target inverted under the work
// rectangle, the text added, the target inverted back; bright and blend
// mode as the caller left them.
int WithStringSubtractPasses(const Rect& work, const StringDraw& s) {
    DrawPath& path = GetDrawPath(kPathTexture);
    const uint32_t bright = GetDrawState().bright;
    const int param = GetDrawState().blendParam;
    SetDrawBrightPacked(0xFFFFFF);
    path.FillBoxRgb(work, 0xFFFFFF);
    SetDrawBlendModeBody(5, param);
    SetDrawBrightPacked(bright);
    const int result = path.DrawString(s);
    SetDrawBrightPacked(0xFFFFFF);
    SetDrawBlendModeBody(3, param);
    path.FillBoxRgb(work, 0xFFFFFF);
    SetDrawBrightPacked(bright);
    return result;
}

}  // namespace

int DrawStringFront(const StringDraw& s, int fontSize) {
    if (GetDrawState().emptyArea) return 0;
    const bool direct3D = Direct3DStrings();
    WaitWhileInactive();
    const bool subtract = direct3D && GetDrawState().blendMode == 3;
    Rect work{};
    if (subtract || SoftFrontScreen()) {
        work = StringWorkRect(s, fontSize);
        if (s.x >= GetDrawState().area.right) return 0;
    }
    return WithFrontScreenHooks(work, [&] {
        if (!direct3D) return GetDrawPath(kPath2D).DrawString(s);
        return subtract ? WithStringSubtractPasses(work, s)
                        : GetDrawPath(kPathTexture).DrawString(s);
    });
}

}  // namespace vorn
