#include "media/media.h"

#include <algorithm>
#include <memory>

#include "media/base/hooks.h"
#include "media/base/lock.h"
#include "media/font/font_data.h"
#include "media/font/font_hooks.h"
#include "media/font/font_host.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_path.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_hooks.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/movie_link.h"
#include "media/input/input.h"
#include "media/input/input_hooks.h"
#include "media/movie/entries.h"
#include "media/screen/draw_2d.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/screen/screen_hooks.h"
#include "media/screen/surface_2d.h"
#include "media/softrender/box_line.h"
#include "media/sound/sound_play.h"
#include "media/system/library.h"
#include "platform/video/video.h"

namespace vorn {
namespace {

uint32_t g_savedTransColor = 0;
// The default font's settings across a screen-mode change.
DefaultFontSettings g_savedDefaultFont;
bool g_defaultFontSaved = false;

// The software screen's image of the back or front screen.
MemImg* ScreenImage(int target) {
    ScreenState& s = Screen();
    if (!s.softImages) return nullptr;
    MemImg* image = target == kDrawFrontScreen ? &s.frontImg : &s.backImg;
    return IsMemImgValid(image) ? image : nullptr;
}

// The screen layer's 2D path: graphs drawn on the draw target through its
// surfaces or its software images.
class Surface2DPath final : public DrawPath {
  public:
    int DrawGraph(int x, int y, int graph, int trans) override {
        return DrawGraphSurface2D(x, y, graph, trans);
    }
    // Strings on the 2D path are drawn in software onto the target.
    int DrawString(const StringDraw& s) override { return DrawString2D(s); }
    int SelectTarget(int target) override {
        return SetDrawScreenTarget(target, GetDrawScreenTarget());
    }
    int ClearTarget() override { return ClearDrawTarget2D(); }
    int CaptureToGraph(const Rect& r, int graph, int /*flag*/) override {
        // The transfer takes a rectangle of the graph's size.
        int w = 0, h = 0;
        if (GetGraphSizeBody(graph, &w, &h) != 0) return -1;
        return TransferScreenToGraph(r.left, r.top, std::min(r.right, r.left + w),
                                     std::min(r.bottom, r.top + h), graph);
    }
    int FrontScreenReadFlag() override { return GetFrontScreenReadFlag(); }
    void ReadFrontScreenToSoftScreen() override { vorn::ReadFrontScreenToSoftScreen(); }
    void UpdateFrontScreenRect(const Rect& r) override { vorn::UpdateFrontScreenRect(r); }
};

// The draw state's part of the screen set-up and mode changes.
void InstallDrawHooks() {
    // Boxes get the screen's colour code split into its channels.
    InstallGpuDrawPath(
        [](uint32_t colour) {
            int r = 0, g = 0, b = 0;
            GetColorRGB(colour, &r, &g, &b);
            return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        },
        [] { return Screen().backgroundColor; });
    DrawStateLinks& links = GetDrawStateLinks();
    links.recreateFonts = [] { RecreateAllFonts(); };
    // A texture graph's parts are OpenGL surfaces; the others' the 2D
    // surfaces it owns.
    links.restoreGraphSurfaces = [](int graph) {
        const GraphData* g = GetGraphData(graph);
        if (!g) return;
        if (g->Flags.TextureFlag) {
            RestoreGraphSurfaces3D(*g);
        } else {
            RestoreGraphSurfaces2D(graph);
        }
    };
    links.blendGraphChanged = [](int graph, int param, int range) {
        SetBlendGraph2D(graph);
        SetBlendGraphBorderTable(graph, param, range);
    };
    SetDrawPath(kPath2D, std::make_shared<Surface2DPath>());

    ScreenNeighbours& n = Neighbours();
    n.startDirect3D = [] { InitDirect3D(); };
    n.endDirect3D = [] { EndDirect3D(); };
    n.setSystemMemGraphs = [](int flag) { SetSystemMemGraphCreateFlag(flag); };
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
    n.saveDefaultFont = [] {
        g_defaultFontSaved = IsFontHandleValid(GetDefaultFontHandle()) != 0;
        if (g_defaultFontSaved) g_savedDefaultFont = GetDefaultFontSettings();
    };
    n.restoreDefaultFont = [] {
        if (g_defaultFontSaved) SetDefaultFontSettings(g_savedDefaultFont);
    };
    n.saveTransColor = [] { g_savedTransColor = GetGraphCreateSettings().transColor; };
    n.restoreTransColor = [] { GetGraphCreateSettings().transColor = g_savedTransColor; };

    // The screen's own links are filled by its hooks.
    GraphicsSystemLinks& system = GetGraphicsSystemLinks();
    system.releaseDirect3D = [] { ReleaseDirect3DObject(); };
    system.endDirectInput = [] { EndDirectInput(); };
    system.createDirect3D = [] { CreateDirect3DObject(); };
    system.resetFonts = ResetFontTables;
    system.initFonts = [] { InitFontToHandleBody(); };
    system.deleteDefaultFont = [] { DeleteFontToHandle(GetDefaultFontHandle()); };

    GetFontHost().drawTarget = GetDrawTargetImage;
    SetScreenDrawImage(ScreenImage);
    SetBoxDrawTarget(DrawTargetBoxes());

    // The window moved: a front-screen target follows it on the desktop.
    Hooks().clientRectChanged = [](int left, int top, int right, int bottom) {
        if (GetDrawScreenBody() != kDrawFrontScreen) return;
        SetDrawTargetScreenRect(Rect{left, top, right, bottom});
        const Rect area = GetDrawState().area;
        SetDrawAreaBody(area.left, area.top, area.right, area.bottom);
    };
}

// The first empty slot of the tables beneath the graphics system, then of
// the single links that the graphics layers are given.
const char* FirstEmptyLink() {
    if (const char* empty = FirstEmptySlot(Neighbours())) return empty;
    if (const char* empty = FirstEmptySlot(GetGraphicsSystemLinks())) return empty;
    if (const char* empty = FirstEmptySlot(GetDrawStateLinks())) return empty;
    if (const char* empty = FirstEmptySlot(GetFontHost())) return empty;
    const struct {
        bool filled;
        const char* name;
    } links[] = {
        {DrawPathInstalled(kPathTexture), "DrawPath (texture)"},
        {DrawPathInstalled(kPath2D), "DrawPath (2D)"},
        {ScreenDrawImageLinked(), "SetScreenDrawImage"},
        {GetBoxDrawTarget() != nullptr, "SetBoxDrawTarget"},
        {BackScreenSurfaceLinked(), "SetBackScreenSurfaceLink"},
        {MovieLinkInstalled(), "SetMovieLink"},
        {video::LogSinkSet(), "video::SetLogSink"},
    };
    for (const auto& link : links)
        if (!link.filled) return link.name;
    return nullptr;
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
    InstallGpuStringHooks();
    // Texture drawing on the screen lands in the back surface the screen shows.
    SetBackScreenSurfaceLink(BackSurface);
    // Last: it wraps the graph-table reset so that movies go with their graphs.
    InstallMovieHooks();
    Hooks().firstEmptyLink = FirstEmptyLink;
}

int LibraryInit() {
    if (GetLibraryStartedFlag()) return 0;
    return Locked([] {
        // A program that installed nothing gets the library's own hooks; one
        // that installed some of its own must fill them all.
        if (AllSlotsEmpty(Hooks())) InstallMediaHooks();
        return LibraryInitBody();
    });
}

}  // namespace vorn
