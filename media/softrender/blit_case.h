// The case key of the unscaled blit: every decision that does not change
// from pixel to pixel is taken once per call and folded into one key, and
// each key has its own loop (a table entry per instruction set). The loop
// itself decides nothing but the per-pixel transparency tests and alpha
// shortcuts.
//
// Key fields, in the order the decisions are taken:
//   Source  kind of source pixel: 32-bit colour, 32-bit with alpha channel,
//           palette index with 32-bit entries (onto 32-bit destinations);
//           565 colour, 565 with alpha byte, palette index with 565 entries
//           (onto 16-bit destinations).
//   Rule    the pixel rule after the blend mode and its parameter are
//           resolved: copy (mode 0, and mode 1 at parameter 255), blend
//           (mode 1), add (2), subtract (3), multiply (4), and the
//           whole-pixel fast rules taken with no blend graph, bright white
//           and no alpha channel: halving (mode 1 at 128), the packed or
//           byte-saturating add and subtract (modes 2 and 3 at 255; the MMX
//           flag picks the saturating ones; 16-bit sources take the
//           565 pair add and subtract under the "whole" rules).
//   Graph   a blend graph weights each pixel.
//   Bright  the bright colour is not white, so each channel is scaled by it.
//   Trans   transparency is on.
// BlitCaseIndex packs a key into 0..kBlitCaseCount-1; keys that no call
// selects have no loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"

namespace vorn {

enum BlitSource : uint8_t {
    kSourceColor32 = 0,
    kSourceAlpha32 = 1,
    kSourcePalette32 = 2,
    kSource565 = 3,
    kSourceAlpha565 = 4,
    kSourcePalette565 = 5,
    kBlitSourceSlots = 8,
};

enum BlitRule : uint8_t {
    kRuleCopy = 0,
    kRuleBlend = 1,
    kRuleAdd = 2,
    kRuleSub = 3,
    kRuleMul = 4,
    kRuleHalve = 5,
    kRuleAddWhole = 6,  // packed add of the whole pixels (MMX flag clear; 565 pairs)
    kRuleAddSat = 7,    // byte-saturating add (MMX flag set)
    kRuleSubWhole = 8,  // packed subtract (MMX flag clear; 565 pairs)
    kRuleSubSat = 9,    // byte-saturating subtract (MMX flag set)
    kBlitRuleSlots = 16,
};

struct BlitCaseKey {
    uint8_t Source = kSourceColor32;
    uint8_t Rule = kRuleCopy;
    bool Graph = false, Bright = false, Trans = false;
    bool operator==(const BlitCaseKey&) const = default;
};

constexpr int kBlitCaseCount = int(kBlitSourceSlots) * int(kBlitRuleSlots) * 8;

constexpr int BlitCaseIndex(BlitCaseKey k) {
    return ((k.Source * int(kBlitRuleSlots) + k.Rule) * 2 + k.Graph) * 4 + k.Bright * 2 + k.Trans;
}

constexpr BlitCaseKey BlitCaseFromIndex(int i) {
    BlitCaseKey k;
    k.Trans = i & 1;
    k.Bright = (i >> 1) & 1;
    k.Graph = (i >> 2) & 1;
    k.Rule = uint8_t((i >> 3) % int(kBlitRuleSlots));
    k.Source = uint8_t((i >> 3) / int(kBlitRuleSlots));
    return k;
}

constexpr bool Is16BitSource(int source) {
    return source >= kSource565 && source <= kSourcePalette565;
}

constexpr bool IsAlphaSource(int source) {
    return source == kSourceAlpha32 || source == kSourceAlpha565;
}

constexpr bool IsPaletteSource(int source) {
    return source == kSourcePalette32 || source == kSourcePalette565;
}

constexpr bool IsWholePixelRule(int rule) {
    return rule >= kRuleHalve && rule <= kRuleSubSat;
}

// True for the keys some call selects.
constexpr bool IsBlitCaseValid(BlitCaseKey k) {
    if (k.Source > kSourcePalette565 || k.Rule > kRuleSubSat) return false;
    if (Is16BitSource(k.Source) && (k.Rule == kRuleAddSat || k.Rule == kRuleSubSat)) return false;
    if (IsWholePixelRule(k.Rule)) return !IsAlphaSource(k.Source) && !k.Graph && !k.Bright;
    return true;
}

// Everything a loop reads, fixed before the first pixel. The unscaled and
// scaled blits set every field (SetBlitJobState those of the state) and do
// not zero the job first.
struct BlitJob {
    uint8_t* Dest;  // first pixel of the clipped rectangle
    const uint8_t* Source;
    const uint8_t* Graph;  // NULL without blend graph
    ptrdiff_t DestPitch, SourcePitch, GraphPitch;
    int Width, Height;   // of the clipped rectangle, both > 0
    uint32_t Key;        // whole colour key (565: low 16 bits), or the key index of a palette source
    uint32_t Param;      // blend parameter 0..255
    uint32_t Bright;     // 0x00RRGGBB
    const uint32_t* Palette;  // 256 entries for a 32-bit palette source
    const uint16_t* Palette16;  // 256 entries for a 565 palette source
    const uint8_t* Border;    // blend-graph coverage table
    const int32_t* MulParam;  // Mul row of the parameter
    const int32_t* MulBright[3];  // Mul rows of the bright blue, green, red
    const int32_t* SignedMulParam;  // centre (entry 255) of the SignedMul row of the parameter
    const uint8_t (*Blend6)[64];    // Blend6 block of parameter / 4
};

using BlitFn = void (*)(const BlitJob& job);

// The set-up of a call below runs before every blit, hundreds of map tiles
// a frame: it is inline, so that it costs no more than a few rows of a tile.

// The key of a call, or false when the state draws nothing (blend mode
// outside 0..4, modes 1 to 3 with parameter 0). The source must be a valid
// colour or palette image of format index 0 or 1.
inline bool SelectBlitCase(const SoftDrawState& state, const MemImg* source, int trans, bool graph,
                           BlitCaseKey* key) {
    const uint32_t mode = uint32_t(state.BlendMode);
    const int p = std::clamp(state.BlendParam, 0, 255);
    BlitCaseKey k;
    // The 16-bit kinds follow the 32-bit ones in the same order.
    const int base = source->FormatIndex == kMemImg565 ? kSource565 : kSourceColor32;
    k.Source = uint8_t(base + (source->UsePalette ? 2 : source->UseAlpha ? 1 : 0));
    switch (mode) {
        case kBlendNone:
            k.Rule = kRuleCopy;
            break;
        case kBlendAlpha:
            if (p == 0) return false;
            k.Rule = p == 255 ? kRuleCopy : kRuleBlend;
            break;
        case kBlendAdd:
        case kBlendSub:
            if (p == 0) return false;
            k.Rule = mode == kBlendAdd ? kRuleAdd : kRuleSub;
            break;
        case kBlendMul:
            k.Rule = kRuleMul;
            break;
        default:
            return false;
    }
    k.Graph = graph;
    k.Bright = (state.Bright & 0xFFFFFF) != 0xFFFFFF;
    k.Trans = trans != 0;
    if (!k.Graph && !k.Bright && !IsAlphaSource(k.Source)) {
        // The MMX flag has no say over the 565 pair add and subtract.
        const bool saturate = state.MmxFlag && !Is16BitSource(k.Source);
        if (k.Rule == kRuleBlend && p == 128) k.Rule = kRuleHalve;
        if (k.Rule == kRuleAdd && p == 255) k.Rule = saturate ? kRuleAddSat : kRuleAddWhole;
        if (k.Rule == kRuleSub && p == 255) k.Rule = saturate ? kRuleSubSat : kRuleSubWhole;
    }
    *key = k;
    return true;
}

// A usable record of an image whose pixels take `bytes` bytes.
inline bool UsableBlitImage(const MemImg* m, int bytes) {
    return m && m->Magic == kMemImgMagic && m->Pixels && m->Format &&
           m->Format->PixelBytes == bytes && m->Width >= 0 && m->Height >= 0 &&
           int64_t(m->Pitch) >= int64_t(m->Width) * bytes;
}

// The bytes per source pixel of a draw of source onto dest, or 0 when the
// records refuse it (see DrawMemImg).
inline int CheckBlitImages(const MemImg* dest, const MemImg* source, const MemImg* blendGraph) {
    if (!dest || !source || source->Magic != kMemImgMagic) return 0;
    // 32-bit or 565 images of one format, onto a destination without palette
    // or alpha.
    const bool wide = dest->FormatIndex == kMemImgXrgb32;
    if ((!wide && dest->FormatIndex != kMemImg565) || dest->UsePalette || dest->UseAlpha ||
        source->FormatIndex != dest->FormatIndex)
        return 0;
    if (!UsableBlitImage(dest, wide ? 4 : 2)) return 0;
    const bool palette = source->UsePalette != 0;
    const int sourceBytes = palette ? 1 : (wide || source->UseAlpha) ? 4 : 2;
    if (!UsableBlitImage(source, sourceBytes) || (palette && !source->Palette)) return 0;
    if (blendGraph && (!UsableBlitImage(blendGraph, 1) || blendGraph->FormatIndex != kMemImgByte))
        return 0;
    return sourceBytes;
}

// The draw area kept inside dest (right >= left, bottom >= top).
inline Rect DestDrawArea(const SoftDrawState& state, const MemImg* dest) {
    const Rect& area = state.DrawArea;
    Rect r;
    r.left = std::clamp(area.left, 0, dest->Width);
    r.top = std::clamp(area.top, 0, dest->Height);
    r.right = std::clamp(area.right, r.left, dest->Width);
    r.bottom = std::clamp(area.bottom, r.top, dest->Height);
    return r;
}

// The values of a job that come from the draw state and the source: keys,
// parameter, bright, palettes and table rows.
inline void SetBlitJobState(const SoftDrawState& state, const MemImg* source, BlitJob* job) {
    const SoftRenderTables& tables = GetSoftRenderTables();
    const int p = std::clamp(state.BlendParam, 0, 255);
    const bool palette = source->UsePalette != 0, wide = source->FormatIndex == kMemImgXrgb32;
    job->Key = palette ? (source->TransColor & 0xFF)
               : wide  ? source->TransColor
                       : (source->TransColor & 0xFFFF);
    job->Param = uint32_t(p);
    job->Bright = state.Bright & 0xFFFFFF;
    job->Palette = palette && wide ? MemImgPalette32(source) : nullptr;
    job->Palette16 = palette && !wide ? MemImgPalette16(source) : nullptr;
    job->Border = state.BlendGraphBorder;
    job->MulParam = tables.Mul[p];
    job->SignedMulParam = tables.SignedMul[p] + 255;
    job->Blend6 = tables.Blend6[p / 4];
    for (int c = 0; c < 3; ++c) job->MulBright[c] = tables.Mul[(job->Bright >> (8 * c)) & 0xFF];
}

// The loop of a key at a level, or NULL when the key has none or the level is
// not built for this machine.
BlitFn GetBlitFunction(int level, BlitCaseKey key);

}  // namespace vorn
