/*
 * Precomputes the lookup tables and the default draw state behind the software renderer.
 * InitSoftRenderer builds the shared tables, then stores the MMX flag; an earlier call of
 * GetSoftRenderTables builds them itself.
 */
#include <cstring>

#include "media/base/cpu.h"
#include "media/softrender/soft_render.h"

namespace vorn {

SoftDrawState::SoftDrawState() {
    BuildBlendGraphBorderTable(BlendGraphBorder, 128, 255);
}

SoftDrawState& SoftRenderDrawState() {
    static SoftDrawState state;
    return state;
}

void BuildSoftRenderTables(SoftRenderTables* tables) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) tables->Mul[a][b] = a * b / 255;
        // C++ division truncates toward zero, so a = 100, d = -1 gives 0, not -1.
        for (int d = -255; d <= 255; ++d) tables->SignedMul[a][255 + d] = a * d / 255;
        tables->SignedMul[a][511] = 0;
    }
    for (int k = 0; k < 64; ++k)
        for (int s = 0; s < 64; ++s)
            for (int d = 0; d < 64; ++d)
                tables->Blend6[k][s][d] = uint8_t((s * k + d * (63 - k)) / 63);
}

const SoftRenderTables& GetSoftRenderTables() {
    static const SoftRenderTables* tables = [] {
        auto* t = new SoftRenderTables;
        BuildSoftRenderTables(t);
        return t;
    }();
    return *tables;
}

void BuildBlendGraphBorderTable(uint8_t table[256], int borderParam, int borderRange) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    const int param = clamp(borderParam), r1 = clamp(borderRange) + 1;
    // With parameter 128 and range 255, r1 and a are both 256, so entry i is i. With range 0, a is
    // 32896: entry 127 clamps to 0, 128 gives 128 and 129 clamps to 255.
    const int a = (65536 / r1 + 256) * param / 256;
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(clamp(256 * i / r1 + 256 - a));
}

void InitSoftRenderer() {
    GetSoftRenderTables();
    SoftRenderDrawState().MmxFlag = CheckMmxSupport();
}

}  // namespace vorn
