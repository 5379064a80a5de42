// Texture graphs drawn as quads in the vertex batch: at a position, stretched,
// rotated and on four free corners.
#include <algorithm>
#include <cmath>

#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/graph_draw_core.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"

namespace vorn {
namespace {

constexpr float kHalf = 0.5f;

// Where the drawn position moves the texture coordinates: per pixel of x
// and of y, for the graph's texture and the blend texture.
struct Slopes {
    float du, dv, dbu, dbv;
};

// Moves a corner onto the clip rectangle, its coordinates with it.
void ClipCorner(QuadCorner& c, const Slopes& k, float left, float top, float right, float bottom) {
    const float x = std::clamp(c.x, left, right), y = std::clamp(c.y, top, bottom);
    c.u += (x - c.x) * k.du;
    c.bu += (x - c.x) * k.dbu;
    c.v += (y - c.y) * k.dv;
    c.bv += (y - c.y) * k.dbv;
    c.x = x;
    c.y = y;
}

bool BlendGraphBound() {
    const Direct3DDeviceRecord* r = UsedDevice(D3D().currentDevice);
    return r && r->blendTexture != 0;
}

bool Suspended() {
    return D3D().drawingSuspended != 0;
}

int ZFlag() {
    return GetGpuDrawInputs().zEnable ? kApplyZ : 0;
}

// Corners of a part placed by an axis-aligned map: x = ox + sx * px.
void AxisCorners(const Surface3D& s, float ox, float oy, float sx, float sy, QuadCorner c[4]) {
    for (int i = 0; i < 4; ++i) {
        const d3d::Vertex1& v = s.vertices[i];
        c[i] = QuadCorner{ox + sx * v.x, oy + sy * v.y, v.u, v.v, v.x, v.y};
    }
}

// Draws every part by an axis-aligned map, clipped when `clip` is set.
int DrawAxisParts(const GraphData& g, float ox, float oy, float sx, float sy, bool clip,
                  float offset) {
    const GpuDrawInputs& in = GetGpuDrawInputs();
    const float left = float(in.areaLeft + in.originX) - offset;
    const float top = float(in.areaTop + in.originY) - offset;
    const float right = float(in.areaRight + in.originX) - offset;
    const float bottom = float(in.areaBottom + in.originY) - offset;
    for (const GraphPart& part : g.Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        const SurfaceData* d = s ? GetSurfaceData(s->surfaceData) : nullptr;
        if (!d) return -1;
        QuadCorner c[4];
        AxisCorners(*s, ox, oy, sx, sy, c);
        if (clip) {
            const Slopes k{1.0f / (float(d->Width) * sx), 1.0f / (float(d->Height) * sy), 1.0f / sx,
                           1.0f / sy};
            for (QuadCorner& corner : c) ClipCorner(corner, k, left, top, right, bottom);
        }
        if (DrawPartQuad(*s, c) < 0) return -1;
    }
    return 0;
}

// Draws every part of a graph: `corner(surface, i)` places its four
// vertices, `draw(surface, corners)` sends them; -1 at the first failure.
template <class Corner, class Draw>
int DrawEachPart(const GraphData& g, Corner corner, Draw draw) {
    for (const GraphPart& part : g.Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        if (!s) return -1;
        QuadCorner c[4];
        for (int i = 0; i < 4; ++i) c[i] = corner(*s, i);
        if (draw(*s, c) < 0) return -1;
    }
    return 0;
}

// Fraction of a value: its distance from the value truncated toward zero.
double Fraction(double v) {
    return std::fabs(v - std::trunc(v));
}

bool NearAxis(double angle) {
    constexpr double kSpan = 0.06981317007977318;
    constexpr double kPi = 3.14159265358979323846;
    if (angle < -kSpan || angle > 2 * kPi + kSpan) return true;
    for (int k = 0; k <= 4; ++k)
        if (std::fabs(angle - k * kPi / 2) < kSpan) return true;
    return false;
}

// Draws the graph's parts from (x, y) of the draw screen at the given
// scale, clipping only when the box (left, top, right, bottom) leaves the
// draw area, and ends the draw that BeginGraphDraw began.
int FinishAxisDraw(const GraphData& g, float x, float y, float sx, float sy, int left, int top,
                   int right, int bottom) {
    const GpuDrawInputs& in = GetGpuDrawInputs();
    const bool inside = left >= in.areaLeft && top >= in.areaTop && right <= in.areaRight &&
                        bottom <= in.areaBottom;
    const int result = DrawAxisParts(g, x - kHalf + float(in.originX), y - kHalf + float(in.originY),
                                     sx, sy, !inside, kHalf);
    EndGraphDraw();
    return result;
}

}  // namespace

int DrawGraphDirect3D(float x, float y, int graph, int trans, int integer) {
    if (!D3D().object) return -1;
    if (Suspended()) return 0;
    const GraphData* g = GetGraphData(graph);
    if (!g || BeginGraphDraw(*g, (trans ? kApplyTrans : 0) | (integer ? kApplyKeepAlphaTest : 0) |
                                     ZFlag()) < 0)
        return -1;
    const int xi = int(x), yi = int(y);
    return FinishAxisDraw(*g, x, y, 1.0f, 1.0f, xi, yi, xi + g->Width, yi + g->Height);
}

int DrawExtendGraphDirect3D(float x1, float y1, float x2, float y2, int graph, int trans,
                            int integer) {
    if (!D3D().object) return -1;
    if (Suspended()) return 0;
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    int ix1 = int(x1), iy1 = int(y1), ix2 = int(x2), iy2 = int(y2);
    if (ix1 == ix2 || iy1 == iy2) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    const int keep = integer && in.drawMode != 1 ? kApplyKeepAlphaTest : 0;
    if (BeginGraphDraw(*g, (trans ? kApplyTrans : 0) | keep | ZFlag()) < 0) return -1;
    const float sx = (x2 - x1) / float(g->Width), sy = (y2 - y1) / float(g->Height);
    if (ix1 > ix2) std::swap(ix1, ix2);
    if (iy1 > iy2) std::swap(iy1, iy2);
    return FinishAxisDraw(*g, x1, y1, sx, sy, ix1, iy1, ix2, iy2);
}

int DrawRotaGraphDirect3D(float x, float y, double scale, double angle, int graph, int trans,
                          int turn) {
    if (!D3D().object) return -1;
    if (Suspended()) return 0;
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    if (scale == 0.0) return -1;
    if (BeginGraphDraw(*g, (trans ? kApplyTrans : 0) | ZFlag()) < 0) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    float X = x + float(in.originX), Y = y + float(in.originY);
    const float sn = angle == 0.0 ? 0.0f : std::sin(float(angle));
    const float cs = angle == 0.0 ? 1.0f : std::cos(float(angle));
    const double sxs = turn ? -scale : scale;
    const int W = g->Width, H = g->Height;
    double cx = W * 0.5, cy = H * 0.5;
    const bool fractional = Fraction(X) >= 0.00001 || Fraction(Y) >= 0.00001;
    if (!fractional) {
        if (scale == 1.0) {
            if (W % 2 == 0 && H % 2 == 0) {
                X -= kHalf;
                Y -= kHalf;
            } else if (W % 2 == 0 || H % 2 == 0) {
                cx = W * 0.5 - (W % 2 == 0 ? 0.5 : 0.0);
                cy = H * 0.5 - (H % 2 == 0 ? 0.5 : 0.0);
            }
        } else {
            X -= kHalf;
            Y -= kHalf;
        }
    }
    const bool nearAxis = !fractional && angle != 0.0 && NearAxis(angle);
    auto corner = [&](const Surface3D& s, int i) {
        const d3d::Vertex1& v = s.vertices[i];
        const double dx = (v.x - cx) * sxs, dy = (v.y - cy) * scale;
        return QuadCorner{float(X + dx * cs - dy * sn), float(Y + dx * sn + dy * cs), v.u, v.v, v.x, v.y};
    };
    auto draw = [&](const Surface3D& s, QuadCorner (&c)[4]) {
        if (angle != 0.0 && GetVertexType() == 1) {
            // Edges that fall on pixel centres are moved half a pixel onto
            // pixel edges, so that pixel centres sample texel centres: moving
            // edges that already lie between pixels would sample on texel
            // borders and show the texel row beyond the graph.
            for (int axis = 0; axis < 2; ++axis) {
                auto at = [&](int i) { return axis ? c[i].y : c[i].x; };
                const bool aligned =
                    std::fabs(at(0) - at(2)) < 0.01f || std::fabs(at(0) - at(1)) < 0.01f;
                const double f = Fraction(at(0));
                if (aligned && (fractional || nearAxis) && (f < 0.001 || f > 0.999))
                    for (QuadCorner& q : c) (axis ? q.y : q.x) -= kHalf;
            }
        }
        return DrawPartQuad(s, c);
    };
    const int result = DrawEachPart(*g, corner, draw);
    EndGraphDraw();
    return result;
}

int DrawModiGraphDirect3D(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, int graph, int trans) {
    if (!D3D().object) return -1;
    if (Suspended()) return 0;
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    // Under a blend graph the free quad is drawn by the integer path, which
    // maps the blend coordinates with it.
    if (BlendGraphBound())
        return DrawModiGraphIntDirect3D(int(x1), int(y1), int(x2), int(y2), int(x3), int(y3),
                                        int(x4), int(y4), graph, trans);
    if (BeginGraphDraw(*g, (trans ? kApplyTrans : 0) | ZFlag()) < 0) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    const double ox = in.originX, oy = in.originY;
    const double P[4][2] = {{x1 + ox, y1 + oy}, {x2 + ox, y2 + oy}, {x3 + ox, y3 + oy},
                            {x4 + ox, y4 + oy}};
    auto corner = [&](const Surface3D& s, int i) {
        const d3d::Vertex1& v = s.vertices[i];
        const double sS = v.x / g->Width, t = v.y / g->Height;
        double lx = P[0][0] + (P[2][0] - P[0][0]) * t, ly = P[0][1] + (P[2][1] - P[0][1]) * t;
        double rx = P[1][0] + (P[3][0] - P[1][0]) * t, ry = P[1][1] + (P[3][1] - P[1][1]) * t;
        return QuadCorner{float(lx + (rx - lx) * sS), float(ly + (ry - ly) * sS), v.u, v.v, v.x, v.y};
    };
    const int result =
        DrawEachPart(*g, corner, [](const Surface3D& s, QuadCorner(&c)[4]) { return DrawModiPart(s, c); });
    EndGraphDraw();
    return result;
}

int DrawModiGraphIntDirect3D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                             int graph, int trans) {
    if (!D3D().object) return -1;
    if (Suspended()) return 0;
    if (x1 == x3 && x2 == x4 && y1 == y2 && y3 == y4)
        return DrawExtendGraphDirect3D(float(x1), float(y1), float(x4), float(y4), graph, trans, 1);
    if (!BlendGraphBound())
        return DrawModiGraphDirect3D(float(x1), float(y1), float(x2), float(y2), float(x3),
                                     float(y3), float(x4), float(y4), graph, trans);
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    FlushVertexBuffer();
    if (BeginGraphDraw(*g, kApplyKeepAlphaTest | (trans ? kApplyTrans : 0) | ZFlag()) < 0)
        return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    const double ox = in.originX - 0.5, oy = in.originY - 0.5;
    const double P[4][2] = {{x1 + ox, y1 + oy}, {x2 + ox, y2 + oy}, {x3 + ox, y3 + oy},
                            {x4 + ox, y4 + oy}};
    const double W = g->Width, H = g->Height;
    // Two affine maps, one per triangle of the quad, split on the graph's
    // diagonal.
    auto corner = [&](const Surface3D& s, int i) {
        const d3d::Vertex1& v = s.vertices[i];
        double px, py;
        if (s.upperLeft[i]) {
            px = P[0][0] + (P[1][0] - P[0][0]) * v.x / W + (P[2][0] - P[0][0]) * v.y / H;
            py = P[0][1] + (P[1][1] - P[0][1]) * v.x / W + (P[2][1] - P[0][1]) * v.y / H;
        } else {
            px = P[3][0] + (P[2][0] - P[3][0]) * (W - v.x) / W +
                 (P[1][0] - P[3][0]) * (H - v.y) / H;
            py = P[3][1] + (P[2][1] - P[3][1]) * (W - v.x) / W +
                 (P[1][1] - P[3][1]) * (H - v.y) / H;
        }
        return QuadCorner{float(px), float(py), v.u, v.v, v.x, v.y};
    };
    const int result =
        DrawEachPart(*g, corner, [](const Surface3D& s, QuadCorner(&c)[4]) { return DrawPartStrip(s, c); });
    EndGraphDraw();
    return result;
}

}  // namespace vorn
