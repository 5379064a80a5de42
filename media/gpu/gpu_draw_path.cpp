/*
 * Adapts the drawing front end's calls to the OpenGL path's functions and carries draw state to
 * the device. Installation stores two colour callbacks, fills the draw state's links and registers
 * a GpuPath as the texture path. State then flows through the links, mostly as it changes, while
 * draws arrive through the GpuPath overrides, which convert arguments and pass results back
 * unchanged.
 */
#include "media/gpu/gpu_draw_path.h"

#include <memory>

#include "media/gpu/blend_values_texture.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/graphics/draw_state.h"

namespace vorn {
namespace {

// Both callbacks are set by InstallGpuDrawPath before the path is registered, and are called
// without a null check, so neither may be null.
uint32_t (*g_toRgb)(uint32_t) = nullptr;
uint32_t (*g_background)() = nullptr;

// Graph draws read the blend graph's values as they are now.
class GpuPath final : public DrawPath {
  public:
    int DrawGraph(int x, int y, int graph, int trans) override {
        UpdateBlendValuesTexture();
        return DrawGraphDirect3D(float(x), float(y), graph, trans, 1);
    }
    int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans) override {
        UpdateBlendValuesTexture();
        // The final 1 marks whole-number corners, which keeps the alpha test flag unless the draw
        // mode is 1 (bilinear).
        return DrawExtendGraphDirect3D(float(x1), float(y1), float(x2), float(y2), graph, trans, 1);
    }
    int DrawRotaGraph(double x, double y, double scale, double angle, int graph, int trans,
                      int turn) override {
        UpdateBlendValuesTexture();
        // Position narrows to float, while scale and angle stay double. A whole position is
        // shifted half a pixel when scaled: x = 100 at scale 2 with origin 0 draws about 99.5.
        return DrawRotaGraphDirect3D(float(x), float(y), scale, angle, graph, trans, turn);
    }
    int DrawModiGraph(const float c[8], int graph, int trans) override {
        UpdateBlendValuesTexture();
        // Corners are x, y pairs: top-left, top-right, bottom-left, bottom-right. With a blend
        // graph bound they are truncated to integers, so 10.7 becomes 10.
        return DrawModiGraphDirect3D(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], graph, trans);
    }
    int DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) override {
        const uint32_t rgb = g_toRgb(colour);
        return fill ? DrawFillBoxDirect3D(x1, y1, x2, y2, rgb)
                    : DrawBoxDirect3D(x1, y1, x2, y2, rgb);
    }
    int DrawString(const StringDraw& s) override {
        if (s.extend) {
            return DrawExtendStringDirect3D(s.x, s.y, s.xScale, s.yScale, s.text, s.colour, s.font,
                                            s.edgeColour, s.vertical);
        }
        return DrawStringDirect3D(s.x, s.y, s.text, s.colour, s.font, s.edgeColour, s.vertical);
    }
    int FillBoxRgb(const Rect& r, uint32_t rgb) override {
        // The colour is already 0x00RRGGBB here, so it must not go through g_toRgb as in DrawBox.
        return DrawFillBoxDirect3D(r.left, r.top, r.right, r.bottom, rgb);
    }
    int SelectTarget(int target) override { return SelectDirect3DDrawTarget(target); }
    // The background is fetched at each clear, so a changed colour takes effect without
    // reinstalling.
    int ClearTarget() override { return ClearGraphTargetDirect3D(g_background()); }
    int CaptureToGraph(const Rect& r, int graph, int flag) override {
        return CaptureDrawScreenToGraph(r.left, r.top, r.right, r.bottom, graph, flag);
    }
};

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
    // Comes last so that the vertex colour is refreshed after the new inputs are stored.
    UpdateDrawDiffuseColor();
}

}  // namespace

void InstallGpuDrawPath(uint32_t (*toRgb)(uint32_t colour), uint32_t (*background)()) {
    g_toRgb = toRgb;
    g_background = background;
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
        // The link receives a graph handle, but the device binds a texture surface, hence the
        // lookup first.
        return SetBlendGraphTexture(BlendTextureOfGraph(graph), param, range);
    };
    links.textureBlendValues = TextureGraphBlendValues;
    SetDrawPath(kPathTexture, std::make_shared<GpuPath>());
}

}  // namespace vorn
