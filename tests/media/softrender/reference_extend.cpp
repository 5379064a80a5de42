/*
 * Works out what a stretched or mirrored blit should leave in the destination.
 * ReferenceDrawMemImgExtend orders the rectangle's edges and passes an unmirrored draw at source
 * size to ReferenceDrawMemImg. Otherwise it clips, has ReferenceSamples list the source column and
 * row for the visible positions, and runs each visible pixel through ReferenceExtendPixel. That
 * function settles the cases where scaling changes the result and leaves the rest to the unscaled
 * pixel functions.
 */
#include "tests/media/softrender/reference_extend.h"

#include <algorithm>
#include <cstring>

#include "media/softrender/word_ops.h"

namespace vorn::test {

std::vector<int> ReferenceSamples(int size, int sourceSize, int first, int count, bool stepB) {
    // Destination length per source pixel in 16.16 fixed point, truncated; both sizes must be
    // positive and the step must not come out as zero. Size 5 from source 3 gives 109226, and
    // positions 0 to 4 show 0, 0, 1, 1, 2.
    const int64_t step = (int64_t(size) << 16) / sourceSize;
    std::vector<int> out;
    for (int c = first; c < first + count; ++c) {
        const int64_t at = int64_t(c) << 16;
        int m = int(at / step);
        // Only a shrinking axis can get here, since otherwise neighbouring samples differ by at
        // most one. Size 4 from source 8 has step 32768 and shows 0, 1, 3, 5 instead of 0, 2, 4,
        // 6.
        if (stepB && c > first && at % step == 0 && out.back() < m - 1) m = m - 1;
        out.push_back(m);
    }
    return out;
}

bool ReferenceStepsB(const RefPixelCase& k) {
    const bool plain = k.palette || !k.alpha;
    const bool white = (k.bright & 0xFFFFFF) == 0xFFFFFF;
    if (k.graph || !white || !plain) return false;
    // Mode 1 at 255 counts as a copy; the full-strength add does not step B.
    return k.mode == 0 || ((k.mode == 1 || k.mode == 3) && k.param == 255);
}

std::optional<uint32_t> ReferenceExtendPixel(const RefPixelCase& k, bool wide, uint32_t s,
                                             uint32_t a, uint32_t index, uint32_t d, uint32_t g) {
    auto unscaled = [&](const RefPixelCase& c, uint32_t coverage) {
        return wide ? ReferencePixel(c, s, index, d, coverage)
                    : ReferencePixel16(c, s, a, index, d, coverage);
    };
    if (k.mode < 0 || k.mode > 4) return std::nullopt;
    if (k.mode >= 1 && k.mode <= 3 && k.param == 0) return std::nullopt;
    const bool alpha = k.alpha && !k.palette;
    const bool white = (k.bright & 0xFFFFFF) == 0xFFFFFF;
    const int mode = k.mode == 1 && k.param == 255 ? 0 : k.mode;
    // A wide word carries its own alpha, so the a passed in is replaced.
    if (wide) a = s >> 24;
    // Transparency decided per sample: alpha 0 is skipped in mode 4 too.
    if (alpha && k.trans && a == 0) return std::nullopt;
    if (!alpha && k.trans && (k.palette ? index == k.key : s == k.key)) return std::nullopt;
    if (k.graph || !white) return unscaled(k, g);

    // lerp_8(d, s, w) on the colour channels is the copy of a plain source
    // through a blend graph of coverage w.
    RefPixelCase weighted = k;
    // Transparency is settled above, so trans goes off and the weight alone decides.
    weighted.mode = 0;
    weighted.graph = true;
    weighted.alpha = false;
    weighted.trans = false;
    // The unscaled rule copies a white alpha source whole when trans is off. Scaled, alpha still
    // weights it: d = 0, s = 200, a = 128 gives 100.
    if (mode == 0 && alpha && !k.trans) return unscaled(weighted, a);
    if (mode == 1 && !alpha) {
        // This includes p = 128, which the unscaled draw hands to Halve32.
        if (wide) return unscaled(weighted, uint32_t(k.param));
        // d + SignedMulTable[p][s - d] per 565 channel, any p.
        uint32_t out = 0;
        const int shifts[3] = {0, 5, 11}, widths[3] = {5, 6, 5};
        for (int c = 0; c < 3; ++c) {
            const int mask = (1 << widths[c]) - 1;
            const int sc = int(s >> shifts[c]) & mask, dc = int(d >> shifts[c]) & mask;
            // Truncation is toward d, so the result lies between d and s and cannot spill into the
            // next channel.
            out |= uint32_t(dc + k.param * (sc - dc) / 255) << shifts[c];
        }
        return out;
    }
    // The full-strength add is the general one.
    if (mode == 2 && k.param == 255 && !alpha)
        return wide ? PackedAddLowBits32(d, s & 0x00FFFFFF) : RefAdd565(d, s, true);
    return unscaled(k, g);
}

void ReferenceDrawMemImgExtend(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                               const Rect& rect, int trans, const MemImg* blendGraph) {
    const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    if (left == right || top == bottom) return;
    const bool mirrorX = rect.left > rect.right, mirrorY = rect.top > rect.bottom;
    // Only this path forms the 565 pairs; the loop below treats each pixel alone.
    if (!mirrorX && !mirrorY && right - left == source->Width && bottom - top == source->Height) {
        ReferenceDrawMemImg(state, dest, source, left, top, trans, blendGraph);
        return;
    }
    const RefPixelCase k = RefCaseOf(state, source, trans, blendGraph);
    const bool wide = source->FormatIndex == kMemImgXrgb32;
    const int sourceBytes = k.palette ? 1 : (wide || k.alpha) ? 4 : 2;
    const int destBytes = wide ? 4 : 2;
    const int clipLeft = std::max({left, state.DrawArea.left, 0}),
              clipRight = std::min({right, state.DrawArea.right, dest->Width}),
              clipTop = std::max({top, state.DrawArea.top, 0}),
              clipBottom = std::min({bottom, state.DrawArea.bottom, dest->Height});
    if (clipRight <= clipLeft || clipBottom <= clipTop) return;
    const bool stepB = ReferenceStepsB(k);
    // Sampling must start at the first visible column, because stepping B depends on it: size 4
    // from source 8 begun at position 1 shows 2, 3, 5, not 1, 3, 5.
    const std::vector<int> columns = ReferenceSamples(right - left, source->Width, clipLeft - left,
                                                      clipRight - clipLeft, stepB);
    const std::vector<int> rows = ReferenceSamples(bottom - top, source->Height, clipTop - top,
                                                   clipBottom - clipTop, stepB);
    for (int y = clipTop; y < clipBottom; ++y) {
        // Mirroring comes after sampling, so the stepping itself still runs from the top: with
        // height 8, sample 2 shows row 5.
        const int v = mirrorY ? source->Height - 1 - rows[y - clipTop] : rows[y - clipTop];
        for (int x = clipLeft; x < clipRight; ++x) {
            const int u = mirrorX ? source->Width - 1 - columns[x - clipLeft] : columns[x - clipLeft];
            const uint8_t* sp = source->Pixels + ptrdiff_t(v) * source->Pitch + u * sourceBytes;
            uint32_t s = 0, index = 0;
            if (k.palette) {
                index = *sp;
                s = wide ? MemImgPalette32(source)[index] : MemImgPalette16(source)[index];
            } else {
                std::memcpy(&s, sp, size_t(sourceBytes));
            }
            uint32_t a = 0;
            // A 565 source with alpha packs it above the colour. Splitting them here lets s be
            // compared with the 16-bit key.
            if (!wide && !k.palette) {
                a = (s >> 16) & 0xFF;
                s &= 0xFFFF;
            }
            const uint32_t g =
                blendGraph
                    ? state.BlendGraphBorder[blendGraph->Pixels[ptrdiff_t(v) * blendGraph->Pitch + u]]
                    : 0;
            uint8_t* dp = dest->Pixels + ptrdiff_t(y) * dest->Pitch + x * destBytes;
            uint32_t d = 0;
            std::memcpy(&d, dp, size_t(destBytes));
            if (auto out = ReferenceExtendPixel(k, wide, s, a, index, d, g))
                std::memcpy(dp, &*out, size_t(destBytes));
        }
    }
}

}  // namespace vorn::test
