// The span loops of the transformed drawing: per pixel the texel bounds
// test, then the blit's pixel rule of the key, except the rotated drawing's
// 16-bit add and subtract with a blend graph or alpha value, which scale the
// channel by one product of all factors.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "media/softrender/blit_case.h"
#include "media/softrender/transform_case.h"
#include "media/softrender/word_ops.h"

namespace vorn {
namespace {
#include "media/softrender/blit_pixel.inl"

// Rotated drawing, 16-bit add and subtract: t = s' * P >> 8k over the
// factors P (parameter, blend graph, alpha); with bright not white, alpha and
// no blend graph, MulTable[p][bright(s * a >> 8)].
template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
VORN_PIXEL_INLINE void RotaAddSub16(const BlitJob& j, uint8_t* dp, const uint8_t* sp,
                                    const uint8_t* gp) {
    constexpr bool kAlpha = IsAlphaSource(Src);
    uint32_t s, a = 0;
    if constexpr (kAlpha) {
        const uint32_t w = LoadPixel(sp);
        s = w & 0xFFFF;
        a = (w >> 16) & 0xFF;
        if (Trans && a == 0) return;
    } else if (!Source565<Src, Trans>(j, sp, &s)) {
        return;
    }
    const uint32_t d = Load16(dp);
    const bool useAlpha = kAlpha && !(Trans && a == 255);
    uint64_t factor = j.Param;
    int shift = 8;
    if (useAlpha) factor *= a, shift += 8;
    if (Graph) factor *= j.Border[*gp], shift += 8;
    uint32_t addend = 0;
    for (int c = 0; c < 3; ++c) {
        const uint32_t sc = Channel565(s, c);
        const uint32_t s1 = Bright ? uint32_t(j.MulBright[c][sc]) : sc;
        uint32_t t;
        if (shift == 8)
            t = uint32_t(j.MulParam[s1]);
        else if (Bright && useAlpha && !Graph)
            t = uint32_t(j.MulParam[j.MulBright[c][(sc * a) >> 8]]);
        else
            t = uint32_t((s1 * factor) >> shift);
        addend |= t << kShift565[c];
    }
    Store16(dp, Rule == kRuleAdd ? Add565(d, addend) : Sub565(d, addend));
}

// The pixels [lo, hi) of a span whose position on one axis, a0 + i * d taken
// modulo 2^32, lies below limit. False when the row travels far enough to
// come round the 32-bit circle again; then the pixels are tested one by one.
bool AxisRange(uint32_t a0, int32_t d, uint32_t limit, int32_t count, int64_t* lo, int64_t* hi) {
    const int64_t travel = int64_t(count - 1) * d;
    if ((travel < 0 ? -travel : travel) >= (int64_t(1) << 32) - int64_t(limit)) return false;
    *lo = *hi = 0;
    // Monotonic and shorter than the circle less the window: it meets at
    // most one copy of the window, the one it starts in or the next one.
    for (const int64_t k : {int64_t(0), int64_t(d > 0 ? 1 : -1)}) {
        const int64_t wlo = k * (int64_t(1) << 32) - int64_t(a0);
        StepRange(wlo, wlo + int64_t(limit), d, count, lo, hi);
        if (*lo < *hi) return true;
    }
    return true;
}

template <int Src, int Rule, bool Graph, bool Bright, bool Trans, bool Rota>
struct SpanKernel {
    using C = BlitCase<Src, Rule, Graph, Bright, Trans>;
    static constexpr bool kOwnRule =
        Rota && C::k16 && (Rule == kRuleAdd || Rule == kRuleSub) && (Graph || C::kAlpha);

    VORN_PIXEL_INLINE static void Pixel(const TransformJob& t, uint8_t* dp, uint32_t u,
                                        uint32_t v) {
        const uint32_t col = u >> kFixShift, row = v >> kFixShift;
        const uint8_t* sp =
            t.SourcePixels + ptrdiff_t(row) * t.SourcePitch + ptrdiff_t(col) * C::kSourceBytes;
        const uint8_t* gp =
            Graph ? t.GraphPixels + ptrdiff_t(row) * t.GraphPitch + ptrdiff_t(col) : nullptr;
        if constexpr (kOwnRule)
            RotaAddSub16<Src, Rule, Graph, Bright, Trans>(t.Pixel, dp, sp, gp);
        else if constexpr (C::k16)
            BlitPixel16<Src, Rule, Graph, Bright, Trans>(t.Pixel, dp, sp, gp);
        else
            BlitPixel<Src, Rule, Graph, Bright, Trans>(t.Pixel, dp, sp, gp);
    }

    static void Run(const TransformJob& t, const TexelSpan& span) {
        uint8_t* dp =
            t.DestPixels + ptrdiff_t(span.y) * t.DestPitch + ptrdiff_t(span.x0) * C::kDestBytes;
        uint32_t u = span.u, v = span.v;
        const uint32_t du = uint32_t(span.du), dv = uint32_t(span.dv);
        int64_t uLo, uHi, vLo, vHi;
        if (AxisRange(u, span.du, t.ULimit, span.count, &uLo, &uHi) &&
            AxisRange(v, span.dv, t.VLimit, span.count, &vLo, &vHi)) {
            // Only the pixels whose texels lie inside: no test per pixel.
            const int32_t lo = int32_t(std::max(uLo, vLo)), hi = int32_t(std::min(uHi, vHi));
            u += uint32_t(lo) * du;
            v += uint32_t(lo) * dv;
            dp += ptrdiff_t(lo) * C::kDestBytes;
            for (int32_t i = lo; i < hi; ++i, dp += C::kDestBytes, u += du, v += dv)
                Pixel(t, dp, u, v);
            return;
        }
        for (int32_t i = 0; i < span.count; ++i, dp += C::kDestBytes, u += du, v += dv)
            if (u < t.ULimit && v < t.VLimit) Pixel(t, dp, u, v);
    }
};

struct SpanTable {
    TransformSpanFn fn[kTransformCaseCount];
};

template <size_t... I>
constexpr SpanTable MakeSpanTable(std::index_sequence<I...>) {
    return SpanTable{
        {&SpanKernel<TransformCaseFromIndex(int(I)).Source, TransformCaseFromIndex(int(I)).Rule,
                     TransformCaseFromIndex(int(I)).Graph, TransformCaseFromIndex(int(I)).Bright,
                     TransformCaseFromIndex(int(I)).Trans,
                     TransformCaseFromIndex(int(I)).Rota>::Run...}};
}

constexpr SpanTable kSpanTable = MakeSpanTable(std::make_index_sequence<kTransformCaseCount>());

}  // namespace

TransformSpanFn GetTransformSpanFunction(TransformCaseKey key) {
    if (key.Source >= kTransformSources || key.Rule >= kTransformRules) return nullptr;
    return kSpanTable.fn[TransformCaseIndex(key)];
}

}  // namespace vorn
