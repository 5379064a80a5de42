#include "media/screen/screen_hooks.h"

#include "media/base/hooks.h"
#include "media/graphics/graphics_hooks.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/draw_self_test.h"
#include "media/graphics/draw_state.h"
#include "media/screen/draw_2d.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/screen/screen_log.h"
#include "media/screen/surface_2d.h"

namespace vorn {
namespace {

// The 2D surfaces name surface-data records: they go with them.
void ResetGraphAndSurface2DTables() {
    ClearSurface2DTable();
    ResetGraphicsTables();
}

// The screen beneath the graphics system's start, end and display restore.
void FillGraphicsSystemLinks() {
    GraphicsSystemLinks& l = GetGraphicsSystemLinks();
    l.initScreen = InitDirectDraw;
    l.endScreen = [] { EndDirectDraw(); };
    l.softwareRender = GetSoftRenderFlag;
    l.useSoftwareRender = [] { SetUseHardwareRenderFlagBody(0); };
    l.releaseMainSurfaces = ReleaseMainSurfaces;
    l.rebuildScreen = [] {
        if (Screen().gdiVisible) {
            RestoreDisplayModeSetup();
        } else {
            EndDirectDrawObject();
            InitDirectDrawObject();
        }
    };
    l.createOutputSurfaces = [] {
        CreateOutputSurfaces();
        ApplyPalette();
    };
    l.selectScreenTarget = [](int target) { SetDrawScreenTarget(target, target); };
    l.flipScreen = [] { FlipScreenBody(); };
}

// Start-up after the started flag: vertical sync on, the on-screen log, then
// the back and the front screen selected as draw screen.
void AfterStart() {
    SetWaitVSyncFlag(1);
    InitScreenLog();
    SetDrawScreenBody(kDrawBackScreen);
    SetDrawScreenBody(kDrawFrontScreen);
}

// The desktop changed in a way the screen can follow: the screen's colour
// format read again and every surface made anew. Movies decode into graphs,
// whose surfaces the rebuild restores: there are no movie surfaces of their
// own to release first.
void FollowDisplayChange() {
    LogColorFormatInfo();
    RestoreGraphSystem();
    Hooks().resumeMovies();
}

// The only window timer is the work-surface mode's, which runs on the OS of
// id 264 alone; none is started here.
void NoWindowTimer(int) {}

}  // namespace

void InstallScreenHooks() {
    InstallDraw2DHooks();
    FillGraphicsSystemLinks();
    InstallGraphicsSystemHooks();
    LibraryHooks& h = Hooks();
    h.resetGraphTables = ResetGraphAndSurface2DTables;
    h.applyScreenModeOption = [] {
        if (GetScreenModeChangeOption()) SetUseHardwareRenderFlagBody(0);
    };
    h.requestedScreenBits = [] { return GetRequestedColorBitDepth(); };
    h.afterStart = AfterStart;
    h.drawSelfTest = RunDrawSelfTest;
    h.endScreenLog = EndScreenLog;
    Neighbours().setupScreenLog = [] { InitScreenLog(); };
    h.applyGdiVisibleRequest = [] { SetGDIVisibleFlag(GetGDIVisibleFlag()); };
    h.gdiVisibleRequested = GetGDIVisibleFlag;
    h.followDisplayChange = FollowDisplayChange;
    h.windowTimer = NoWindowTimer;
    h.restoreSurfaces = [] { RestoreMainSurfaces(); };
    h.displayModeChanged = [] { return GetDisplayModeChangedFlag(); };
    h.drawingUsesDirectDraw = [] { return DirectDrawInUse(); };
    h.releaseDirectDraw = [] { EndDirectDrawObject(); };
    h.screenState = [](int* width, int* height, int* bits) {
        GetDrawScreenSize(width, height);
        *bits = Screen().bits ? Screen().bits : GetRequestedColorBitDepth();
    };
    h.resetScreenMode = [] { return ChangeScreenMode(-1, -1, -1, 1, -1) < 0 ? -1 : 0; };
    h.paintWindow = [](int started) {
        if (started) ShowFrontScreen(0);
    };
}

}  // namespace vorn
