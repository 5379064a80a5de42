/*
 * Holds the single screen state and the table of neighbour calls, and answers questions about the
 * state through small getters and setters. PublishScreenPlatform copies part of the state into the
 * graphics platform record, so code that changes the object, noDirectDraw, softRender, the size or
 * the requested depth must publish again or that copy goes stale. Publishing also installs or
 * drops the memory-surface device.
 */
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_platform.h"
#include "media/screen/neighbours.h"
#include "media/screen/draw_2d.h"
#include "media/screen/screen.h"
#include "media/screen/screen_surface_device.h"

namespace vorn {

// Allocated on first use and never freed, so the state can still be reached while other static
// objects are destroyed at exit.
ScreenState& Screen() {
    static ScreenState* s = new ScreenState;
    return *s;
}

ScreenNeighbours& Neighbours() {
    static ScreenNeighbours* n = new ScreenNeighbours;
    return *n;
}

void ResetScreenState() {
    ScreenState& s = Screen();
    ResetDraw2DState();
    ReleaseMainSurfaces();
    // Destroyed and built again at the same address, so references obtained from Screen() stay
    // usable. This comes after the surfaces are released, which needs the old state, and before
    // publishing, which then reports the defaults.
    s.~ScreenState();
    new (&s) ScreenState;
    PublishScreenPlatform();
}

// A flip chain takes precedence over the separate surfaces. The pointer is borrowed from the
// state, and is null when there is neither.
ddraw::Surface* PrimarySurface() {
    ScreenState& s = Screen();
    if (s.chain) return &s.chain->Front();
    return s.primary.get();
}

ddraw::Surface* BackSurface() {
    ScreenState& s = Screen();
    if (s.chain) return &s.chain->Back();
    return s.back.get();
}

int DirectDrawInUse() {
    return Screen().object && !Screen().noDirectDraw ? 1 : 0;
}

void PublishScreenObject() {
    const ScreenState& s = Screen();
    // No object counts as missing only while DirectDraw is wanted; with noDirectDraw set its
    // absence is expected.
    GetGraphicsPlatform().directDrawMissing = !s.object && !s.noDirectDraw;
}

void PublishScreenPlatform() {
    const ScreenState& s = Screen();
    GraphicsPlatform& p = GetGraphicsPlatform();
    // Graph management comes up and goes with the screen.
    p.started = s.tablesBuilt != 0;
    p.directDraw = DirectDrawInUse() != 0;
    PublishScreenObject();
    p.softwareRender = s.softRender != 0;
    p.requestedScreenBits = s.requestedBits;
    GetDrawScreenSize(&p.screenWidth, &p.screenHeight);
    p.screenModeOption = GetScreenModeChangeOption();
    // The device makes its surfaces through the DirectDraw object, so it is dropped when
    // DirectDraw is out of use. One already installed is kept, because a new one would know none
    // of the existing surface ids.
    if (!p.directDraw) {
        SetMemorySurfaceDevice(nullptr);
    } else if (!GetMemorySurfaceDevice()) {
        SetMemorySurfaceDevice(MakeScreenSurfaceDevice());
    }
}

void DeleteAllGraphs() {
    InitGraphBody(0);
}

// Each side falls back on its own while it is 0: a width of 800 with height 0 gives 800 x 480.
// Either pointer may be null.
void GetDrawScreenSize(int* width, int* height) {
    const ScreenState& s = Screen();
    if (width) *width = s.width ? s.width : 640;
    if (height) *height = s.height ? s.height : 480;
}

int GetWaitVSyncFlag() {
    return Screen().waitVSync;
}
void SetWaitVSyncFlag(int flag) {
    Screen().waitVSync = flag ? 1 : 0;
}

int SetVistaModeFlag(int flag) {
    // The work surface is chosen once, before the object exists.
    if (Screen().object) return -1;
    Screen().workSurfaceMode = flag ? 1 : 0;
    return 0;
}

int GetUseDirectDrawFlag() {
    return Screen().noDirectDraw ? 0 : 1;
}
int GetRequestedColorBitDepth() {
    return Screen().requestedBits ? Screen().requestedBits : 16;
}
int GetDisplayModeChangedFlag() {
    return Screen().displayModeChanged;
}
int GetSoftRenderFlag() {
    return Screen().softRender;
}
int GetGDIVisibleFlag() {
    return Screen().gdiVisible;
}
int GetScreenModeChangeOption() {
    return Screen().noDirectDraw ? 1 : Screen().modeChangeOption;
}
void SetScreenModeChangeOption(int flag) {
    // Without DirectDraw the option is held at 1, so a request for 0 is stored as 1.
    Screen().modeChangeOption = Screen().noDirectDraw ? 1 : (flag ? 1 : 0);
    PublishScreenPlatform();
}

int GetDirectDrawCaps(ddraw::Caps* out) {
    if (!out) return -1;
    *out = Screen().caps;
    return 0;
}

const PixelFormatDesc* GetOverlayPixelFormat() {
    // Overlay formats: UYVY, YUY2, 5-5-5 and 5-6-5.
    static const PixelFormatDesc table[] = {
        {32, 0x4, 0x59565955, 0, 0, 0, 0, 0},
        {32, 0x4, 0x32595559, 0, 0, 0, 0, 0},
        {32, kPixelFormatRgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
        {32, kPixelFormatRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
    };
    const ScreenState& s = Screen();
    int w, h;
    GetDrawScreenSize(&w, &h);
    // An index outside the table means no overlay. The screen must also be at least 640 x 400:
    // index 2 at 640 x 480 gives the 5-5-5 entry, at 640 x 399 null.
    if (s.overlayIndex < 0 || s.overlayIndex > 3 || w < 640 || h < 400) return nullptr;
    return &table[s.overlayIndex];
}

ddraw::Surface* GetDrawTargetSurface() {
    ScreenState& s = Screen();
    return s.workSurfaceMode && s.work ? s.work.get() : PrimarySurface();
}
ddraw::Surface* GetWorkSurface() {
    return Screen().sysWork[0].get();
}

uint64_t GetFrameCounter() {
    return Screen().frameCounter;
}
int GetScreenRefreshRate() {
    return Screen().measuredRefresh;
}
int GetScreenFrameTime() {
    return Screen().frameTime;
}
int GetMinVSyncInterval() {
    return Screen().minVSyncInterval;
}
int GetGdiBlitFlag() {
    return Screen().gdiBlit;
}
void SetMultithreadFlag(int flag) {
    Screen().multithread = flag ? 1 : 0;
}

}  // namespace vorn
