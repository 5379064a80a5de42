#include "media/screen/screen_hooks.h"

#include "media/base/hooks.h"
#include "media/graphics/graphics_hooks.h"
#include "media/screen/draw_2d.h"
#include "media/screen/screen.h"
#include "media/screen/surface_2d.h"

namespace vorn {
namespace {

// The 2D surfaces name surface-data records: they go with them.
void ResetGraphAndSurface2DTables() {
    ClearSurface2DTable();
    ResetGraphicsTables();
}

}  // namespace

void InstallScreenHooks() {
    InstallDraw2DHooks();
    LibraryHooks& h = Hooks();
    h.resetGraphTables = ResetGraphAndSurface2DTables;
    h.applyScreenModeOption = [] {
        if (GetScreenModeChangeOption()) SetUseHardwareRenderFlagBody(0);
    };
    h.requestedScreenBits = [] { return GetRequestedColorBitDepth(); };
    h.initGraphics = [] { return InitDirectDraw(); };
    h.afterStart = [] { SetWaitVSyncFlag(1); };
    h.endGraphics = [] { EndDirectDraw(); };
    h.restoreSurfaces = [] { RestoreMainSurfaces(); };
    h.displayModeChanged = [] { return GetDisplayModeChangedFlag(); };
    h.drawingUsesDirectDraw = [] { return DirectDrawInUse(); };
    h.releaseDirectDraw = [] { EndDirectDrawObject(); };
    h.restoreGraphSystem = [] { InitDirectDrawObject(); };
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
