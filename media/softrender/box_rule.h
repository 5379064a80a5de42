// The colour rules of the boxes and lines: one template per pixel format and
// blend mode, chosen once per call. Private to the renderer.
#pragma once

#include <cstdint>
#include <cstring>

#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "media/softrender/word_ops.h"

namespace vorn::box {

// Channel layout of the two formats; channels 0, 1, 2 are blue, green, red,
// as the bright colour orders them.
struct Format32 {
    static constexpr int kBytes = 4;
    static constexpr int kShift[3] = {0, 8, 16};
    static constexpr int kWidth[3] = {8, 8, 8};
};
struct Format565 {
    static constexpr int kBytes = 2;
    static constexpr int kShift[3] = {0, 5, 11};
    static constexpr int kWidth[3] = {5, 6, 5};
};

template <class F>
[[gnu::always_inline]] inline uint32_t Channel(uint32_t v, int c) {
    return (v >> F::kShift[c]) & ((1u << F::kWidth[c]) - 1);
}

template <class F>
[[gnu::always_inline]] inline uint32_t Load(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, F::kBytes);
    return v;
}

template <class F>
[[gnu::always_inline]] inline void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, F::kBytes);
}

// The prepared colour and what each mode reads, fixed once per call.
struct Colour {
    uint32_t c;       // brightened colour
    uint32_t addend;  // MulTable[p] of each channel, modes 2 and 3
    uint32_t p;
    const int32_t* signedMul;  // centre of the SignedMul row of p
};

enum Rule { kCopy, kBlend, kAdd, kSub, kMul };

// The rule of a mode and parameter, or false when nothing is drawn.
inline bool SelectRule(const SoftDrawState& state, Rule* rule) {
    const int p = state.BlendParam < 0 ? 0 : state.BlendParam > 255 ? 255 : state.BlendParam;
    switch (uint32_t(state.BlendMode)) {
        case kBlendNone:
            *rule = kCopy;
            return true;
        case kBlendAlpha:
            *rule = p == 255 ? kCopy : kBlend;
            return p != 0;
        case kBlendAdd:
            *rule = kAdd;
            return p != 0;
        case kBlendSub:
            *rule = kSub;
            return p != 0;
        case kBlendMul:
            *rule = kMul;
            return true;
        default:
            return false;
    }
}

// The bright factor divides by 256, once per call.
template <class F>
Colour Prepare(const SoftDrawState& state, uint32_t colour) {
    const SoftRenderTables& t = GetSoftRenderTables();
    Colour k{};
    k.p = uint32_t(state.BlendParam < 0 ? 0 : state.BlendParam > 255 ? 255 : state.BlendParam);
    k.signedMul = t.SignedMul[k.p] + 255;
    k.c = F::kBytes == 2 ? colour & 0xFFFF : colour;
    if ((state.Bright & 0xFFFFFF) != 0xFFFFFF) {
        uint32_t c = F::kBytes == 4 ? k.c & 0xFF000000u : 0;
        for (int i = 0; i < 3; ++i)
            c |= ((Channel<F>(k.c, i) * ((state.Bright >> (8 * i)) & 0xFF)) >> 8) << F::kShift[i];
        k.c = c;
    }
    for (int i = 0; i < 3; ++i)
        k.addend |= uint32_t(t.Mul[k.p][Channel<F>(k.c, i)]) << F::kShift[i];
    return k;
}

template <class F, Rule R>
[[gnu::always_inline]] inline uint32_t Apply(const Colour& k, uint32_t d) {
    constexpr bool kWide = F::kBytes == 4;
    if constexpr (R == kCopy) {
        return k.c;
    } else if constexpr (R == kAdd) {
        return kWide ? PackedAddLowBits32(d, k.addend) : Add565(d, k.addend);
    } else if constexpr (R == kSub) {
        return kWide ? PackedSub32(d, k.addend) : Sub565(d, k.addend);
    } else {
        uint32_t out = kWide ? d & 0xFF000000u : 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t c = Channel<F>(k.c, i), dc = Channel<F>(d, i);
            uint32_t r;
            if constexpr (R == kMul)
                r = (dc * c) >> F::kWidth[i];
            else if constexpr (kWide)
                r = (dc * (256 - k.p) + c * k.p) >> 8;
            else
                r = uint32_t(int32_t(dc) + k.signedMul[int32_t(c) - int32_t(dc)]);
            out |= r << F::kShift[i];
        }
        return out;
    }
}

// Calls fn.template operator()<F, R>() for the destination's format and the
// state's rule; false when nothing is drawn.
template <class Fn>
bool Dispatch(const SoftDrawState& state, const MemImg* dest, Fn&& fn) {
    Rule rule;
    if (!SelectRule(state, &rule)) return false;
    auto byRule = [&]<class F>() {
        switch (rule) {
            case kCopy:
                fn.template operator()<F, kCopy>();
                break;
            case kBlend:
                fn.template operator()<F, kBlend>();
                break;
            case kAdd:
                fn.template operator()<F, kAdd>();
                break;
            case kSub:
                fn.template operator()<F, kSub>();
                break;
            case kMul:
                fn.template operator()<F, kMul>();
                break;
        }
    };
    if (dest->FormatIndex == kMemImgXrgb32)
        byRule.template operator()<Format32>();
    else
        byRule.template operator()<Format565>();
    return true;
}

// A valid 32-bit or 565 image without palette or alpha channel.
bool Drawable(const MemImg* dest);
// The draw area inside the destination.
Rect AreaIn(const SoftDrawState& state, const MemImg* dest);

}  // namespace vorn::box
