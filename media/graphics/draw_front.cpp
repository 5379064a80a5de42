// The drawing entries: argument checks, the work rectangle, the path of each
// graph kind, the subtract passes of the texture path and the copy of the
// software front screen to the window.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "media/graphics/draw_front_common.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/movie_link.h"
#include "media/system/window.h"

namespace vorn {
namespace {

// Coordinates beyond this are refused before any conversion to int.
constexpr double kCoordLimit = 1 << 30;

// NaN and infinities fail the finite test, and both limits are exclusive. Two int values that pass
// can be added without leaving the 32-bit range, since each stays below 2^30 in size.
bool InRange(double v) {
    return std::isfinite(v) && v > -kCoordLimit && v < kCoordLimit;
}
bool InRange(int64_t v) {
    return v > -int64_t(kCoordLimit) && v < int64_t(kCoordLimit);
}

Rect Normalised(int x1, int y1, int x2, int y2) {
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Rectangles that do not meet collapse to zero size instead of turning inside out. For 0..10 and
// 20..30, left becomes 20 and right 10, so right is raised to 20; callers then see left == right
// and treat the result as empty.
Rect Intersection(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// While the device cannot draw on the target, boxes are drawn in software.
bool Direct3DBoxes() {
    const GraphicsPlatform& p = GetGraphicsPlatform();
    return GetGraphCreateSettings().use3D && p.direct3D && !p.softwareRender &&
           !p.direct3DSuspended;
}

// The blend graph must cover the graph drawn.
bool BlendGraphFits(const GraphData& g) {
    const int blend = GetDrawState().blendGraph;
    // -1 stands for no blend graph. A handle whose record is gone gives NULL below, so the draw is
    // refused and not done unblended.
    if (blend == -1) return true;
    const GraphData* b = GetGraphData(blend);
    return b && b->Width >= g.Width && b->Height >= g.Height;
}

// Where an overlay movie's frame goes instead of its graph; the rotated and
// four-point entries show none.
struct OverlayPlace {
    bool shown = false;
    int scale = 0, x = 0, y = 0;
};

// Steps shared by every graph entry once the graph is known to be drawable.
template <class Draw>
int RunGraphDraw(int graph, const Rect& work, int otherPath, Draw draw, OverlayPlace overlay = {}) {
    // The wait comes first and the record is looked up by handle after it, so nothing here relies
    // on the pointer the entry checked earlier.
    WaitWhileInactive();
    const GraphData* g = GetGraphData(graph);
    if (g && g->MovieHandle != -1) {
        const int movie = g->MovieHandle;
        MovieLink& link = GetMovieLink();
        link.UpdateMovie(graph);
        // An overlay movie skips both the drawing path and the front-screen hooks, and this route
        // returns -1 even though the frame was handed over.
        if (overlay.shown && link.IsOverlay(movie)) {
            link.DrawOverlayFrame(movie, overlay.scale, overlay.x, overlay.y);
            return -1;
        }
        // The picture's update may have changed the graph's record.
        g = GetGraphData(graph);
    }
    // The record may be gone after the wait or the movie update, so it is tested again. The
    // texture flag is copied out, which keeps the lambda free of the pointer.
    if (!g) return -1;
    const bool texture = g->Flags.TextureFlag != 0;
    return WithFrontScreenHooks(work, [&] {
        if (!texture) return draw(GetDrawPath(otherPath));
        // Mode 3 needs the inverting passes only for texture graphs. Other graphs go to their path
        // in one draw, with mode 3 left in the state.
        return GetDrawState().blendMode == 3 ? WithSubtractPasses(work, draw)
                                             : draw(GetDrawPath(kPathTexture));
    });
}

// The graph of an entry, or NULL when the entry refuses it.
const GraphData* DrawableGraph(int graph) {
    const GraphData* g = GetGraphData(graph);
    return g && BlendGraphFits(*g) ? g : nullptr;
}

// Replaces the clip area for one call and puts it back, floats included,
// without touching the empty-area flag or the viewport.
class AreaOverride {
  public:
    // kept_ is initialised before Set runs, so it holds the state from before the override. Keep
    // one of these alive across the nested draw; the old area returns when it leaves scope.
    explicit AreaOverride(const Rect& area) : kept_(GetDrawState()) { Set(area); }
    ~AreaOverride() {
        // Only the area and its floats go back. The rest of kept_ is ignored, so other state
        // changed during the nested call stays as that call left it.
        DrawState& s = GetDrawState();
        s.area = kept_.area;
        std::copy(kept_.areaF, kept_.areaF + 4, s.areaF);
        PublishDrawState();
    }
    // A copy would put the area back a second time, possibly over one set later.
    AreaOverride(const AreaOverride&) = delete;
    AreaOverride& operator=(const AreaOverride&) = delete;

  private:
    static void Set(const Rect& r) {
        DrawState& s = GetDrawState();
        // The integer and float forms must change together, and publishing afterwards is what
        // makes the software renderer clip to the new area.
        s.area = r;
        s.areaF[0] = float(r.left);
        s.areaF[1] = float(r.top);
        s.areaF[2] = float(r.right);
        s.areaF[3] = float(r.bottom);
        PublishDrawState();
    }
    DrawState kept_;
};

}  // namespace

int DrawGraphBody(int x, int y, int graph, int trans) {
    // The empty area is tested before the handle, so an invalid graph also returns 0 here.
    if (GetDrawState().emptyArea) return 0;
    const GraphData* g = DrawableGraph(graph);
    if (!g) return -1;
    // The far edges are summed in 64 bits and capped. With x = 2147483600 and a width of 256 the
    // sum 2147483856 would overflow an int, so right becomes 2147483647.
    const Rect work{x, y, int(std::min<int64_t>(int64_t(x) + g->Width, INT32_MAX)),
                    int(std::min<int64_t>(int64_t(y) + g->Height, INT32_MAX))};
    return RunGraphDraw(
        graph, work, kPath2D, [&](DrawPath& p) { return p.DrawGraph(x, y, graph, trans); },
        OverlayPlace{true, 1, x, y});
}

// Swapped corners mean a mirrored drawing, so the path gets them in the order given and only the
// work rectangle is normalised. The overlay scale is an integer division: a graph 100 wide drawn
// over 250 pixels gets 2, and over 90 pixels gets 0. A width of zero gives 0 without dividing.
int DrawExtendGraphBody(int x1, int y1, int x2, int y2, int graph, int trans) {
    if (GetDrawState().emptyArea) return 0;
    const GraphData* g = DrawableGraph(graph);
    if (!g) return -1;
    // The overlay is enlarged by whole steps only.
    const int scale = g->Width > 0 ? int((int64_t(x2) - x1) / g->Width) : 0;
    return RunGraphDraw(
        graph, Normalised(x1, y1, x2, y2), kPathSoftware,
        [&](DrawPath& p) { return p.DrawExtendGraph(x1, y1, x2, y2, graph, trans); },
        OverlayPlace{true, scale, x1, y1});
}

int DrawRotaGraphBody(double x, double y, double scale, double angle, int graph, int trans,
                      int turn) {
    if (GetDrawState().emptyArea) return 0;
    const GraphData* g = DrawableGraph(graph);
    if (!g) return -1;
    // The angle need only be finite because it is used through cos and sin alone.
    if (!InRange(x) || !InRange(y) || !InRange(scale) || !std::isfinite(angle)) return -1;
    // The corners around the centre, rotated and scaled.
    const double left = -(g->Width / 2), right = g->Width - g->Width / 2;
    // Subtracting the halved size keeps odd sizes whole: a height of 5 gives top -2 and bottom 3,
    // still 5 rows apart.
    const double top = -(g->Height / 2), bottom = g->Height - g->Height / 2;
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const double cx : {left, right}) {
        for (const double cy : {top, bottom}) {
            // Each corner is turned about the centre and then moved to x, y. A 20 x 10 graph at
            // (100, 100), scale 1, turned a quarter, spans 95..105 across and 90..110 down.
            const double px = x + cx * c - cy * s, py = y + cx * s + cy * c;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    }
    // The margin also covers the casts below, which drop the fraction and would otherwise pull a
    // positive right edge inwards.
    minX -= 5, minY -= 5, maxX += 5, maxY += 5;
    // The bounds are tested again because valid inputs can multiply to huge corners, and
    // converting a double outside int's range is undefined.
    if (!InRange(minX) || !InRange(minY) || !InRange(maxX) || !InRange(maxY)) return -1;
    const Rect work{int(minX), int(minY), int(maxX), int(maxY)};
    return RunGraphDraw(graph, work, kPathSoftware, [&](DrawPath& p) {
        return p.DrawRotaGraph(x, y, scale, angle, graph, trans, turn);
    });
}

int DrawModiGraphBody(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, int graph, int trans) {
    if (GetDrawState().emptyArea) return 0;
    const GraphData* g = DrawableGraph(graph);
    if (!g) return -1;
    // Top-left, top-right, bottom-left, bottom-right, as the paths take them.
    const float corners[8] = {x1, y1, x2, y2, x4, y4, x3, y3};
    // Each value is checked before lround, so NaN and oversized coordinates never reach the
    // conversion to int.
    for (const float v : corners) {
        if (!InRange(double(v))) return -1;
    }
    // The extremes start inside out so that the first corner replaces all four. Rounding affects
    // this rectangle only; the path receives the unrounded floats.
    Rect work{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 8; i += 2) {
        const int px = int(std::lround(corners[i])), py = int(std::lround(corners[i + 1]));
        work = Rect{std::min(work.left, px), std::min(work.top, py), std::max(work.right, px),
                    std::max(work.bottom, py)};
    }
    return RunGraphDraw(graph, work, kPathSoftware,
                        [&](DrawPath& p) { return p.DrawModiGraph(corners, graph, trans); });
}

// Mirroring is done by passing the right edge as x1 and the left as x2: x = 10 with a width of 100
// becomes a stretch from 110 to 10. The graph is looked up first, so a bad handle gives -1 even
// when the area is empty.
int DrawTurnGraphBody(int x, int y, int graph, int trans) {
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    const int64_t right = int64_t(x) + g->Width, bottom = int64_t(y) + g->Height;
    if (!InRange(right) || !InRange(bottom)) return -1;
    return DrawExtendGraphBody(int(right), y, x, int(bottom), graph, trans);
}

int DrawRectGraphBody(int x, int y, int srcX, int srcY, int width, int height, int graph, int trans,
                      int turn) {
    if (GetDrawState().emptyArea) return 0;
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    // The whole graph is placed so that the wanted part falls on x, y, and the clip hides the
    // rest. With x = 100 and srcX = 32 it starts at 68. Turned, with width 64 and a graph 256
    // wide, it starts at -60 and ends at 196, which puts source columns 95 down to 32 on 100..163.
    const int64_t drawX = turn ? int64_t(x) + srcX + width - g->Width : int64_t(x) - srcX;
    const int64_t drawY = int64_t(y) - srcY;
    if (!InRange(right) || !InRange(bottom) || !InRange(drawX) || !InRange(drawY)) return -1;
    const Rect clip = Intersection(GetDrawState().area, Normalised(x, y, int(right), int(bottom)));
    // The size needs its own test: a negative width was normalised above and could leave a clip
    // that is not empty.
    if (width <= 0 || height <= 0 || clip.left == clip.right || clip.top == clip.bottom) return 0;
    // The override lasts until the draw in the return statement has finished.
    AreaOverride area(clip);
    return turn ? DrawTurnGraphBody(int(drawX), int(drawY), graph, trans)
                : DrawGraphBody(int(drawX), int(drawY), graph, trans);
}

int DrawRectExtendGraphBody(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth,
                            int srcHeight, int graph, int trans) {
    // This also guards the divisions by the source size further down.
    if (srcWidth <= 0 || srcHeight <= 0) return -1;
    if (GetDrawState().emptyArea) return 0;
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    const Rect dest = Normalised(x1, y1, x2, y2);
    const Rect clip = Intersection(GetDrawState().area, dest);
    if (clip.left == clip.right || clip.top == clip.bottom) return 0;
    const double sx = (double(dest.right) - dest.left) / srcWidth;
    const double sy = (double(dest.bottom) - dest.top) / srcHeight;
    // The whole graph stretched so that the source rectangle covers dest;
    // measured from the right (bottom) edge when mirrored.
    auto edges = [](bool mirrored, int low, int high, int src, int size, double scale, double* from,
                    double* to) {
        // For source 32..96 of a graph 256 wide shown on 100..228, the scale is 2, before is 64
        // and after is 448. The graph runs from 36 to 548, so column 32 lands on 100. Mirrored, it
        // runs from 292 to -220 and column 32 lands on 228.
        const double before = std::round(src * scale), after = std::round((size - src) * scale);
        if (mirrored) {
            *from = high + before;
            *to = high - after;
        } else {
            *from = low - before;
            *to = low + after;
        }
    };
    double ex1, ex2, ey1, ey2;
    edges(x2 < x1, dest.left, dest.right, srcX, g->Width, sx, &ex1, &ex2);
    edges(y2 < y1, dest.top, dest.bottom, srcY, g->Height, sy, &ey1, &ey2);
    // A small source on a large destination can push the full graph far outside, so the edges are
    // checked before they become ints.
    if (!InRange(ex1) || !InRange(ex2) || !InRange(ey1) || !InRange(ey2)) return -1;
    AreaOverride area(clip);
    return DrawExtendGraphBody(int(ex1), int(ey1), int(ex2), int(ey2), graph, trans);
}

int DrawBlendGraphBody(int x, int y, int graph, int trans, int blendGraph, int borderParam,
                       int borderRange) {
    // The state is copied by value because the call below overwrites the live fields that are
    // needed again at the end.
    const DrawState kept = GetDrawState();
    // A blend graph that cannot be set draws nothing rather than blending
    // through the one set before.
    if (SetBlendGraphBody(blendGraph, borderParam, borderRange) == 0)
        DrawGraphBody(x, y, graph, trans);
    // After a refused set the old values are still in place, and this call returns early without
    // work. The draw's own result is not passed on.
    SetBlendGraphBody(kept.blendGraph, kept.borderParam, kept.borderRange);
    return 0;
}

int DrawBoxBody(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
    if (GetDrawState().emptyArea) return 0;
    WaitWhileInactive();
    const Rect work = Normalised(x1, y1, x2, y2);
    auto draw = [&](DrawPath& p) { return p.DrawBox(x1, y1, x2, y2, colour, fill); };
    return WithFrontScreenHooks(work, [&] {
        // The choice is made for each box inside the hooks, and a subtracted box in software skips
        // the inverting passes.
        if (!Direct3DBoxes()) return draw(GetDrawPath(kPathSoftware));
        return GetDrawState().blendMode == 3 ? WithSubtractPasses(work, draw)
                                             : draw(GetDrawPath(kPathTexture));
    });
}

int ClearDrawScreenBody() {
    WaitWhileInactive();
    const DrawState& s = GetDrawState();
    // The device's copy is cleared only for targets numbered 0 or above, and its result is
    // dropped; the 2D path decides the return value.
    if (GetGraphicsPlatform().direct3D && s.target >= 0) GetDrawPath(kPathTexture).ClearTarget();
    const int result = GetDrawPath(kPath2D).ClearTarget();
    if (SoftFrontScreen()) {
        const GraphicsPlatform& p = GetGraphicsPlatform();
        GetDrawPath(kPath2D).UpdateFrontScreenRect(Rect{0, 0, p.screenWidth, p.screenHeight});
    }
    return result;
}

int GetDrawScreenGraphBody(int x1, int y1, int x2, int y2, int graph, int flag) {
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    WaitWhileInactive();
    // The sizes start at zero, so a target that reports none gives an empty rectangle and -1
    // below.
    int w = 0, h = 0;
    GetGraphSizeBody(GetDrawState().target, &w, &h);
    const Rect rect = Intersection(Normalised(x1, y1, x2, y2), Rect{0, 0, w, h});
    if (rect.left == rect.right || rect.top == rect.bottom) return -1;
    // The receiving graph's kind picks the path, not the kind of the current target.
    return GetDrawPath(g->Flags.TextureFlag ? kPathTexture : kPath2D).CaptureToGraph(rect, graph, flag);
}

}  // namespace vorn
