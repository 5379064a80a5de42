// Drawing on the 2D path: the draw target (a software MemImg, a screen
// surface or a graph), the surface-draw bracket that lays a MemImg over a
// locked target and source for the software renderer, graph drawing and
// clearing, the blend graph, transfers of the draw screen into graphs and
// screen saves. Library-internal: the entries are in media/screen/entries.h.
#pragma once

#include <cstdint>

#include "media/base/util.h"
#include "media/image/mem_img.h"

namespace vorn {

struct GraphData;
struct StringDraw;

// Draw targets that are not graphs.
enum : int { kDrawScreenFront = -4, kDrawScreenBack = -2 };

// ---- draw target ----
// newTarget: the front or back screen or a graph handle. 0, or -1 for a
// handle that names no graph (the target then stays).
int SetDrawScreenTarget(int newTarget, int oldTarget);
int GetDrawScreenTarget();
// The MemImg drawing goes to in software rendering (the software front or
// back screen, or the graph's pixels); NULL when drawing goes to surfaces.
MemImg* DrawTargetMemImg();
// Its Z buffer, or NULL.
MemImg* DrawTargetZMemImg();
// The target's size (the screen's for the screens, else the graph's); 0 x 0
// when the target graph is gone.
void GetDrawTargetSize(int* width, int* height);
// 1 when the renderer draws on DrawTargetMemImg itself (no bracket needed).
int SoftwareDrawing();

// ---- blend graph ----
// The graph whose pixels steer blending (-1: none), set by the draw state.
void SetBlendGraph2D(int graph);
// Its blend values, one byte a pixel (GraphBlendValues); NULL with no blend
// graph, a texture graph or pixels that cannot be read.
const MemImg* GetBlendGraphMemImg();
// Coverage table of the renderer's draw state for border parameter and range.
int SetBlendGraphBorderTable(int graph, int borderParam, int borderRange);

// ---- the surface-draw bracket ----
enum : int {
    kBracketReady = 0,
    kBracketEmpty = -1,   // the destination clipped to the draw area is empty
    kBracketFailed = -2,  // target or source could not be locked: draw nothing
};
// Outside software drawing: clips dest to the draw area and the target,
// lays SurfaceDrawTargetMemImg over the locked target (in draw-target
// coordinates) and, with a source graph, SurfaceDrawSourceMemImg over its
// first part (in part coordinates). In software drawing both are the
// software images and nothing is locked. EndSurfaceDraw follows only a
// kBracketReady result. colour (may be NULL) is a screen-format value.
int BeginSurfaceDraw(const GraphData* source, const Rect& dest, int writeOnly, uint32_t* colour);
// The bracket with a surface-data record as the source: *wholeSource is an
// image of the whole record, locked until EndSurfaceDraw, when its pixels
// are held by the memory-surface device, and NULL when they are a software
// image (read them there). kBracketFailed for a bad handle too.
int BeginSurfaceDrawFromSurface(int surface, const Rect& dest, const MemImg** wholeSource);
int EndSurfaceDraw();
MemImg* SurfaceDrawTargetMemImg();
MemImg* SurfaceDrawSourceMemImg();

// ---- drawing ----
// The graph's first part at (x, y) on the draw target. 0 (also when it lies
// outside the draw area), -1 for a bad handle or a failed bracket.
int DrawGraphSurface2D(int x, int y, int graph, int trans);
// A string on the draw target: in software drawing straight onto its image,
// otherwise inside the bracket over the draw area (a scaled one on a surface
// through the bracket of its own drawing). 0 also when the area is empty; -1
// when the bracket fails or the font layer refuses.
int DrawString2D(const StringDraw& s);
// The target filled with the background colour, its Z buffer with 0xFFFF.
int ClearDrawTarget2D();
// Colour of ClearDrawTarget2D, 0x00RRGGBB.
void SetBackgroundColor2D(uint32_t rgb);

// ---- transfers and saves ----
// The draw target's rectangle into the graph's first part; -1 unless the
// rectangle is non-empty, has the graph's size and lies inside the target.
int TransferScreenToGraph(int x1, int y1, int x2, int y2, int graph);
// type 0 BMP, 1 JPEG, 2 PNG. The rectangle is clipped to the draw area.
int SaveDrawScreenToFileBody(int x1, int y1, int x2, int y2, const char* fileName, int type,
                             int jpegQuality, int jpegOption, int pngLevel);

// ---- presentation ----
int FlipScreenBody();
int TransferBackScreenToWindowBody();
// count vertical blanks (0: until the next one starts). -1 without DirectDraw.
int WaitVerticalBlanks(int count);
// One vertical-sync wait that keeps the minimum interval since the last one.
void WaitVSyncInterval();
// (0, 0, screen width, screen height): the window shows the picture there.
void GetScreenRectOnDesktop(Rect* rect);
// Set by each software transfer to the window; drawing to the front screen
// first reads the window back while it is set.
int GetFrontScreenReadFlag();
// After drawing on the front screen in software rendering: the window shows it.
int UpdateFrontScreenRect(const Rect& rect);
int ReadFrontScreenToSoftScreen();

// Library hooks of this layer (box target, font target); state back to the start.
void InstallDraw2DHooks();
void ResetDraw2DState();

}  // namespace vorn
