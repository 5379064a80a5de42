#include "media/media.h"

#include <memory>

#include "media/font/font_data.h"
#include "media/font/font_hooks.h"
#include "media/font/font_host.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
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

// Texture graphs, boxes and captures on the OpenGL path.
class GpuPath final : public DrawPath {
  public:
    int DrawGraph(int x, int y, int graph, int trans) override {
        return DrawGraphDirect3D(float(x), float(y), graph, trans, 1);
    }
    int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans) override {
        return DrawExtendGraphDirect3D(float(x1), float(y1), float(x2), float(y2), graph, trans,
                                       1);
    }
    int DrawRotaGraph(double x, double y, double scale, double angle, int graph, int trans,
                      int turn) override {
        return DrawRotaGraphDirect3D(float(x), float(y), scale, angle, graph, trans, turn);
    }
    int DrawModiGraph(const float c[8], int graph, int trans) override {
        return DrawModiGraphDirect3D(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], graph, trans);
    }
    int DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) override {
        // The path takes 0x00RRGGBB; the caller gave the screen's colour code.
        int r = 0, g = 0, b = 0;
        GetColorRGB(colour, &r, &g, &b);
        const uint32_t rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        return fill ? DrawFillBoxDirect3D(x1, y1, x2, y2, rgb) : DrawBoxDirect3D(x1, y1, x2, y2, rgb);
    }
    int FillBoxRgb(const Rect& r, uint32_t rgb) override {
        return DrawFillBoxDirect3D(r.left, r.top, r.right, r.bottom, rgb);
    }
    int SelectTarget(int target) override { return SelectDirect3DDrawTarget(target); }
    int ClearTarget() override { return ClearGraphTargetDirect3D(0); }
    int CaptureToGraph(const Rect& r, int graph) override {
        return CaptureDrawScreenToGraph(r.left, r.top, r.right, r.bottom, graph);
    }
};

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
    SetDrawPath(kPathTexture, std::make_shared<GpuPath>());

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
