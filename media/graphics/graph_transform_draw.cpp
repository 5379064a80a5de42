/*
 * Draws a graph or surface part rotated, stretched, as triangles or unscaled, by one of two routes
 * chosen on each call. When the target offers a software image, the source's own image is drawn
 * straight onto it. Otherwise the function works out the destination box and the source rectangle
 * to read, gets both prepared through OpenBracket, draws with the same mem-image routine and ends
 * the bracket. A stretch to the source's own size is handed to an unscaled path instead.
 */
#include "media/graphics/graph_transform_draw.h"

#include <algorithm>
#include <cstdint>

#include "media/graphics/draw_state.h"
#include "media/graphics/graph_source.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"

namespace vorn {
namespace {

// The graphics layer's target when it can draw at all.
BoxDrawTarget* Target() {
    BoxDrawTarget* target = GetBoxDrawTarget();
    return target && target->CanDraw() ? target : nullptr;
}

// Opens the bracket over target and makes sure source has pixels to read:
// the locked destination, or NULL (with the bracket closed again). An image
// of its owner's needs nothing of the bracket but the target.
MemImg* OpenBracket(BoxDrawTarget& target, GraphSource& source, const Rect& read, const Rect& box) {
    // A negative surface means the source can only use an image it already holds, so just the
    // destination is prepared. Without one, nothing has been opened and nothing needs closing.
    if (source.Surface() < 0)
        return source.Image() ? target.BeginSurfaceDraw(box, false, nullptr) : nullptr;
    const MemImg* surfaceImage = nullptr;
    // read counts from the source's own corner, so InSurface converts it first. When this function
    // returns an image the bracket is still open, and the caller must end it once after drawing.
    MemImg* image =
        target.BeginGraphSurfaceDraw(source.Surface(), source.InSurface(read), box, &surfaceImage);
    if (!image) return nullptr;
    if (surfaceImage) source.Take(surfaceImage);
    if (!source.Image()) {
        // Callers take NULL to mean there is nothing to close, so the open bracket has to be ended
        // here.
        target.EndSurfaceDraw();
        return nullptr;
    }
    return image;
}

// A rectangle from corners that may lie anywhere in the int range.
Rect Span(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Callers add in 64 bits, so INT32_MAX + 1 arrives intact and becomes INT32_MAX instead of
    // wrapping to a negative edge.
    auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

}  // namespace

int DrawRotaGraphSoftware(float x, float y, double scale, double angle, const GraphData* graph,
                          int trans, int turn) {
    const int cx = FloatToInt(x), cy = FloatToInt(y);
    BoxDrawTarget* target = Target();
    if (!target) return -1;
    GraphSource source(graph);
    if (!source.Named()) return -1;
    const float a = float(angle), s = float(scale);
    if (MemImg* image = target->SoftwareImage()) {
        if (!source.Image()) return -1;
        DrawMemImgRota(image, source.Image(), cx, cy, a, s, trans, turn, target->BlendGraphImage());
        return 0;
    }
    // The bracket prepares exactly the box the drawing may touch (margins
    // included), so no pixel lands outside the prepared image.
    RotaGeometry g;
    // RotaSetup must get the same truncated centre, float angle and scale as the draw below, or
    // the prepared box would not match the pixels drawn.
    if (!RotaSetup(SoftRenderDrawState().DrawArea, graph->Width, graph->Height, cx, cy, a, s, &g))
        return -1;
    MemImg* image = OpenBracket(*target, source, {0, 0, graph->Width, graph->Height}, g.box);
    if (!image) return -1;
    DrawMemImgRota(image, source.Image(), cx, cy, a, s, trans, turn, target->BlendGraphImage());
    target->EndSurfaceDraw();
    return 0;
}

int DrawModiGraphSoftware(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, const GraphData* graph, int trans) {
    return DrawQuadGraphSoftware(FloatToInt(x1), FloatToInt(y1), FloatToInt(x2), FloatToInt(y2),
                                 FloatToInt(x3), FloatToInt(y3), FloatToInt(x4), FloatToInt(y4),
                                 graph, trans);
}

int DrawQuadGraphSoftware(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                          const GraphData* graph, int trans) {
    // A NULL graph gets size 0 so the vertices can still be built; both triangles then refuse it.
    const int w = graph ? graph->Width : 0, h = graph ? graph->Height : 0;
    const TriangleVertex quad[4] = {{x1, y1, 0, 0}, {x2, y2, w, 0}, {x3, y3, 0, h}, {x4, y4, w, h}};
    // The triangles use vertices 0, 1, 2 and 1, 2, 3, so they share the edge from top right to
    // bottom left. This relies on the corner order in quad.
    DrawTriangleGraphSoftware(quad, graph, trans, 0);
    DrawTriangleGraphSoftware(quad + 1, graph, trans, 0);
    return 0;
}

int DrawTriangleGraphSoftware(const TriangleVertex vertices[3], const GraphData* graph, int trans,
                              int flag) {
    BoxDrawTarget* target = Target();
    if (!target || !vertices) return -1;
    GraphSource source(graph);
    if (!source.Named()) return -1;
    if (MemImg* image = target->SoftwareImage()) {
        if (!source.Image()) return -1;
        DrawMemImgTriangle(image, source.Image(), vertices, trans, target->BlendGraphImage(), flag);
        return 0;
    }
    // The vertices pull these starting bounds into place. If all three x lie above 1000000, minX
    // stays at 1000000, which only makes the box larger.
    int64_t minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;
    int64_t minU = 1000000, minV = 1000000, maxU = -1000000, maxV = -1000000;
    for (int i = 0; i < 3; ++i) {
        const TriangleVertex& v = vertices[i];
        minX = std::min<int64_t>(minX, v.x), maxX = std::max<int64_t>(maxX, v.x);
        minY = std::min<int64_t>(minY, v.y), maxY = std::max<int64_t>(maxY, v.y);
        minU = std::min<int64_t>(minU, v.u), maxU = std::max<int64_t>(maxU, v.u);
        minV = std::min<int64_t>(minV, v.v), maxV = std::max<int64_t>(maxV, v.v);
    }
    // A row's right end is drawn: the box reaches one past the largest x (and y).
    const Rect box = Span(minX, minY, maxX + 1, maxY + 1);
    const Rect read = Span(std::max<int64_t>(minU, 0), std::max<int64_t>(minV, 0),
                           std::min<int64_t>(maxU, graph->Width),
                           std::min<int64_t>(maxV, graph->Height));
    MemImg* image = OpenBracket(*target, source, read, box);
    if (!image) return -1;
    DrawMemImgTriangle(image, source.Image(), vertices, trans, target->BlendGraphImage(), flag);
    target->EndSurfaceDraw();
    return 0;
}

int DrawExtendGraphSoftware(float x1, float y1, float x2, float y2, const GraphData* graph,
                            int trans, const SurfacePartView* part) {
    return DrawExtendGraphSoftware(FloatToInt(x1), FloatToInt(y1), FloatToInt(x2), FloatToInt(y2),
                                   graph, trans, part);
}

int DrawExtendGraphSoftware(int x1, int y1, int x2, int y2, const GraphData* graph, int trans,
                            const SurfacePartView* part) {
    BoxDrawTarget* target = Target();
    if (!target) return -1;
    return DrawExtendGraphSoftware(*target, x1, y1, x2, y2, graph, trans, part);
}

int DrawExtendGraphSoftware(BoxDrawTarget& on, int x1, int y1, int x2, int y2,
                            const GraphData* graph, int trans, const SurfacePartView* part) {
    if (!on.CanDraw()) return -1;
    // With a part given, graph may be NULL: its one direct use further down is on the branch
    // without a part.
    GraphSource source = part ? GraphSource(*part) : GraphSource(graph);
    if (!source.Named()) return -1;
    const Rect given{x1, y1, x2, y2};
    if (MemImg* image = on.SoftwareImage()) {
        if (!source.Image()) return -1;
        DrawMemImgExtend(image, source.Image(), &given, trans, on.BlendGraphImage());
        return 0;
    }
    const Rect size = source.Size();
    const int sw = size.right, sh = size.bottom;
    // The normalised rectangle in 64 bits, so that any int corners stay defined.
    const bool mirrorX = x1 > x2, mirrorY = y1 > y2;
    const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
    const int64_t w = int64_t(std::max(x1, x2)) - left, h = int64_t(std::max(y1, y2)) - top;
    if (w == 0 || h == 0) return -1;
    // Its own size, not mirrored: the plain drawing of the 2D path.
    if (w == sw && h == sh && !mirrorX && !mirrorY) {
        return part ? DrawSurface2D(on, x1, y1, *part, trans)
                    : GetDrawPath(kPath2D).DrawGraph(x1, y1, graph->Handle, trans);
    }
    // 16.16 steps in 64 bits: any size but a shrink below 1/65536.
    const int64_t stepX = (w << 16) / sw, stepY = (h << 16) / sh;
    if (stepX == 0 || stepY == 0) return -1;
    Rect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    ClipRectangleBody(&box, &SoftRenderDrawState().DrawArea);
    const int64_t cw = int64_t(box.right) - box.left, ch = int64_t(box.bottom) - box.top;
    if (cw <= 0 || ch <= 0) return -1;
    // Destination pixels cut off at the left or top are turned back into source pixels. With left
    // at -100, the clipped box starting at 0 and a step of 2.0, sl is 50.
    const int64_t sl = box.left > left ? ((box.left - left) << 16) / stepX : 0;
    const int64_t st = box.top > top ? ((box.top - top) << 16) / stepY : 0;
    // Rounded up, then kept inside the source: a rounding past its edge
    // would ask the bracket for pixels the part does not have.
    const int64_t sr = std::min<int64_t>(sl + ((cw << 16) + stepX - 1) / stepX, sw);
    const int64_t sb = std::min<int64_t>(st + ((ch << 16) + stepY - 1) / stepY, sh);
    Rect read{int(sl), int(st), int(sr), int(sb)};
    // read was worked out as if unmirrored, so a reversed axis measures it from the other side:
    // 50..100 of a source 100 wide becomes 0..50.
    if (mirrorX) read = {sw - read.right, read.top, sw - read.left, read.bottom};
    if (mirrorY) read = {read.left, sh - read.bottom, read.right, sh - read.top};
    MemImg* image = OpenBracket(on, source, read, box);
    if (!image) return -1;
    // The full rectangle is passed, not the clipped box, because scale and mirroring follow from
    // its corners.
    DrawMemImgExtend(image, source.Image(), &given, trans, on.BlendGraphImage());
    on.EndSurfaceDraw();
    return 0;
}

int DrawSurface2D(BoxDrawTarget& on, int x, int y, const SurfacePartView& part, int trans) {
    if (!on.CanDraw()) return -1;
    GraphSource source(part);
    if (!source.Named()) return -1;
    if (MemImg* image = on.SoftwareImage()) {
        if (!source.Image()) return -1;
        DrawMemImg(image, source.Image(), x, y, trans, on.BlendGraphImage());
        return 0;
    }
    const Rect size = source.Size();
    Rect box = Span(x, y, int64_t(x) + size.right, int64_t(y) + size.bottom);
    ClipRectangleBody(&box, &SoftRenderDrawState().DrawArea);
    // Returning before OpenBracket keeps an empty box from reaching the target.
    if (box.right <= box.left || box.bottom <= box.top) return 0;
    MemImg* image = OpenBracket(on, source, size, box);
    if (!image) return -1;
    DrawMemImg(image, source.Image(), x, y, trans, on.BlendGraphImage());
    on.EndSurfaceDraw();
    return 0;
}

}  // namespace vorn
