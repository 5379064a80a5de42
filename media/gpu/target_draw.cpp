// The draw target and boxes of the OpenGL path.
#include <algorithm>

#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/surface_data.h"
#include "media/graphics/surface_device.h"
#include "media/image/color_format.h"

namespace vorn {
namespace {

// Stays -1 for the screens and for a graph that could not be bound, so ClearGraphTargetDirect3D
// fills only a graph that the device really renders into.
int& TargetGraph() {
    static int graph = -1;
    return graph;
}

// -4 the front screen, -2 the back screen, or the graph drawn into.
int& Target() {
    // Holds what was last asked for, while TargetGraph holds what was bound. The two differ after
    // a failed selection.
    static int target = -2;
    return target;
}

// The surface data of the graph's first part, or NULL.
SurfaceData* FirstPartData(const GraphData& g) {
    const Surface3D* s = g.Parts.empty() ? nullptr : GetSurface3D(g.Parts.front().handle);
    return s ? GetSurfaceData(s->surfaceData) : nullptr;
}

// Closes the batch and the scene, and takes the texture off the stage.
void CloseScene() {
    // The order matters to the callers: the old target's drawing must be finished before the
    // target changes or is filled, and a texture still on the stage could be the very one about to
    // be written.
    Direct3DState& s = D3D();
    EndDirect3DScene(s.currentDevice);
    if (Direct3DDeviceRecord* r = UsedDevice(s.currentDevice); r && r->stageTexture)
        SetDeviceStageTexture(s.currentDevice, 0);
}

// The box colour on a vertex: the colour times the bright colour, with the
// draw alpha.
uint32_t BoxColour(uint32_t rgb) {
    const uint32_t diffuse = GetDrawDiffuseColor();
    // Alpha comes from the draw state alone; the top byte of rgb is ignored. Each colour channel
    // is scaled by its bright value, where 255 leaves it as it is: 128 under a bright of 128 gives
    // 128 * 128 / 255 = 64.
    uint32_t out = diffuse & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((rgb >> shift & 0xFF) * (diffuse >> shift & 0xFF) / 255) << shift;
    return out;
}

// Drawing on a target the device cannot render into is suspended; the
// front end then draws boxes and strings on the 2D path.
void SetSuspended(int on) {
    D3D().drawingSuspended = on;
    GetGraphicsPlatform().direct3DSuspended = on != 0;
}

// Box vertices carry a position and a colour but no texture coordinates, so the stage must be
// empty before they are appended. Depth state is applied only when z is enabled.
int BeginBox() {
    BeginDirect3DScene();
    if (Direct3DDeviceRecord* r = UsedDevice(D3D().currentDevice); r && r->stageTexture)
        SetDeviceStageTexture(D3D().currentDevice, 0);
    return ApplyDirect3DDrawState(nullptr, kApplyDiffuse |
                                               (GetGpuDrawInputs().zEnable ? kApplyZ : 0));
}

// endSceneAfterDraw is set by SelectDirect3DDrawTarget for the front screen, where each box ends
// its own scene; on other targets the scene stays open and boxes gather in the batch.
void EndBox() {
    if (D3D().endSceneAfterDraw) EndDirect3DScene(D3D().currentDevice);
}

}  // namespace

int DrawFillBoxDirect3D(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (!D3D().object) return -1;
    if (D3D().drawingSuspended) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    // Corners may come in either order. With x1 = 50, x2 = 10 and an area starting at 20, left
    // becomes 20 and right is 50 or the area's right edge if that is smaller. The cut is made
    // before the origin is added, so the area is in the caller's coordinates.
    int left = std::max(std::min(x1, x2), in.areaLeft), right = std::min(std::max(x1, x2), in.areaRight);
    int top = std::max(std::min(y1, y2), in.areaTop), bottom = std::min(std::max(y1, y2), in.areaBottom);
    // A box wholly outside the area counts as drawn, and no scene is begun for it.
    if (left >= right || top >= bottom) return 0;
    if (BeginBox() < 0) return -1;
    const float l = float(left + in.originX), r = float(right + in.originX);
    const float t = float(top + in.originY), b = float(bottom + in.originY);
    const uint32_t c = BoxColour(rgb);
    const float z = in.vertexZ;
    // Two triangles that share the diagonal from top right to bottom left.
    const d3d::Vertex0 v[6] = {{l, t, z, 1, c}, {r, t, z, 1, c}, {l, b, z, 1, c},
                               {r, b, z, 1, c}, {l, b, z, 1, c}, {r, t, z, 1, c}};
    AppendDeviceVertices(d3d::kTriangleList, v, 6);
    EndBox();
    return 0;
}

// Unlike the filled box, the outline is not cut to the draw area here; the corners are only put in
// order.
int DrawBoxDirect3D(int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (!D3D().object) return -1;
    if (D3D().drawingSuspended) return -1;
    if (BeginBox() < 0) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const float L = float(x1 + in.originX), T = float(y1 + in.originY);
    // The right and bottom edges are exclusive: x from 10 to 20 with origin 0 puts the left line
    // at 10 and the right line at 19.
    const float R = float(x2 + in.originX - 1), B = float(y2 + in.originY - 1);
    const uint32_t c = BoxColour(rgb);
    const float z = in.vertexZ;
    // Four separate lines in pairs: top, right, bottom, left. The left line starts one row down,
    // as the top line already covers that corner.
    const d3d::Vertex0 v[8] = {{L, T, z, 1, c},        {R - 0.1f, T, z, 1, c},
                               {R, T, z, 1, c},        {R, B - 0.1f, z, 1, c},
                               {L, B, z, 1, c},        {R + 0.9f, B, z, 1, c},
                               {L, T + 1, z, 1, c},    {L, B - 0.1f, z, 1, c}};
    AppendDeviceVertices(d3d::kLineList, v, 8);
    EndBox();
    return 0;
}

int Direct3DDrawTarget() { return Target(); }

int SelectDirect3DDrawTarget(int target) {
    Direct3DState& s = D3D();
    if (!s.object) return 0;
    const int index = s.currentDevice;
    CloseScene();
    // The device goes back to its default target first, so a selection that fails below leaves no
    // earlier graph bound.
    SetDeviceRenderTarget(index, 0);
    TargetGraph() = -1;
    Target() = target;
    if (target == -4 || target == -2) {
        s.endSceneAfterDraw = target == -4;
        SetSuspended(0);
        return 0;
    }
    GraphData* g = GetGraphData(target);
    if (!g) return -1;
    if (g->Parts.size() > 1) return 0;
    if (!g->Flags.TextureFlag) {
        // 2D surfaces are not drawn by this path.
        SetSuspended(1);
        return -1;
    }
    SurfaceData* d = FirstPartData(*g);
    // Only textures created with DrawValid can be rendered into; TextureDevice::Create passes that
    // flag on when the surface is made.
    if (!d || !d->Flags.DrawValid) return -1;
    if (SetDeviceRenderTarget(index, d->SurfaceId) < 0) return -1;
    TargetGraph() = target;
    s.endSceneAfterDraw = 0;
    SetSuspended(0);
    return 0;
}

int ClearGraphTargetDirect3D(uint32_t rgb) {
    Direct3DState& s = D3D();
    if (!s.object) return -1;
    // Boxes still in the batch have to be drawn before the fill, or they would appear on top of
    // the cleared graph.
    CloseScene();
    GraphData* g = GetGraphData(TargetGraph());
    if (!g || !g->Flags.TextureFlag) return 0;
    SurfaceData* d = FirstPartData(*g);
    SurfaceDevice* device = GetTextureDevice();
    if (!d || !device) return -1;
    const ColorFormat* format = device->Format(d->SurfaceId);
    if (!format) return -1;
    // rgb is 0xRRGGBB, so 0xFF8000 is split into 255, 128 and 0. The alpha written is 0.
    return device->Fill(d->SurfaceId, GetColorFormatCode(format, int(rgb >> 16 & 0xFF),
                                                         int(rgb >> 8 & 0xFF), int(rgb & 0xFF), 0));
}

}  // namespace vorn
