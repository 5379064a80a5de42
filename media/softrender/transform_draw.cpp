// Entry checks and case selection of the transformed drawing, the textured
// triangle and the four-point drawing.
#include <algorithm>
#include <cstdint>

#include "media/softrender/transform_case.h"

namespace vorn {
namespace {

// Sides the triangle's fixed point holds, of a source or blend graph.
bool Fits(const MemImg* m) {
    // NULL passes because the blend graph is optional. The limit keeps a side shifted by 18 bits
    // below 2^31.
    return !m || (m->Width < kTransformLimit && m->Height < kTransformLimit);
}

}  // namespace

// Reduces the draw state and the source's format to the key of one span loop. The rule is settled
// before the bright flag is adjusted, because the adjustment depends on the final rule.
bool SelectTransformCase(const SoftDrawState& state, const MemImg* source, int trans, bool graph,
                         bool rota, TransformCaseKey* key) {
    // A negative mode becomes a huge unsigned number, so the single upper bound below rejects it
    // as well.
    const uint32_t mode = uint32_t(state.BlendMode);
    const int p = std::clamp(state.BlendParam, 0, 255);
    TransformCaseKey k;
    const int base = source->FormatIndex == kMemImg565 ? int(kSource565) : int(kSourceColor32);
    // Relies on the order of BlitSource: each base is followed by its alpha and then its palette
    // variant. A palette wins when both flags are set.
    k.Source = uint8_t(base + (source->UsePalette ? 2 : source->UseAlpha ? 1 : 0));
    if (mode > kBlendMul) return false;
    // Copy and multiply ignore the parameter here, so 0 stops only alpha, add and subtract.
    if (mode >= kBlendAlpha && mode <= kBlendSub && p == 0) return false;
    // Full-strength alpha blending becomes a copy, so it also falls under the copy case of the
    // exact-weight step below.
    k.Rule = uint8_t(mode == kBlendAlpha && p == 255 ? uint32_t(kRuleCopy) : mode);
    k.Graph = graph;
    k.Bright = (state.Bright & 0xFFFFFF) != 0xFFFFFF;
    k.Trans = trans != 0;
    k.Rota = rota;
    // The exact weight where the blit copies or uses its 6-bit table.
    if (!k.Graph && !k.Bright) {
        if (k.Rule == kRuleCopy && IsAlphaSource(k.Source) && !k.Trans) k.Bright = true;
        if (k.Rule == kRuleBlend && Is16BitSource(k.Source) && !IsAlphaSource(k.Source))
            k.Bright = true;
    }
    *key = k;
    return true;
}

int PrepareTransformJob(const SoftDrawState& state, MemImg* dest, const MemImg* source, int trans,
                        const MemImg* blendGraph, bool rota, TransformJob* job, TransformSpanFn* fn,
                        bool* drawn) {
    *drawn = false;
    // The blit's checks, then the sizes the triangle's fixed point (rotated
    // drawing takes any) and the blend graph need.
    const int sourceBytes = CheckBlitImages(dest, source, blendGraph);
    if (!sourceBytes) return kDrawRefused;
    // The span loops read the blend graph at the same column and row as the source, so a smaller
    // one would be read past its end.
    if ((!rota && (!Fits(source) || !Fits(blendGraph))) ||
        (blendGraph && (blendGraph->Width < source->Width || blendGraph->Height < source->Height)))
        return kDrawRefused;

    TransformCaseKey key;
    if (!SelectTransformCase(state, source, trans, blendGraph != nullptr, rota, &key))
        return kDrawDone;

    // Start from a cleared record and let the state fill it first; the palette key set afterwards
    // must have the last word.
    job->Pixel = BlitJob{};
    SetBlitJobState(state, source, &job->Pixel);
    // An index is compared with the whole key: a key above 255 skips none.
    if (source->UsePalette) job->Pixel.Key = source->TransColor;
    job->DestPixels = dest->Pixels;
    job->SourcePixels = source->Pixels;
    job->GraphPixels = blendGraph ? blendGraph->Pixels : nullptr;
    job->DestPitch = dest->Pitch;
    job->SourcePitch = source->Pitch;
    job->GraphPitch = blendGraph ? blendGraph->Pitch : 0;
    // Wide rotated drawings set the limits of each tile.
    job->ULimit = uint32_t(source->Width) << kFixShift;
    job->VLimit = uint32_t(source->Height) << kFixShift;
    // The whole size is kept in pixels too, because the shifted limits lose their high bits from
    // 16384 pixels on: 16384 << 18 is 2^32. The tile walk works from these fields.
    job->Width = source->Width;
    job->Height = source->Height;
    job->SourceBytes = sourceBytes;
    *fn = GetTransformSpanFunction(key);
    *drawn = *fn != nullptr;
    return kDrawDone;
}

int DrawMemImgTriangle(MemImg* dest, const MemImg* source, const TriangleVertex vertices[3],
                       int trans, const MemImg* blendGraph, int colour) {
    return DrawMemImgTriangle(SoftRenderDrawState(), dest, source, vertices, trans, blendGraph,
                              colour);
}

// The span loop is chosen once per call; the walk then hands each clipped row to it through
// SpanRun.
int DrawMemImgTriangle(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                       const TriangleVertex vertices[3], int trans, const MemImg* blendGraph,
                       int /*colour*/) {
    if (!vertices) return kDrawRefused;
    TransformJob job;
    TransformSpanFn fn = nullptr;
    bool drawn = false;
    const int result =
        PrepareTransformJob(state, dest, source, trans, blendGraph, false, &job, &fn, &drawn);
    if (result != kDrawDone || !drawn) return result;
    // Holds pointers to locals of this call, so the walk must not keep the context after it
    // returns.
    SpanRun run{&job, fn};
    return WalkTriangle(DestDrawArea(state, dest), vertices, SpanRun::Sink, &run);
}

int DrawMemImgModi(MemImg* dest, const MemImg* source, const int points[8], int trans,
                   const MemImg* blendGraph) {
    return DrawMemImgModi(SoftRenderDrawState(), dest, source, points, trans, blendGraph);
}

int DrawMemImgModi(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                   const int points[8], int trans, const MemImg* blendGraph) {
    // The magic is tested before the source's size is read below. The full image checks are left
    // to the triangle calls.
    if (!dest || !source || !points || source->Magic != kMemImgMagic) return kDrawRefused;
    // Kept in 64 bits so that widening the box by 2 and 4 cannot overflow for points near the ends
    // of the int range.
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        minX = std::min<int64_t>(minX, points[2 * i]);
        maxX = std::max<int64_t>(maxX, points[2 * i]);
        minY = std::min<int64_t>(minY, points[2 * i + 1]);
        maxY = std::max<int64_t>(maxY, points[2 * i + 1]);
    }
    // Only a visibility test: the triangles clip themselves.
    const Rect& a = state.DrawArea;
    // With a draw area starting at x = 0, points reaching no further than x = -5 end at -1 after
    // widening and are dropped, while x = -3 gives 1 and goes on.
    if (std::min<int64_t>(maxX + 4, a.right) <= std::max<int64_t>(minX - 2, a.left) ||
        std::min<int64_t>(maxY + 4, a.bottom) <= std::max<int64_t>(minY - 2, a.top))
        return kDrawDone;
    const int w = source->Width, h = source->Height;
    // Ordered so that the first three corners and the last three each form a triangle, sharing the
    // edge from top-right to bottom-left. The far texel corners are w and h, not w - 1 and h - 1,
    // since they name texel edges.
    const TriangleVertex quad[4] = {{points[0], points[1], 0, 0},
                                    {points[2], points[3], w, 0},
                                    {points[4], points[5], 0, h},
                                    {points[6], points[7], w, h}};
    const int first = DrawMemImgTriangle(state, dest, source, quad, trans, blendGraph, 0);
    const int second = DrawMemImgTriangle(state, dest, source, quad + 1, trans, blendGraph, 0);
    return first == kDrawRefused || second == kDrawRefused ? kDrawRefused : kDrawDone;
}

}  // namespace vorn
