// Rotated and scaled drawing: every pixel of a generous box around the
// turned rectangle is mapped back into the source in 18-bit fixed point. The
// trigonometry and the start values are single precision, rounded where the
// pictures expect (this file is built without floating-point contraction).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "media/softrender/transform_case.h"

namespace vorn {
namespace {

// Truncation of a float below 2^61 in magnitude; false for others: wide
// positions then add steps of a row of up to 2^31 pixels without leaving
// int64.
constexpr float kWideRange = 2305843009213693952.0f;  // 2^61
bool Truncate(float f, int64_t* out) {
    if (!(f > -kWideRange && f < kWideRange)) return false;
    *out = int64_t(f);
    return true;
}

int32_t Fix(float f) {
    return int32_t(f * 262144.0f);  // |f| <= 1: always fits
}

bool Fits32(int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

int ClampToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

bool RotaSetup(const Rect& area, int width, int height, int cx, int cy, float angle, float scale,
               RotaGeometry* out) {
    *out = RotaGeometry{};
    if (!std::isfinite(angle) || !std::isfinite(scale) || std::fabs(scale) < kLeastRotaScale) return false;
    if (width <= 0 || height <= 0) return false;
    const float inv = 1.0f / scale;
    if (!std::isfinite(inv)) return false;
    bool narrow = width < kTransformLimit && height < kTransformLimit && cx > -kTransformLimit &&
                  cx < kTransformLimit && cy > -kTransformLimit && cy < kTransformLimit;
    const int32_t sN = Fix(std::sin(-angle)), cN = Fix(std::cos(-angle));
    const int32_t s = Fix(std::sin(angle)), c = Fix(std::cos(angle));
    const float hw = float(width) * scale * 0.5f, hh = float(height) * scale * 0.5f;
    const float dxs[4] = {-hw, -hw, hw, hw}, dys[4] = {-hh, hh, hh, -hh};
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        const float cdx = float(c) * dxs[i], sdy = float(s) * dys[i];
        const float sdx = float(s) * dxs[i], cdy = float(c) * dys[i];
        const float ex = cdx - sdy, ey = sdx + cdy;
        int64_t tx, ty;
        if (!Truncate(ex, &tx) || !Truncate(ey, &ty)) return false;
        const int64_t X = (int64_t(cx) << kFixShift) + tx, Y = (int64_t(cy) << kFixShift) + ty;
        // Corners beyond the 32-bit range would wrap into nonsense boxes.
        narrow = narrow && Fits32(tx) && Fits32(ty) && Fits32(X) && Fits32(Y);
        out->cornerX[i] = X;
        out->cornerY[i] = Y;
        minX = std::min(minX, X), maxX = std::max(maxX, X);
        minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
    // A picture shown smaller than 1/8192 steps more than 8192 texels a
    // pixel: beyond 32 bits.
    int64_t dudx, dvdx;
    if (!Truncate(float(c) / scale, &dudx) || !Truncate(float(sN) * inv, &dvdx)) return false;
    narrow = narrow && Fits32(dudx) && Fits32(dvdx);

    Rect box{ClampToInt(minX / kFixOne - 2), ClampToInt(minY / kFixOne - 2),
             ClampToInt(maxX / kFixOne + 4), ClampToInt(maxY / kFixOne + 4)};
    ClipRectangleBody(&box, &area);
    out->box = box;
    out->dudx = dudx;
    out->dvdx = dvdx;
    out->wide = !narrow;
    if (box.right == box.left || box.bottom == box.top) return true;

    const int64_t uCentre = int64_t(width >> 1) << kFixShift;
    const int64_t vCentre = int64_t(height >> 1) << kFixShift;
    // Source position of destination point (x, y), each product scaled by
    // inv in single precision, exact in 64 bits. The 32-bit arithmetic gives
    // the same values only while the products and positions stay in int32.
    auto at = [&](int32_t x, int32_t y, int64_t* u, int64_t* v) {
        const int64_t dx = int64_t(x) - cx, dy = int64_t(y) - cy;
        const int64_t pu = dx * cN - dy * sN, pv = dx * sN + dy * cN;
        int64_t tu, tv;
        if (!Truncate(float(pu) * inv, &tu) || !Truncate(float(pv) * inv, &tv)) return false;
        narrow = narrow && Fits32(pu) && Fits32(pv) && Fits32(tu) && Fits32(tv);
        *u = tu + uCentre;
        *v = tv + vCentre;
        return true;
    };
    int64_t u0, v0, u1, v1;
    if (!at(box.left, box.top, &u0, &v0) || !at(box.left, box.bottom, &u1, &v1)) return false;
    const int32_t rows = box.bottom - box.top, columns = box.right - box.left;
    out->durow = (u1 - u0) / rows;
    out->dvrow = (v1 - v0) / rows;
    // A picture shown small spans many texels in a few pixels: its 32-bit
    // row steps or walked positions would wrap. The walk is linear, so its
    // four corners bound every position.
    narrow = narrow && Fits32(u1 - u0) && Fits32(v1 - v0);
    for (const int64_t j : {0, rows - 1})
        for (const int64_t i : {0, columns - 1})
            narrow = narrow && Fits32(u0 + j * out->durow + i * dudx) &&
                     Fits32(v0 + j * out->dvrow + i * dvdx);
    out->wide = !narrow;
    out->u0 = narrow ? int64_t(uint32_t(u0)) : u0;
    out->v0 = narrow ? int64_t(uint32_t(v0)) : v0;
    return true;
}

void WalkRota(const RotaGeometry& g, TexelSpanSink sink, void* context) {
    TexelSpan span;
    span.x0 = g.box.left;
    span.count = g.box.right - g.box.left;
    span.du = int32_t(g.dudx);
    span.dv = int32_t(g.dvdx);
    if (span.count <= 0) return;
    for (int32_t j = 0; j < g.box.bottom - g.box.top; ++j) {
        span.y = g.box.top + j;
        span.u = uint32_t(g.u0) + uint32_t(j) * uint32_t(g.durow);
        span.v = uint32_t(g.v0) + uint32_t(j) * uint32_t(g.dvrow);
        sink(context, span);
    }
}

int DrawMemImgRota(MemImg* dest, const MemImg* source, int cx, int cy, float angle, float scale,
                   int trans, int turn, const MemImg* blendGraph) {
    return DrawMemImgRota(SoftRenderDrawState(), dest, source, cx, cy, angle, scale, trans, turn,
                          blendGraph);
}

int DrawMemImgRota(const SoftDrawState& state, MemImg* dest, const MemImg* source, int cx, int cy,
                   float angle, float scale, int trans, int turn, const MemImg* blendGraph) {
    if (!dest || !source || source->Magic != kMemImgMagic) return kDrawRefused;
    const Rect area = DestDrawArea(state, dest);
    RotaGeometry g;
    if (turn) {
        if (!RotaSetup(area, source->Width, source->Height, cx, cy, angle, scale, &g))
            return kDrawRefused;
        // The mirror goes to the four-point drawing: corners in whole pixels,
        // source top-left at the top-right corner.
        int points[8];
        const int order[4] = {3, 0, 2, 1};
        for (int i = 0; i < 4; ++i) {
            points[2 * i] = ClampToInt(g.cornerX[order[i]] / kFixOne);
            points[2 * i + 1] = ClampToInt(g.cornerY[order[i]] / kFixOne);
        }
        return DrawMemImgModi(state, dest, source, points, trans, blendGraph);
    }
    TransformJob job;
    TransformSpanFn fn = nullptr;
    bool drawn = false;
    const int result =
        PrepareTransformJob(state, dest, source, trans, blendGraph, true, &job, &fn, &drawn);
    if (result != kDrawDone) return result;
    if (!RotaSetup(area, source->Width, source->Height, cx, cy, angle, scale, &g))
        return kDrawRefused;
    if (!drawn) return kDrawDone;
    if (g.wide) {
        DrawRotaTiles(g, job, fn);
        return kDrawDone;
    }
    SpanRun run{&job, fn};
    WalkRota(g, SpanRun::Sink, &run);
    return kDrawDone;
}

}  // namespace vorn
