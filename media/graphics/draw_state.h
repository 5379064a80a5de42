// The draw state of the graphics layer (target, clip area, draw and blend
// modes, blend graph, bright, transparent colour) and the drawing front end
// that hands each drawing call to one of three paths: the OpenGL path for
// texture graphs, the 2D-surface path, or the software renderer.
// Library-internal: callers hold the library lock.
#pragma once

#include <cstdint>
#include <memory>

#include "media/base/util.h"
#include "media/image/mem_img.h"

namespace vorn {

struct GraphData;

constexpr int kDrawBackScreen = -2;
constexpr int kDrawFrontScreen = -4;

struct DrawState {
    int target = kDrawBackScreen;
    Rect targetScreenRect{};  // where the target lies on the screen (window-mode front screen)
    Rect requestedArea{};     // the last SetDrawArea arguments, before clamping
    Rect area{};              // the clip area, right and bottom exclusive
    float areaF[4] = {};
    int targetWidth = 0, targetHeight = 0;
    int drawMode = 0;
    int blendMode = 0;
    int blendParam = 0;
    int blendGraph = -1;
    int borderParam = 0, borderRange = 0;
    uint32_t bright = 0xFFFFFF;
    int maskScreen = 0, maskInUse = 0;
    int emptyArea = 0;
    float world[16] = {}, view[16] = {}, projection[16] = {}, viewport[16] = {};
};

DrawState& GetDrawState();
// The start values of graphics management.
void ResetDrawState();
// Hands area, blend mode, parameter and bright to the software renderer and
// the OpenGL inputs.
void PublishDrawState();

// What the draw state tells the OpenGL device and the window.
// InstallMediaHooks fills every slot, and the library refuses to start while
// one is empty. Before that (options set before LibraryInit) the draw state
// tells no one of its inputs and blend graph: there is nothing to tell yet.
struct DrawStateLinks {
    // Blend mode, parameter, bright, filter or area changed.
    void (*drawInputsChanged)(const DrawState&) = nullptr;
    int (*setTextureFilter)(int drawMode) = nullptr;
    int (*setBlendGraphTexture)(int graph, int borderParam, int borderRange) = nullptr;
    // A texture graph's blend values for the 2D path (GraphBlendValues).
    const MemImg* (*textureBlendValues)(const GraphData& graph, MemImg* values) = nullptr;
    // The 2D path's blend graph and coverage table.
    void (*blendGraphChanged)(int graph, int borderParam, int borderRange) = nullptr;
    int (*setViewport)(const Rect& area) = nullptr;
    int (*setMatrices)(const DrawState&) = nullptr;
    void (*recreateFonts)() = nullptr;
    // Parts of a graph brought back after the display lost them.
    void (*restoreGraphSurfaces)(int graph) = nullptr;

    template <class V>
    void EachSlot(V&& v) {
#define VORN_SLOT(name) v(name, "DrawStateLinks::" #name)
        VORN_SLOT(drawInputsChanged);
        VORN_SLOT(setTextureFilter);
        VORN_SLOT(setBlendGraphTexture);
        VORN_SLOT(textureBlendValues);
        VORN_SLOT(blendGraphChanged);
        VORN_SLOT(setViewport);
        VORN_SLOT(setMatrices);
        VORN_SLOT(recreateFonts);
        VORN_SLOT(restoreGraphSurfaces);
#undef VORN_SLOT
    }
    static constexpr int kSlotCount = 9;
};
static_assert(sizeof(DrawStateLinks) == DrawStateLinks::kSlotCount * sizeof(void (*)()));
DrawStateLinks& GetDrawStateLinks();

// A string handed to the drawing paths. software draws it without the
// OpenGL device onto the current target (the font layer's drawing); the 2D
// and software paths run it.
struct StringDraw {
    int x = 0, y = 0;
    bool extend = false;  // scaled by xScale and yScale
    double xScale = 1.0, yScale = 1.0;
    const char* text = nullptr;
    uint32_t colour = 0;
    int font = -1;
    uint32_t edgeColour = 0;
    int vertical = 0;
    int (*software)(const StringDraw&) = nullptr;
};
// What the 2D and software paths do with a string: its software drawing.
int DrawStringInSoftware(const StringDraw& s);

// One way of drawing. Every call is made with the draw state already in
// force; the default of each call refuses (-1).
class DrawPath {
  public:
    virtual ~DrawPath() = default;
    virtual int DrawGraph(int x, int y, int graph, int trans);
    // Mirrored when x1 > x2 or y1 > y2.
    virtual int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans);
    virtual int DrawRotaGraph(double x, double y, double scale, double angle, int graph, int trans,
                              int turn);
    // corners: x, y of top-left, top-right, bottom-left, bottom-right.
    virtual int DrawModiGraph(const float corners[8], int graph, int trans);
    // colour: the caller's colour code of the screen.
    virtual int DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
    virtual int DrawString(const StringDraw& s);
    // rect filled with 0x00RRGGBB (the subtract passes' white).
    virtual int FillBoxRgb(const Rect& rect, uint32_t rgb);
    // Makes target (-2, -4 or a graph) the place drawing goes to.
    virtual int SelectTarget(int target);
    virtual int ClearTarget();
    // Copies rect of the target (inside it) to the graph's top-left; flag as
    // GetDrawScreenGraphBody's.
    virtual int CaptureToGraph(const Rect& rect, int graph, int flag);
    // The front screen kept in software and copied to the window.
    virtual int FrontScreenReadFlag() { return 0; }
    virtual void ReadFrontScreenToSoftScreen() {}
    virtual void UpdateFrontScreenRect(const Rect& rect) { (void)rect; }
};

enum : int { kPathTexture = 0, kPath2D = 1, kPathSoftware = 2, kPathCount = 3 };
// NULL puts the built-in path back: the texture path refuses until the
// OpenGL drawing is installed; the 2D and software paths draw software
// graphs (plain and stretched) onto software graphs and the screen image of
// SetScreenDrawImage.
void SetDrawPath(int kind, std::shared_ptr<DrawPath> path);
DrawPath& GetDrawPath(int kind);

// The software image of the back or front screen for the built-in paths
// (NULL: none).
void SetScreenDrawImage(MemImg* (*image)(int target));
// For the start-up check: a path of the kind was installed, and the screen's
// images were linked.
bool DrawPathInstalled(int kind);
bool ScreenDrawImageLinked();
// The current draw target as a MemImg (a view of a graph's pixels or the
// screen image); NULL when it has none.
MemImg* GetDrawTargetImage();
// Boxes and lines on GetDrawTargetImage(), for SetBoxDrawTarget.
class BoxDrawTarget;
BoxDrawTarget* DrawTargetBoxes();
// The graph's pixels as a view; NULL for a graph without a software image.
MemImg* GraphSoftImage(int graph, MemImg* view);

// --- setters and getters ---
int SetDrawScreenBody(int target);
int GetDrawScreenBody();
int SetDrawAreaBody(int x1, int y1, int x2, int y2);
// The part of a width x height front screen that lies on the desktop, for a
// window whose client area is client (desktop sizes of 0: unknown). Only a
// window that begins left of or above the desktop is cut.
Rect FrontScreenOnDesktop(const Rect& client, int desktopWidth, int desktopHeight, int width,
                          int height);
int GetDrawAreaBody(Rect* out);
int SetDrawTargetScreenRect(const Rect& rect);
int SetDrawModeBody(int mode);
int GetDrawModeBody();
int SetDrawBlendModeBody(int mode, int param);
int GetDrawBlendModeBody(int* mode, int* param);
int SetBlendGraphBody(int graph, int borderParam, int borderRange);
int SetDrawBrightBody(int red, int green, int blue);
int SetDrawBrightPacked(uint32_t rgb);
int GetDrawBrightBody(int* red, int* green, int* blue);
int SetUse3DFlagBody(int flag);
int GetUse3DFlagBody();
int SetTransColorBody(int red, int green, int blue);
int GetTransColorBody(int* red, int* green, int* blue);
int GetScreenStateBody(int* width, int* height, int* depth);
int IsDirect3DDrawActive();
// Always -1: no mask screen is ever made.
int SetUseMaskScreenFlag(int flag);
int ClearDrawScreenBody();
// The matrices of the current target computed again and, while OpenGL runs,
// given to the device.
void RecomputeDrawMatrices();
// Copies (x1, y1, x2, y2) of the draw target into the graph. flag unused.
int GetDrawScreenGraphBody(int x1, int y1, int x2, int y2, int graph, int flag);

// --- drawing entries ---
int DrawGraphBody(int x, int y, int graph, int trans);
int DrawExtendGraphBody(int x1, int y1, int x2, int y2, int graph, int trans);
int DrawRotaGraphBody(double x, double y, double scale, double angle, int graph, int trans,
                      int turn);
// Corners in the order top-left, top-right, bottom-right, bottom-left.
int DrawModiGraphBody(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                      float y4, int graph, int trans);
int DrawTurnGraphBody(int x, int y, int graph, int trans);
int DrawRectGraphBody(int x, int y, int srcX, int srcY, int width, int height, int graph, int trans,
                      int turn);
int DrawRectExtendGraphBody(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth,
                            int srcHeight, int graph, int trans);
int DrawBlendGraphBody(int x, int y, int graph, int trans, int blendGraph, int borderParam,
                       int borderRange);
int DrawBoxBody(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
// The string entries once the text and the font are known good: fontSize is
// the font's size, for the rectangle the software front screen copies.
int DrawStringFront(const StringDraw& s, int fontSize);

// --- graphics management ---
int InitGraphManageBody();
int EndGraphManageBody();
int IsGraphManageStarted();
// Marks graph management not started (library start and end); the restore
// callback stays.
void ResetGraphManage();
// The graphics-started flag, as the graphics system's start and end set it.
void SetGraphManageStarted(int started);
int SetRestoreGraphCallbackBody(void (*callback)());
int IsRestoreGraphCallbackSet();
int ReloadFileGraphAllBody();
int ReloadAllFileGraphs();
int RestoreAllGraphs();
int RestoreGraphSurfaces(int graph);
// Each lost surface of the graph restored where it is.
void RestoreGraphSurfacesInPlace(int graph);
int RestoreAllGraphSurfaces();

}  // namespace vorn
