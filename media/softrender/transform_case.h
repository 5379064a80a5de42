// The case key of the transformed drawing (triangles and rotated drawing):
// the unscaled blit's key without its fast rules (no halving, no whole-pixel
// add or subtract, no pairs; the MMX flag is not read), and a flag for the
// rotated drawing, whose 16-bit add and subtract scale by one product where
// the triangle applies the parameter's table row last. Each key has one span
// loop. Private to the renderer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "media/image/mem_img.h"
#include "media/softrender/blit_case.h"
#include "media/softrender/soft_render.h"
#include "media/softrender/transform.h"

namespace vorn {

struct TransformCaseKey {
    uint8_t Source = kSourceColor32;  // a BlitSource
    uint8_t Rule = kRuleCopy;         // kRuleCopy .. kRuleMul
    // Bright: the bright rows are applied. Also set with bright white where the
    // transformed rules blend by the exact weight the blit shortcuts (the
    // white rows are the identity): the alpha of a copy with transparency off,
    // and the 16-bit alpha blend without alpha channel.
    bool Graph = false, Bright = false, Trans = false, Rota = false;
    bool operator==(const TransformCaseKey&) const = default;
};

constexpr int kTransformSources = 6, kTransformRules = 5;
constexpr int kTransformCaseCount = kTransformSources * kTransformRules * 16;

constexpr int TransformCaseIndex(TransformCaseKey k) {
    return (((k.Source * kTransformRules + k.Rule) * 2 + k.Graph) * 2 + k.Bright) * 4 +
           k.Trans * 2 + k.Rota;
}

constexpr TransformCaseKey TransformCaseFromIndex(int i) {
    TransformCaseKey k;
    k.Rota = i & 1;
    k.Trans = (i >> 1) & 1;
    k.Bright = (i >> 2) & 1;
    k.Graph = (i >> 3) & 1;
    k.Rule = uint8_t((i >> 4) % kTransformRules);
    k.Source = uint8_t((i >> 4) / kTransformRules);
    return k;
}

// What the span loops read, fixed before the first row.
struct TransformJob {
    BlitJob Pixel;  // the per-pixel inputs; its rectangle fields are unused
    uint8_t* DestPixels;
    const uint8_t* SourcePixels;
    const uint8_t* GraphPixels;  // NULL without blend graph
    ptrdiff_t DestPitch, SourcePitch, GraphPitch;
    // The source's width and height in fixed point (of a wide rotated
    // drawing, those of the tile drawn).
    uint32_t ULimit, VLimit;
    int Width, Height, SourceBytes;  // of the whole source
};

using TransformSpanFn = void (*)(const TransformJob& job, const TexelSpan& span);

// A walk's sink that draws each span with the loop of the call.
struct SpanRun {
    const TransformJob* job;
    TransformSpanFn fn;
    static void Sink(void* context, const TexelSpan& span) {
        const auto* run = static_cast<const SpanRun*>(context);
        run->fn(*run->job, span);
    }
};

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The pixels [lo, hi) of a span of count pixels whose offset i * d from
// the first lies in [from, to); monotonic, so they are one run.
inline void StepRange(int64_t from, int64_t to, int64_t d, int64_t count, int64_t* lo,
                      int64_t* hi) {
    int64_t l = 0, h = count;
    if (d == 0) {
        if (from > 0 || to <= 0) h = 0;
    } else if (d > 0) {
        l = -FloorDiv(-from, d);
        h = -FloorDiv(-to, d);
    } else {
        l = FloorDiv(-to, -d) + 1;
        h = FloorDiv(-from, -d) + 1;
    }
    *lo = std::max<int64_t>(l, 0);
    *hi = std::max(*lo, std::min(h, count));
}

// The key of a call, or false when the state draws nothing.
bool SelectTransformCase(const SoftDrawState& state, const MemImg* source, int trans, bool graph,
                         bool rota, TransformCaseKey* key);
TransformSpanFn GetTransformSpanFunction(TransformCaseKey key);

// Draws the box of a wide rotated drawing with the span loop of the call.
void DrawRotaTiles(const RotaGeometry& g, const TransformJob& job, TransformSpanFn fn);

// Checks the images and fills job for state; kDrawDone with *drawn false when
// the state draws nothing. The blend graph must cover the source.
int PrepareTransformJob(const SoftDrawState& state, MemImg* dest, const MemImg* source, int trans,
                        const MemImg* blendGraph, bool rota, TransformJob* job, TransformSpanFn* fn,
                        bool* drawn);

}  // namespace vorn
