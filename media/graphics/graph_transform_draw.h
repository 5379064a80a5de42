// Rotated, four-point and triangle drawing of graphs held as software images,
// for the drawing front end when a graph is not drawn through textures. In
// software mode they draw on the image the graphics layer names through its
// draw target (SetBoxDrawTarget); otherwise inside its surface-draw bracket.
#pragma once

#include "media/graphics/graph_data.h"
#include "media/image/mem_img.h"
#include "media/softrender/box_line.h"
#include "media/softrender/transform.h"

namespace vorn {

// A rectangle of a surface-data record drawn like a graph, or of an image
// its owner keeps (a font's string image; then surface is not read).
struct SurfacePartView {
    int surface = -1;
    int x = 0, y = 0, width = 0, height = 0;
    const MemImg* image = nullptr;
};

// The graph's first part centred on (x, y) (truncated toward zero), turned by
// angle radians and scaled; turn mirrors it. 0 drawn or handed on; -1 when
// nothing can draw (no draw target, or one that cannot draw), the graph has no
// part or its part holds no software image, or the bracket refuses.
int DrawRotaGraphSoftware(float x, float y, double scale, double angle, const GraphData* graph,
                          int trans, int turn);

// The graph's top-left, top-right, bottom-left and bottom-right corners at the
// four points, as two triangles. The points are truncated toward zero. Always
// 0: a triangle that fails does not stop the other.
int DrawModiGraphSoftware(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, const GraphData* graph, int trans);
int DrawQuadGraphSoftware(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                          const GraphData* graph, int trans);

// One textured triangle of the graph (texel corners in the graph's pixels).
// 0 drawn; -1 as DrawRotaGraphSoftware, and for a NULL graph or vertices.
// flag is carried to DrawMemImgTriangle.
int DrawTriangleGraphSoftware(const TriangleVertex vertices[3], const GraphData* graph, int trans,
                              int flag);

// The graph's first part (or part, when given: then graph is not read)
// stretched into (x1, y1)-(x2, y2), mirrored on an axis given reversed. The
// float corners are truncated toward zero. 0 drawn (in software mode also
// when the rectangle is empty); -1 as DrawRotaGraphSoftware, and through the
// bracket for an empty or wholly clipped rectangle or one less than 1/65536
// of the source across. Through the bracket the part's rectangle to read is rounded
// up but kept inside the part, and a rectangle of the source's own size, not
// mirrored, is drawn unscaled: the graph by the 2D path, a part by
// DrawSurface2D (then a wholly clipped one gives 0).
int DrawExtendGraphSoftware(int x1, int y1, int x2, int y2, const GraphData* graph, int trans,
                            const SurfacePartView* part = nullptr);
int DrawExtendGraphSoftware(float x1, float y1, float x2, float y2, const GraphData* graph,
                            int trans, const SurfacePartView* part = nullptr);
// The same on the given target instead of the graphics layer's.
int DrawExtendGraphSoftware(BoxDrawTarget& on, int x1, int y1, int x2, int y2,
                            const GraphData* graph, int trans, const SurfacePartView* part);

// The part unscaled with its top-left at (x, y) on the target. 0 drawn, also
// when nothing of it lies inside the draw area; -1 when the target cannot
// draw, the part names nothing or the bracket refuses.
int DrawSurface2D(BoxDrawTarget& on, int x, int y, const SurfacePartView& part, int trans);

}  // namespace vorn
