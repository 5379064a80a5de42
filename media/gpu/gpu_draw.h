// Drawing through the OpenGL path: texture graphs, boxes, the draw target
// and screen capture. The drawing front end calls these for graphs held as
// textures (GraphCreateFlags::TextureFlag) while Direct3D runs; the draw
// state comes from GetGpuDrawInputs(). Library-internal: callers hold the
// library lock.
#pragma once

#include <cstdint>

namespace vorn {

// The graph's top-left at (x, y); integer: x and y are whole numbers.
// 0 (also when nothing shows or drawing is suspended), -1 without Direct3D
// or for a bad graph.
int DrawGraphDirect3D(float x, float y, int graph, int trans, int integer);
// Stretched so that its corners land on (x1, y1) and (x2, y2) (mirrored
// when x2 < x1 or y2 < y1). -1 for an empty rectangle.
int DrawExtendGraphDirect3D(float x1, float y1, float x2, float y2, int graph, int trans,
                            int integer);
// Rotated (radians, clockwise) and scaled about its centre at (x, y);
// turn mirrors it horizontally. -1 for scale 0.
int DrawRotaGraphDirect3D(float x, float y, double scale, double angle, int graph, int trans,
                          int turn);
// On four corners: top-left, top-right, bottom-left, bottom-right.
int DrawModiGraphDirect3D(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, int graph, int trans);
// The same on whole-number corners; an upright rectangle draws as
// DrawExtendGraphDirect3D, and under a blend graph each part is drawn at once
// as two affine triangles.
int DrawModiGraphIntDirect3D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                             int graph, int trans);

// Boxes, right and bottom exclusive; rgb is 0x00RRGGBB (the front end
// splits the screen colour code). 0, or -1 without Direct3D.
int DrawFillBoxDirect3D(int x1, int y1, int x2, int y2, uint32_t rgb);
int DrawBoxDirect3D(int x1, int y1, int x2, int y2, uint32_t rgb);

// Strings with a font handle, colours as screen colour codes, clipped to
// the software renderer's draw area. 0, or -1 without Direct3D, while
// drawing is suspended or for a bad font.
int DrawStringDirect3D(int x, int y, const char* text, uint32_t colour, int font,
                       uint32_t edgeColour, int vertical);
int DrawExtendStringDirect3D(int x, int y, double scaleX, double scaleY, const char* text,
                             uint32_t colour, int font, uint32_t edgeColour, int vertical);
// Lets new fonts cache their glyphs in a texture graph while Direct3D runs
// (fonts made while it does not keep the bitmap cache).
void InstallGpuStringHooks();

// Draws from now on into the graph (a texture graph made as a draw target),
// or into the path's screen target for -4 (front screen: each draw ends the
// scene) and -2 (back screen). -1 for a graph that cannot be drawn into.
int SelectDirect3DDrawTarget(int target);
// Clears a graph draw target to the colour (alpha 0). 0 when the target is
// the screen.
int ClearGraphTargetDirect3D(uint32_t rgb);
// The target SelectDirect3DDrawTarget last chose: -4, -2 or a graph.
int Direct3DDrawTarget();
// Copies (x1, y1)-(x2, y2) of the draw screen into the texture graph's
// top-left, by the first of the capture methods that works (the one that
// worked last for this kind of graph first). Flag 0 lets a front-screen
// capture in window mode reach past the draw target, to the desktop's size.
// -1 when every method failed (a rectangle outside the source or larger
// than the graph fails them all); 0 while drawing is suspended.
int CaptureDrawScreenToGraph(int x1, int y1, int x2, int y2, int graph, int flag);

}  // namespace vorn
