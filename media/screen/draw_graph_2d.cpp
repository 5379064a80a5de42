// Graphs drawn and the draw target cleared on the 2D path; the box and
// string layers' view of the draw target.
#include "media/font/font_host.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"
#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/screen/screen_surface_device.h"
#include "media/screen/surface_2d.h"
#include "media/softrender/box_line.h"

namespace vorn {
namespace {

class Draw2DBoxTarget final : public BoxDrawTarget {
  public:
    bool CanDraw() override { return ScreenUp() != 0; }
    MemImg* SoftwareImage() override { return SoftwareDrawing() ? DrawTargetMemImg() : nullptr; }
    MemImg* BeginSurfaceDraw(const Rect& target, bool fill, uint32_t* colour) override {
        if (vorn::BeginSurfaceDraw(nullptr, target, fill ? 1 : 0, colour) != kBracketReady)
            return nullptr;
        return SurfaceDrawTargetMemImg();
    }
    MemImg* BeginGraphSurfaceDraw(int surface, const Rect& /*source*/, const Rect& target,
                                  const MemImg** surfaceImage) override {
        // The whole record is locked: the renderer reads the part's rectangle of it.
        if (BeginSurfaceDrawFromSurface(surface, target, surfaceImage) != kBracketReady)
            return nullptr;
        return SurfaceDrawTargetMemImg();
    }
    void EndSurfaceDraw() override { vorn::EndSurfaceDraw(); }
    const MemImg* BlendGraphImage() override { return GetBlendGraphMemImg(); }
};

uint32_t PackRgb(const ColorFormat* format, uint32_t rgb) {
    return GetColorFormatCode(format, int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF),
                              int(rgb & 0xFF), 255);
}

// A draw with nothing to blend between two memory surfaces of one format
// and one kind of memory is a single copy, with nothing locked. False when
// it does not apply (or the copy is refused): the bracket draws then.
bool PlainBlit(const GraphData& graph, const SurfaceData& data, int x, int y, int trans,
               const MemImg* blend) {
    const SoftDrawState& st = SoftRenderDrawState();
    const bool blending = !(st.BlendMode == kBlendNone ||
                            (st.BlendMode == kBlendAlpha && st.BlendParam == 255)) ||
                          data.Flags.AlphaChFlag || blend;
    if (blending || (st.Bright & 0xFFFFFF) != 0xFFFFFF || !data.SurfaceId) return false;
    ddraw::Surface* target = DrawTargetScreenSurface();
    ddraw::Surface* source = ScreenDeviceSurface(data.SurfaceId);
    if (!target || !source || target->Format() != source->Format() ||
        target->Location() != source->Location())
        return false;
    const Rect dest = ClipToDrawArea(Rect{x, y, x + graph.Width, y + graph.Height});
    if (dest.right <= dest.left) return true;
    const GraphPart& part = graph.Parts[0];
    const ddraw::Rect from{part.x + dest.left - x, part.y + dest.top - y,
                           part.x + dest.right - x, part.y + dest.bottom - y};
    return target->BltFast(dest.left, dest.top, *source, &from, trans != 0) ==
           ddraw::Result::kOk;
}

}  // namespace

int DrawGraphSurface2D(int x, int y, int graph, int trans) {
    if (!ScreenUp()) return -1;
    GraphData* record;
    SurfaceData* data;
    if (!FirstPart(graph, &record, &data) || record->Flags.TextureFlag) return -1;
    const MemImg* blend = GetBlendGraphMemImg();
    if (SoftwareDrawing()) {
        MemImg view;
        MemImg* source = PartMemImg(*record, *data, &view);
        MemImg* target = DrawTargetMemImg();
        if (!source || !target) return -1;
        DrawMemImg(target, source, x, y, trans, blend);
        return 0;
    }
    if (PlainBlit(*record, *data, x, y, trans, blend)) return 0;
    const Rect dest{x, y, x + record->Width, y + record->Height};
    const int r = BeginSurfaceDraw(record, dest, 0, nullptr);
    if (r == kBracketEmpty) return 0;
    if (r != kBracketReady) return -1;
    DrawMemImg(SurfaceDrawTargetMemImg(), SurfaceDrawSourceMemImg(), x, y, trans, blend);
    EndSurfaceDraw();
    return 0;
}

int DrawString2D(const StringDraw& s) {
    if (SoftwareDrawing()) return DrawStringInSoftware(s);
    if (!ScreenUp()) return -1;
    // A scaled string on a surface brackets its own drawing: its text surface
    // goes through the scaled drawing of graphs.
    if (s.extend && !DrawTargetMemImg()) return DrawStringInSoftware(s);
    // The text stays inside the draw area: the bracket prepares all of it,
    // and the font layer draws on the bracket's image meanwhile.
    const int r = BeginSurfaceDraw(nullptr, SoftRenderDrawState().DrawArea, 1, nullptr);
    if (r == kBracketEmpty) return 0;
    if (r != kBracketReady) return -1;
    const int result = DrawStringInSoftware(s);
    EndSurfaceDraw();
    return result;
}

void SetBackgroundColor2D(uint32_t rgb) {
    // The output surfaces are cleared with the same colour.
    Screen().backgroundColor = rgb & 0xFFFFFF;
}

int ClearDrawTarget2D() {
    if (!ScreenUp()) return -1;
    const uint32_t rgb = Screen().backgroundColor;
    if (MemImg* target = DrawTargetMemImg()) {
        FillMemImg(target, nullptr, PackRgb(target->Format, rgb));
        if (MemImg* z = DrawTargetZMemImg()) FillMemImg(z, nullptr, 0xFFFF);
        return 0;
    }
    if (ddraw::Surface* surface = DrawTargetScreenSurface()) {
        if (surface->Fill(nullptr, GetColorCodeBody(int((rgb >> 16) & 0xFF),
                                                    int((rgb >> 8) & 0xFF), int(rgb & 0xFF))) !=
            ddraw::Result::kOk)
            return -1;
        if (Screen().zBuffer && Draw2D().target == kDrawScreenBack)
            Screen().zBuffer->Fill(nullptr, 0xFFFF);
        return 0;
    }
    GraphData* record;
    SurfaceData* data;
    if (!FirstPart(Draw2D().target, &record, &data)) return -1;
    if (record->Flags.TextureFlag) return 0;
    return FillGraphBody(Draw2D().target, int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF),
                         int(rgb & 0xFF), 255);
}

void InstallDraw2DHooks() {
    static Draw2DBoxTarget box;
    SetBoxDrawTarget(&box);
    InstallSurface2DMaker();
    Neighbours().release2DSurfaces = ReleaseAllSurface2DSurfaces;
    Neighbours().recreate2DSurfaces = RecreateAllSurface2DSurfaces;
    // Outside software drawing, the image of the bracket DrawString2D opens.
    GetFontHost().drawTarget = [] {
        return SoftwareDrawing() ? DrawTargetMemImg() : SurfaceDrawTargetMemImg();
    };
}

}  // namespace vorn
