#include "media/media.h"

#include "media/font/font_data.h"
#include "media/font/font_hooks.h"
#include "media/font/font_host.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_hooks.h"
#include "media/graphics/surface_data.h"
#include "media/input/input_hooks.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/screen/screen_hooks.h"
#include "media/softrender/box_line.h"
#include "media/sound/sound_play.h"

namespace vorn {
namespace {

uint32_t g_savedTransColor = 0;

// The draw state feeds the OpenGL device's inputs.
void FeedGpuInputs(const DrawState& s) {
    GpuDrawInputs& in = GetGpuDrawInputs();
    in.blendMode = s.blendMode;
    in.blendParam = s.blendParam;
    in.bright = s.bright;
    in.drawMode = s.drawMode;
    in.areaLeft = s.area.left;
    in.areaTop = s.area.top;
    in.areaRight = s.area.right;
    in.areaBottom = s.area.bottom;
    UpdateDrawDiffuseColor();
}

// The software screen's image of the back or front screen.
MemImg* ScreenImage(int target) {
    ScreenState& s = Screen();
    if (!s.softImages) return nullptr;
    MemImg* image = target == kDrawFrontScreen ? &s.frontImg : &s.backImg;
    return IsMemImgValid(image) ? image : nullptr;
}

// The draw state's part of the screen set-up and mode changes.
void InstallDrawHooks() {
    DrawStateLinks& links = GetDrawStateLinks();
    links.drawInputsChanged = FeedGpuInputs;
    links.setTextureFilter = SetDirect3DTextureFilter;
    links.setViewport = [](const Rect& r) {
        return SetDirect3DViewport(r.left, r.top, r.right, r.bottom);
    };
    links.setMatrices = [](const DrawState& s) {
        SetDeviceWorldMatrix(s.world, 0);
        SetDeviceViewMatrix(s.view);
        return SetDeviceProjectionMatrix(s.projection);
    };
    links.setBlendGraphTexture = [](int graph, int param, int range) {
        int texture = 0;
        if (const GraphData* g = GetGraphData(graph); g && !g->Parts.empty()) {
            if (const SurfaceData* d = GetSurfaceData(g->Parts.front().handle))
                texture = d->SurfaceId;
        }
        return SetBlendGraphTexture(texture, param, range);
    };
    links.recreateFonts = [] { RecreateAllFonts(); };

    ScreenNeighbours& n = Neighbours();
    n.startGraphManagement = InitGraphManageBody;
    n.endGraphManagement = [] { EndGraphManageBody(); };
    n.setUse3D = [](int flag) { SetUse3DFlagBody(flag); };
    n.reselectDrawTarget = [] {
        const int target = GetDrawScreenBody();
        SetDrawScreenBody(kDrawBackScreen);
        SetDrawScreenBody(kDrawFrontScreen);
        SetDrawScreenBody(target);
    };
    n.clearBackThenFront = [] {
        const int target = GetDrawScreenBody();
        SetDrawScreenBody(kDrawBackScreen);
        ClearDrawScreenBody();
        SetDrawScreenBody(target);
    };
    n.saveTransColor = [] { g_savedTransColor = GetGraphCreateSettings().transColor; };
    n.restoreTransColor = [] { GetGraphCreateSettings().transColor = g_savedTransColor; };

    GetFontHost().drawTarget = GetDrawTargetImage;
    SetScreenDrawImage(ScreenImage);
    SetBoxDrawTarget(DrawTargetBoxes());
}

}  // namespace

void InstallMediaHooks() {
    InstallGraphTableHooks();
    InstallFontTableHooks();
    InstallInputHooks();
    // Before the screen's: its 2D path puts its own box and text targets
    // over the draw state's software ones.
    InstallDrawHooks();
    InstallScreenHooks();
    InstallSoundHooks();
    // After the screen: the device starts once graphics run, and a device
    // that cannot start leaves the library running without it.
    InstallGpuHooks();
}

}  // namespace vorn
