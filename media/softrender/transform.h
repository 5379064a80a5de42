// Transformed drawing on MemImg images: textured triangles, rotated and
// scaled drawing, and four free corner points (two triangles). Every draw
// maps destination pixels back to source texels in 18-bit fixed point,
// samples the nearest texel and combines it with the destination under the
// draw state, as the unscaled blit does, with its own exact rules.
#pragma once

#include <cstdint>

#include "media/base/util.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"

namespace vorn {

// One triangle corner: destination pixel (x, y) and source texel corner
// (u, v), 0..width and 0..height.
struct TriangleVertex {
    int32_t x, y, u, v;
};

// Fixed point of the transformed drawing: 18 fraction bits.
constexpr int kFixShift = 18;
constexpr int32_t kFixOne = int32_t(1) << kFixShift;
// Triangles: sources, blend graphs and vertex coordinates (and their
// differences) stay below this many pixels, so that every fixed-point value
// fits in 32 bits. Rotated drawing keeps to 32 bits below it too, and takes
// larger sources and centres in 64 bits.
constexpr int kTransformLimit = 8192;

// One row of texels to draw: count pixels from (x0, y), the first at texel
// position (u, v) in fixed point, each next one further by (du, dv). A pixel
// whose u or v, read as unsigned, reaches the source's size is skipped.
struct TexelSpan {
    int32_t y, x0, count;
    uint32_t u, v;
    int32_t du, dv;
};
using TexelSpanSink = void (*)(void* context, const TexelSpan& span);

// The rows of a triangle, top to bottom as the rasteriser walks them (a row
// may come twice where the left edge turns), clipped to area. kDrawRefused
// (no row) for a coordinate, or a difference of two, of 8192 or more in
// magnitude; kDrawDone otherwise, also for a triangle of zero area.
int WalkTriangle(const Rect& area, const TriangleVertex vertices[3], TexelSpanSink sink,
                 void* context);

// Geometry of one rotated drawing: the destination box (clipped), the texel
// position of its top-left pixel, the steps along a row and down the box's
// left column, and the four corners (fixed point, top-left, bottom-left,
// bottom-right, top-right of the source). A source below 8192 pixels a side
// centred within 8191 pixels of the origin, with corners, steps and every
// position of its box inside the 32-bit range, is walked in 32 bits (u0 and
// v0 then hold the unsigned 32-bit values, the steps int32 values). Others
// (a large source, or one shown so small that its box spans 8192 texels, or
// a pixel does) are wide: positions exact in 64 bits, drawn tile by tile.
struct RotaGeometry {
    Rect box;
    int64_t u0, v0;
    int64_t dudx, dvdx;
    int64_t durow, dvrow;
    int64_t cornerX[4], cornerY[4];
    bool wide;
};
// The least scale drawn, as for stretches: a picture of 65535 pixels shown
// in one.
constexpr float kLeastRotaScale = 1.0f / 65536.0f;
// False for a scale that is not a number or infinite, whose magnitude is
// below kLeastRotaScale (0 included) or whose inverse is infinite, an angle
// that is not finite, a source side of 0 or less, or corners and start
// positions beyond 2^61 in fixed point. The box (clipped to area) may be
// empty when true.
bool RotaSetup(const Rect& area, int width, int height, int cx, int cy, float angle, float scale,
               RotaGeometry* out);
// The rows of the box, each starting at the box's left edge, of a geometry
// that is not wide.
void WalkRota(const RotaGeometry& g, TexelSpanSink sink, void* context);

// Draws the triangle of source texels given by vertices onto dest, clipped to
// the draw area. trans and blendGraph as for DrawMemImg; the blend graph is
// read at the texel and must be at least as large as the source. colour is
// carried for the callers and not read. kDrawDone also when nothing is drawn
// by the rules; kDrawRefused for a NULL or invalid image, images of different
// format index, a dest with palette or alpha, a source or blend graph of 8192
// pixels or more in either direction, or a blend graph smaller than the source.
int DrawMemImgTriangle(MemImg* dest, const MemImg* source, const TriangleVertex vertices[3],
                       int trans, const MemImg* blendGraph, int colour);
int DrawMemImgTriangle(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                       const TriangleVertex vertices[3], int trans, const MemImg* blendGraph,
                       int colour);

// Draws source centred on (cx, cy), turned clockwise by angle radians and
// scaled by scale; turn mirrors it left-right (through DrawMemImgModi, so a
// mirror keeps the triangle's bounds). Any size of source draws. Refused
// for the images the triangle refuses other than by size, and for what
// RotaSetup refuses (a scale below 1/65536 included).
int DrawMemImgRota(MemImg* dest, const MemImg* source, int cx, int cy, float angle, float scale,
                   int trans, int turn, const MemImg* blendGraph);
int DrawMemImgRota(const SoftDrawState& state, MemImg* dest, const MemImg* source, int cx, int cy,
                   float angle, float scale, int trans, int turn, const MemImg* blendGraph);

// Draws source onto four points: its top-left, top-right, bottom-left and
// bottom-right corners at (x1, y1) .. (x4, y4), as the triangles (1, 2, 3)
// and (2, 3, 4). Nothing when the points' box, widened by 2 to the top left
// and 4 to the bottom right, misses the draw area.
int DrawMemImgModi(MemImg* dest, const MemImg* source, const int points[8], int trans,
                   const MemImg* blendGraph);
int DrawMemImgModi(const SoftDrawState& state, MemImg* dest, const MemImg* source,
                   const int points[8], int trans, const MemImg* blendGraph);

}  // namespace vorn
