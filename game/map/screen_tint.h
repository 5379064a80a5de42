// The screen tone's drawing, one rule for every target that draws it (the
// map's canvas, the program's host): a target has SetDrawBright,
// SetDrawBlendMode and DrawFilledBox.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorn {

// The brightness a tone component leaves: components at 0 or below darken.
inline int ToneBright(int component) {
    return component <= 0 ? std::max(0, 255 + component) : 255;
}

// `reset` puts the brightness back to full; `additive` draws the positive
// components added over the whole screen (leaving the blend mode additive);
// neither lowers the brightness by the components at 0 or below, and
// leaves it alone when all three are above 0.
template <typename Target>
void DrawScreenTintOn(Target& target, const std::array<int16_t, 3>& tone, bool additive, bool reset) {
    if (reset) {
        target.SetDrawBright(255, 255, 255);
        return;
    }
    const int r = tone[0], g = tone[1], b = tone[2];
    if (additive) {
        target.SetDrawBlendMode(2, 255);
        target.SetDrawBright(255, 255, 255);
        if (r > 0 || g > 0 || b > 0)
            target.DrawFilledBox(0, 0, 640, 480, std::max(r, 0), std::max(g, 0), std::max(b, 0));
        return;
    }
    if (r > 0 && g > 0 && b > 0) return;
    target.SetDrawBright(ToneBright(r), ToneBright(g), ToneBright(b));
}

}  // namespace vorn
