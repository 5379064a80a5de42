// The scaled blit's cases and geometry. A scaled draw uses the unscaled
// blit's case key and per-pixel rules; what differs is decided here:
//   - the key (ExtendKeyOf);
//   - the stepping: which source column and row each destination pixel
//     shows, walked with 16.16 error terms;
//   - transparency, decided once per source sample (and for a source with
//     alpha channel also in the multiply mode).
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/softrender/blit_case.h"

namespace vorn {

// The plain copy loops (no blend graph, bright white, a source without alpha
// channel, 32- or 16-bit) and the full-strength subtract advance over a
// source position whose error term reaches exactly 0 later than the others
// do (stepping "B"); every other loop steps "A".
constexpr bool ExtendStepsB(BlitCaseKey k) {
    if (k.Rule == kRuleSubWhole || k.Rule == kRuleSubSat) return true;
    return k.Rule == kRuleCopy && !k.Graph && !k.Bright && !IsAlphaSource(k.Source);
}

// The scaled key of an unscaled one: no halving and no whole-pixel add (the
// full-strength subtract stays). Where the scaled rule is the one the
// unscaled blit keeps for a bright colour, the bright loop runs with white
// rows (a factor of 255 keeps each channel): the copy of an alpha source
// without transparency blends by alpha, and a 565 blend goes through
// SignedMulTable rather than Blend6Table.
constexpr BlitCaseKey ExtendKeyOf(BlitCaseKey k) {
    if (k.Rule == kRuleHalve) k.Rule = kRuleBlend;
    if (k.Rule == kRuleAddWhole || k.Rule == kRuleAddSat) k.Rule = kRuleAdd;
    if (!k.Graph && !k.Bright) {
        const bool alpha = IsAlphaSource(k.Source);
        if (alpha && k.Rule == kRuleCopy && !k.Trans) k.Bright = true;
        if (!alpha && Is16BitSource(k.Source) && k.Rule == kRuleBlend) k.Bright = true;
    }
    return k;
}

// True for the keys some scaled draw selects.
constexpr bool IsExtendCaseValid(BlitCaseKey k) {
    return IsBlitCaseValid(k) && ExtendKeyOf(k) == k;
}

// Everything a scaled loop reads, fixed before the first pixel. Pixel holds
// what the per-pixel rules read, with Source and Graph at the first sample,
// SourcePitch and GraphPitch the signed step from one source row to the next
// (negative when mirrored vertically), Width and Height the clipped
// destination size.
struct ExtendJob {
    BlitJob Pixel;
    ptrdiff_t SourceStep;  // bytes from one source column to the next (signed)
    ptrdiff_t GraphStep;   // +1 or -1
    int64_t XStep, YStep;  // destination pixels per source pixel, 16.16, > 0
    int64_t ColumnError, RowError;  // at the first visible column and row, 1..step
};

using ExtendFn = void (*)(const ExtendJob& job);

// The key of a scaled call, or false when the state draws nothing.
bool SelectExtendCase(const SoftDrawState& state, const MemImg* source, int trans, bool graph,
                      BlitCaseKey* key);

// The scaled loop of a key at a level, or NULL when the key has none or the
// level is not built for this machine.
ExtendFn GetExtendFunction(int level, BlitCaseKey key);

namespace blit {
const ExtendFn* PlainExtendTable();
const ExtendFn* Sse2ExtendTable();  // NULL when not built
const ExtendFn* Avx2ExtendTable();  // NULL when not built
}  // namespace blit

}  // namespace vorn
