// Filled boxes, box outlines and lines in a colour, on a MemImg or on the
// graphics layer's current draw target, under the blend mode, parameter and
// bright of the draw state. No colour key, palette, alpha or blend graph.
#pragma once

#include <cstdint>

#include "media/base/util.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"

namespace vorn {

// One line for DrawLinesMemImg: from (X1, Y1), drawn, toward (X2, Y2), not
// drawn. Param is carried for the graphics layer and not read here.
struct LineRecord {
    int32_t X1, Y1, X2, Y2;
    int32_t Color;  // a pixel value in the destination's format
    int32_t Param;
};

// Fills rect (NULL: the whole image; corners in any order) clipped to the
// draw area. colour is a pixel value of the destination's format: 32-bit
// 0xTTRRGGBB (the top byte stored only by the plain fill) or 565 in the low
// 16 bits. kDrawDone also when the rules draw nothing (empty rectangle, blend
// mode outside 0..4, modes 1 to 3 at parameter 0); kFillSkipped, drawing
// nothing, for an image with palette or alpha; kDrawRefused for a record that
// is not a valid 32-bit or 565 image.
enum : int { kFillSkipped = 1 };
int FillBoxMemImg(MemImg* dest, const Rect* rect, uint32_t colour);
int FillBoxMemImg(const SoftDrawState& state, MemImg* dest, const Rect* rect, uint32_t colour);

// The line from (x1, y1) toward (x2, y2) clipped to the draw area, which
// never draws outside it (an empty area draws nothing). Refused like the fill.
int DrawLineMemImg(MemImg* dest, int x1, int y1, int x2, int y2, uint32_t colour);
int DrawLineMemImg(const SoftDrawState& state, MemImg* dest, int x1, int y1, int x2, int y2,
                   uint32_t colour);
// Each record in order; a count of 0 or less draws nothing.
int DrawLinesMemImg(MemImg* dest, const LineRecord* records, int count);
int DrawLinesMemImg(const SoftDrawState& state, MemImg* dest, const LineRecord* records, int count);

// What the box entries need of the graphics layer, which installs its one
// instance with SetBoxDrawTarget. In software mode the boxes draw on
// SoftwareImage(); otherwise through the surface-draw bracket.
class BoxDrawTarget {
  public:
    virtual ~BoxDrawTarget() = default;
    // False while the library runs with DirectDraw and has no DirectDraw object.
    virtual bool CanDraw() = 0;
    // In software mode (software-rendering flag set, screen depth not 8): the
    // mask screen image while drawing goes through the mask screen, else the
    // software target image. NULL when drawing goes to 2D surfaces.
    virtual MemImg* SoftwareImage() = 0;
    // The surface-draw bracket: flushes pending 3D drawing (vertex buffer,
    // then the scene once start-up has completed), clips target to the draw
    // area and prepares the surface-draw image over it. colour, when given, is
    // converted in place to that image's format. NULL when the clipped
    // rectangle is empty or the target cannot be prepared; then nothing is
    // drawn and EndSurfaceDraw is not called.
    virtual MemImg* BeginSurfaceDraw(const Rect& target, bool fill, uint32_t* colour) = 0;
    virtual void EndSurfaceDraw() = 0;
    // The same bracket for drawing a graph's pixels: surface is the
    // surface-data handle drawn from and source the rectangle of it that is
    // read. When the surface's pixels are not a software image, the bracket
    // sets *surfaceImage to an image of the whole surface (locked until
    // EndSurfaceDraw); else it sets it to NULL. NULL as BeginSurfaceDraw, and
    // when the surface cannot be read. The graph drawings of the software
    // renderer use it too.
    virtual MemImg* BeginGraphSurfaceDraw(int surface, const Rect& source, const Rect& target,
                                          const MemImg** surfaceImage) = 0;
    // The image of the current blend graph (GetBlendGraphMemImg): one byte a
    // pixel; NULL when none is set or it has no software image.
    virtual const MemImg* BlendGraphImage() = 0;
};

// Not owned; NULL (the start) makes the box entries and the graph drawings
// return -1.
void SetBoxDrawTarget(BoxDrawTarget* target);
BoxDrawTarget* GetBoxDrawTarget();

// The lines on the current draw target: 0, or -1 when the graphics layer
// cannot draw or its bracket refuses the lines' bounding rectangle (also
// with no lines: their rectangle is empty). In software mode no lines is 0.
int DrawLinesSurface(const LineRecord* records, int count);
// The outline as four lines, clockwise from (x1, y1), corners as given (not
// ordered): each side ends where the next begins, so no corner is drawn
// twice. The result of DrawLinesSurface.
int DrawBoxSoftware(int x1, int y1, int x2, int y2, int colour);
// The box filled, corners in any order: 0, also when nothing falls inside
// the draw area in software mode; -1 when the graphics layer cannot draw or
// its bracket refuses.
int DrawFillBoxSoftware(int x1, int y1, int x2, int y2, int colour);

}  // namespace vorn
