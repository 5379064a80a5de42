/*
 * Works out, one pixel at a time, what an unscaled blit should leave in the destination. RefCaseOf
 * condenses the draw state and the source into one RefPixelCase per draw. ReferenceDrawMemImg then
 * walks the source, clips, loads the source word, palette index, coverage and old destination, and
 * asks ReferencePixel (32-bit) or ReferencePixel16 (16-bit) for the new value; an empty answer
 * leaves the pixel as it was. The full-strength 565 add and subtract break this pattern: a left
 * pixel waits for its right neighbour and both are written together.
 */
#include "tests/media/softrender/reference_blit.h"

#include <algorithm>
#include <cstring>

#include "media/softrender/word_ops.h"

namespace vorn::test {
namespace {

uint32_t Channel(uint32_t word, int c) {
    return (word >> (8 * c)) & 0xFF;
}

uint32_t Product255(uint32_t x, uint32_t y) {
    return x * y / 255;
}

// A colour-bytes rule: channel c from fn(c), the fourth byte from d.
template <class Fn>
uint32_t ColourBytes(uint32_t d, Fn fn) {
    // Starting from d keeps the destination's fourth byte; the branches that return s outright
    // replace that byte with the source's.
    uint32_t out = d & 0xFF000000u;
    for (int c = 0; c < 3; ++c) out |= (fn(c) & 0xFF) << (8 * c);
    return out;
}

}  // namespace

// The work is done in 64 bits because a channel difference times three byte weights can reach
// 255^4, beyond a signed 32-bit value. A weight of 255 with n = 8 falls short of x: d = 0, x = 255
// gives 65025 / 256 = 254, so an exact copy needs a branch of its own in the callers.
uint32_t LerpN(uint32_t d, uint32_t x, uint64_t f, int n) {
    int64_t v = int64_t(d) * (int64_t(1) << n) + (int64_t(x) - int64_t(d)) * int64_t(f);
    int64_t q = v / (int64_t(1) << n);
    // Division truncates toward zero, so a negative inexact quotient is lowered by one: v = -300
    // with n = 8 gives -1, then -2.
    if (v < 0 && q * (int64_t(1) << n) != v) --q;
    return uint32_t(q);
}

std::optional<uint32_t> ReferencePixel(const RefPixelCase& k, uint32_t s, uint32_t index,
                                       uint32_t d, uint32_t g) {
    const bool alpha = k.alpha && !k.palette;
    const uint32_t a = s >> 24;
    // Transparency.
    if (k.trans) {
        // A palette source is keyed by index, so another entry holding the same colour is still
        // drawn.
        if (k.palette && index == k.key) return std::nullopt;
        if (!k.palette && !alpha && s == k.key) return std::nullopt;
        // Alpha 0 goes on into mode 4, where the zero factor turns the colour channels black
        // instead of leaving them.
        if (alpha && a == 0 && k.mode != 4) return std::nullopt;
    }
    const bool white = (k.bright & 0xFFFFFF) == 0xFFFFFF;
    auto s1 = [&](int c) {
        return white ? Channel(s, c) : Product255(Channel(k.bright, c), Channel(s, c));
    };
    auto dc = [&](int c) { return Channel(d, c); };
    const bool transSet = k.trans;
    int mode = k.mode;
    const uint32_t p = uint32_t(k.param);
    if (mode < 0 || mode > 4) return std::nullopt;
    if (mode >= 1 && mode <= 3 && p == 0) return std::nullopt;
    // Full strength becomes the plain copy, and p plays no further part.
    if (mode == 1 && p == 255) mode = 0;

    if (mode == 0) {
        if (!k.graph) {
            if (!alpha) {
                if (white) return s;
                return ColourBytes(d, s1);
            }
            if (transSet) {
                if (a == 255) {
                    if (white) return s;
                    return ColourBytes(d, s1);
                }
                return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), a, 8); });
            }
            // Without trans a white draw ignores the alpha byte and copies the word; once
            // brightness is applied, alpha weights the result.
            if (white) return s;
            return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), a, 8); });
        }
        if (!alpha) return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), g, 8); });
        if (transSet && a == 255)
            return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), g, 8); });
        // Each byte weight adds 8 to the shift: a = 128 and g = 128 give 16384 / 65536, a quarter
        // of the way from d to the source.
        return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), a * g, 16); });
    }

    if (mode == 1) {
        if (!k.graph) {
            if (!alpha) {
                if (white && p == 128) return Halve32(s, d);
                return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), p, 8); });
            }
            if (transSet && a == 255)
                return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), p, 8); });
            return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), a * p, 16); });
        }
        if (!alpha) return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), g * p, 16); });
        if (transSet && a == 255)
            return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), g * p, 16); });
        return ColourBytes(d, [&](int c) { return LerpN(dc(c), s1(c), uint64_t(a) * g * p, 24); });
    }

    if (mode == 2 || mode == 3) {
        // In this function the mmx flag matters only for the unweighted full-strength case; the
        // other adds and subtracts build an addend first.
        if (!k.graph && !alpha && white && p == 255) {
            if (mode == 2) return k.mmx ? SaturatingAdd32(d, s) : PackedAdd32(d, s);
            return k.mmx ? SaturatingSub32(d, s) : PackedSub32(d, s);
        }
        uint32_t addend = 0;
        for (int c = 0; c < 3; ++c) {
            const uint64_t x = s1(c);
            uint64_t v;
            if (!k.graph) {
                // p alone divides by 255, so p = 255 keeps x whole. With more weights the product
                // is shifted by 8 bits for each one: x = 200, a = 128, p = 128 gives 3276800 >> 16
                // = 50.
                if (!alpha || (transSet && a == 255))
                    v = Product255(p, uint32_t(x));
                else
                    v = (x * a * p) >> 16;
            } else {
                if (!alpha || (transSet && a == 255))
                    v = (x * g * p) >> 16;
                else
                    v = (x * a * g * p) >> 24;
            }
            addend |= uint32_t(v) << (8 * c);
        }
        return mode == 2 ? PackedAddLowBits32(d, addend) : PackedSub32(d, addend);
    }

    // mode 4
    return ColourBytes(d, [&](int c) -> uint32_t {
        // Shifting by 8 rather than dividing by 255 darkens slightly even under a white source:
        // 255 * 200 >> 8 = 199.
        const uint64_t x = s1(c), y = dc(c);
        if (!k.graph) {
            if (!alpha || (transSet && a == 255)) return uint32_t((x * y) >> 8);
            return uint32_t((x * y * a) >> 16);
        }
        if (!alpha || (transSet && a == 255)) return uint32_t((x * y * g) >> 16);
        return uint32_t((x * y * a * g) >> 24);
    });
}

RefPixelCase RefCaseOf(const SoftDrawState& state, const MemImg* source, int trans,
                       const MemImg* blendGraph) {
    RefPixelCase k;
    // The unsigned cast puts negative modes above 4 as well, so one test catches both ends; the
    // pixel functions draw nothing for -1.
    k.mode = int(uint32_t(state.BlendMode) > 4 ? -1 : state.BlendMode);
    k.param = state.BlendParam < 0 ? 0 : state.BlendParam > 255 ? 255 : state.BlendParam;
    k.bright = state.Bright;
    k.mmx = state.MmxFlag != 0;
    k.trans = trans != 0;
    k.palette = source->UsePalette != 0;
    k.alpha = source->UseAlpha != 0;
    k.graph = blendGraph != nullptr;
    const bool wide = source->FormatIndex == kMemImgXrgb32;
    // The key is cut to the width it is compared at: a TransColor of 0x12345 becomes index 0x45
    // for a palette source and 0x2345 for a 565 one.
    k.key = k.palette ? (source->TransColor & 0xFF)
            : wide    ? source->TransColor
                      : (source->TransColor & 0xFFFF);
    return k;
}

void ReferenceDrawMemImg(const SoftDrawState& state, MemImg* dest, const MemImg* source, int x,
                         int y, int trans, const MemImg* blendGraph) {
    const RefPixelCase k = RefCaseOf(state, source, trans, blendGraph);
    const bool wide = source->FormatIndex == kMemImgXrgb32;
    // A 565 source with alpha spends four bytes per pixel: colour in the low half, alpha in the
    // third byte.
    const int sourceBytes = k.palette ? 1 : (wide || k.alpha) ? 4 : 2;
    const int destBytes = wide ? 4 : 2;
    // The 565 pair add and subtract: pairs counted from the clipped left edge.
    const bool pairs = !wide && (k.mode == 2 || k.mode == 3) && k.param == 255 && !k.graph &&
                       !k.alpha && (k.bright & 0xFFFFFF) == 0xFFFFFF;
    // Pair parity starts at the first visible column, not at x: x = -3 with a draw area from 0
    // pairs columns 0 and 1, then 2 and 3.
    const int64_t clipLeft = std::max<int64_t>({x, state.DrawArea.left, 0});
    for (int v = 0; v < source->Height; ++v) {
        std::optional<int> held;  // the left pixel of a pair waiting for its partner
        uint32_t heldSource = 0;
        for (int u = 0; u < source->Width; ++u) {
            const int64_t dx = int64_t(x) + u, dy = int64_t(y) + v;
            if (dx < state.DrawArea.left || dx >= state.DrawArea.right ||
                dy < state.DrawArea.top || dy >= state.DrawArea.bottom)
                continue;
            if (dx < 0 || dy < 0 || dx >= dest->Width || dy >= dest->Height) continue;
            const uint8_t* sp = source->Pixels + ptrdiff_t(v) * source->Pitch + u * sourceBytes;
            uint32_t s = 0, index = 0;
            if (k.palette) {
                index = *sp;
                s = wide ? MemImgPalette32(source)[index] : MemImgPalette16(source)[index];
            } else {
                std::memcpy(&s, sp, size_t(std::min(sourceBytes, 4)));
            }
            // The graph is read at the source position, so it must cover the drawn part of the
            // source. Its byte is an index into BlendGraphBorder, not the coverage itself.
            const uint32_t g =
                blendGraph
                    ? state.BlendGraphBorder[blendGraph->Pixels[ptrdiff_t(v) * blendGraph->Pitch + u]]
                    : 0;
            uint8_t* dp = dest->Pixels + dy * dest->Pitch + dx * destBytes;
            uint32_t d = 0;
            std::memcpy(&d, dp, size_t(destBytes));
            if (wide) {
                if (auto out = ReferencePixel(k, s, index, d, g)) std::memcpy(dp, &*out, 4);
                continue;
            }
            const uint32_t colour = s & 0xFFFF, a = (s >> 16) & 0xFF;
            const bool skipped = k.trans && (k.palette ? index == k.key : colour == k.key);
            // A left pixel is held only if its partner will be visited in this row. A keyed one,
            // or one at the clipped right edge, falls through to ReferencePixel16.
            if (pairs && (dx - clipLeft) % 2 == 0) {
                held.reset();
                if (dx + 1 < std::min<int64_t>(state.DrawArea.right, dest->Width) &&
                    u + 1 < source->Width && !skipped) {
                    held = u;
                    heldSource = colour;
                    continue;  // drawn with its partner, or alone after it
                }
            } else if (pairs && held) {
                uint8_t* left = dp - 2;
                uint32_t ld = 0;
                std::memcpy(&ld, left, 2);
                if (skipped) {
                    const uint32_t out = k.mode == 2 ? RefAdd565(ld, heldSource, false)
                                                     : RefSub565(ld, heldSource);
                    std::memcpy(left, &out, 2);
                } else {
                    // The held pixel has not been written yet, so ld is still its old value. With
                    // the left pixel in the low half, one four-byte copy stores both.
                    const uint32_t wd = ld | d << 16, wa = heldSource | colour << 16;
                    const uint32_t out =
                        k.mode == 2 ? RefPairAdd565(wd, wa) : RefPairSub565(wd, wa);
                    std::memcpy(left, &out, 4);
                }
                held.reset();
                continue;
            }
            // A right pixel whose left neighbour was keyed out also arrives here and is drawn
            // alone.
            if (auto out = ReferencePixel16(k, colour, a, index, d, g)) std::memcpy(dp, &*out, 2);
        }
    }
}

}  // namespace vorn::test
