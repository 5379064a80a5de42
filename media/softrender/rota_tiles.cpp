// Rotated drawing of sources whose texel positions the 32-bit fixed point
// cannot hold (8192 pixels a side or more, far from the origin, or shown so
// small that a few pixels span 8192 texels and more): each row walks its
// positions in 64 bits and is cut where it passes from one tile of 4096 x
// 4096 texels into the next; each run is drawn by the span loop of the call,
// its positions counted from its tile's corner. A pixel shows the texel its
// exact position names, so tiles meet without seam or overlap.
#include <algorithm>
#include <cstdint>

#include "media/softrender/transform_case.h"

namespace vorn {
namespace {

constexpr int kTileTexelShift = 12;
constexpr int kTileShift = kTileTexelShift + kFixShift;  // a tile's side in fixed point
constexpr int64_t kTile = int64_t(1) << kTileShift;

// The tile of the job's source that holds the fixed-point position (u, v),
// both inside the source: its corner, and the job's source, blend graph and
// limits set to it.
struct Tile {
    int64_t u, v;
};

Tile EnterTile(const TransformJob& whole, int64_t u, int64_t v, TransformJob* job) {
    const Tile t{u >> kTileShift << kTileShift, v >> kTileShift << kTileShift};
    const int64_t col = t.u >> kFixShift, row = t.v >> kFixShift;
    job->SourcePixels = whole.SourcePixels + row * whole.SourcePitch + col * whole.SourceBytes;
    if (whole.GraphPixels) job->GraphPixels = whole.GraphPixels + row * whole.GraphPitch + col;
    const int64_t side = int64_t(1) << kTileTexelShift;
    job->ULimit = uint32_t(std::min<int64_t>(side, whole.Width - col)) << kFixShift;
    job->VLimit = uint32_t(std::min<int64_t>(side, whole.Height - row)) << kFixShift;
    return t;
}

}  // namespace

void DrawRotaTiles(const RotaGeometry& g, const TransformJob& whole, TransformSpanFn fn) {
    const int64_t count = int64_t(g.box.right) - g.box.left;
    if (count <= 0) return;
    const int64_t uEnd = int64_t(whole.Width) << kFixShift;
    const int64_t vEnd = int64_t(whole.Height) << kFixShift;
    TransformJob job = whole;
    for (int32_t j = 0; j < g.box.bottom - g.box.top; ++j) {
        const int64_t u = g.u0 + j * g.durow, v = g.v0 + j * g.dvrow;
        // The pixels of the row inside the source.
        int64_t lo, hi, vLo, vHi;
        StepRange(-u, uEnd - u, g.dudx, count, &lo, &hi);
        StepRange(-v, vEnd - v, g.dvdx, count, &vLo, &vHi);
        lo = std::max(lo, vLo);
        hi = std::min(hi, vHi);
        while (lo < hi) {
            const int64_t pu = u + lo * g.dudx, pv = v + lo * g.dvdx;
            const Tile t = EnterTile(whole, pu, pv, &job);
            // The run of pixels from lo on that stays in this tile.
            int64_t from, uTo, vTo;
            StepRange(t.u - u, t.u + kTile - u, g.dudx, hi, &from, &uTo);
            StepRange(t.v - v, t.v + kTile - v, g.dvdx, hi, &from, &vTo);
            const int64_t to = std::min(uTo, vTo);
            TexelSpan span;
            span.y = g.box.top + j;
            span.x0 = int32_t(g.box.left + lo);
            span.count = int32_t(to - lo);
            span.u = uint32_t(pu - t.u);
            span.v = uint32_t(pv - t.v);
            // A step that leaves 32 bits leaves the tile too: such a run is
            // one pixel, and its step is never taken.
            span.du = int32_t(std::clamp<int64_t>(g.dudx, INT32_MIN, INT32_MAX));
            span.dv = int32_t(std::clamp<int64_t>(g.dvdx, INT32_MIN, INT32_MAX));
            fn(job, span);
            lo = to;
        }
    }
}

}  // namespace vorn
