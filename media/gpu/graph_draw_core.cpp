/*
 * Turns four screen corners of a graph part into textured triangles for the current device.
 * BeginGraphDraw comes first, then a draw call for each part, then EndGraphDraw. A draw call binds
 * the part's texture, then either adds six vertices to the shared batch or, for strips and grids,
 * hands over vertices of its own. Vertex type, depth, diffuse colour and blend-texture scale are
 * read from global state at that moment, so they must be set before the part is drawn.
 */
#include "media/gpu/graph_draw_core.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"

namespace vorn {
namespace {

Direct3DDeviceRecord* Current() {
    return UsedDevice(D3D().currentDevice);
}

int BindPart(const Surface3D& part) {
    const SurfaceData* d = GetSurfaceData(part.surfaceData);
    Direct3DDeviceRecord* r = Current();
    if (!d || !r) return -1;
    const int index = D3D().currentDevice;
    if (r->stageTexture != d->SurfaceId) SetDeviceStageTexture(index, d->SurfaceId);
    // Checked after the texture step, so that the blend state is judged with this part's texture
    // already set.
    if (r->blendDirty || r->textureChanged) ApplyDeviceBlendState(index);
    return 0;
}

// Writes vertex i of the current type from a corner.
void PutVertex(uint8_t* out, int type, const QuadCorner& c, float z, uint32_t diffuse) {
    if (type == 2) {
        d3d::Vertex2 v{c.x, c.y, z, 1.0f, diffuse, 0xFFFFFFFF, 0, 0, c.u, c.v};
        const Direct3DState& s = D3D();
        // Graph pixels become blend-texture coordinates: with blendInvWidth at 1/256, a bu of 64
        // gives 0.25.
        v.u1 = c.bu * s.blendInvWidth;
        v.v1 = c.bv * s.blendInvHeight;
        std::memcpy(out, &v, sizeof v);
    } else {
        const d3d::Vertex1 v{c.x, c.y, z, 1.0f, diffuse, c.u, c.v};
        std::memcpy(out, &v, sizeof v);
    }
}

// Twice the signed area of the triangle. With y growing downwards, a positive result is a
// clockwise turn: (0,0), (10,0), (0,10) gives 100.
float Cross(const QuadCorner& o, const QuadCorner& a, const QuadCorner& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int AppendQuad(const QuadCorner corners[4], bool swapped) {
    const int type = GetVertexType();
    // Both triangles of a row turn the same way. The swapped row reverses both, for corners that
    // arrive mirrored.
    static const int kOrder[6] = {0, 1, 2, 3, 2, 1};
    static const int kSwapped[6] = {0, 2, 1, 3, 1, 2};
    // Sized for the larger vertex; the stride of the current type decides how much of it is
    // filled.
    uint8_t bytes[6 * sizeof(d3d::Vertex2)];
    const float z = GetGpuDrawInputs().vertexZ;
    const uint32_t diffuse = GetDrawDiffuseColor();
    const int stride = d3d::kVertexBytes[type];
    for (int i = 0; i < 6; ++i)
        PutVertex(bytes + i * stride, type, corners[(swapped ? kSwapped : kOrder)[i]], z, diffuse);
    return AppendDeviceVertices(d3d::kTriangleList, bytes, 6);
}

}  // namespace

int GetVertexType() {
    const Direct3DDeviceRecord* r = Current();
    return r ? r->vertexType : 1;
}

int BeginGraphDraw(const GraphData& graph, int applyFlags) {
    // The first part is resolved before the scene is opened, so a graph without one returns with
    // nothing begun.
    if (graph.Parts.empty()) return -1;
    const Surface3D* s = GetSurface3D(graph.Parts.front().handle);
    const SurfaceData* d = s ? GetSurfaceData(s->surfaceData) : nullptr;
    if (!d) return -1;
    BeginDirect3DScene();
    const GpuDrawPart part{d->SurfaceId, d->Flags.AlphaChFlag, d->Flags.AlphaTestFlag};
    return ApplyDirect3DDrawState(&part, applyFlags);
}

void EndGraphDraw() {
    if (D3D().endSceneAfterDraw) EndDirect3DScene(D3D().currentDevice);
}

int DrawPartQuad(const Surface3D& part, const QuadCorner corners[4]) {
    if (BindPart(part) < 0) return -1;
    AppendQuad(corners, false);
    return 0;
}

int DrawPartStrip(const Surface3D& part, const QuadCorner q[4]) {
    if (BindPart(part) < 0) return -1;
    // The strip bypasses the batch, so quads batched earlier must be drawn first or they would
    // land on top of it.
    FlushVertexBuffer();
    const int type = GetVertexType();
    // The sign of c0 decides the swap, and c3 matters only when c0 is 0. Mirrored corners (10,0),
    // (0,0), (10,10) give c0 = -100, so q[1] and q[2] change places.
    const float c0 = Cross(q[0], q[1], q[2]), c3 = Cross(q[3], q[2], q[1]);
    // Keeps the strip's turn the same for both triangles.
    const bool swapped = (c0 <= 0 && c3 <= 0) || ((c0 < 0) != (c3 < 0) && c0 < 0);
    const QuadCorner order[4] = {q[0], swapped ? q[2] : q[1], swapped ? q[1] : q[2], q[3]};
    uint8_t bytes[4 * sizeof(d3d::Vertex2)];
    const float z = GetGpuDrawInputs().vertexZ;
    const uint32_t diffuse = GetDrawDiffuseColor();
    for (int i = 0; i < 4; ++i)
        PutVertex(bytes + i * d3d::kVertexBytes[type], type, order[i], z, diffuse);
    if (!d3d::VerticesFinite(type, bytes, 4)) return -1;
    d3d::Device* device = GetDirect3DDevice();
    if (device) device->DrawPrimitive(d3d::kTriangleStrip, type, bytes, 4);
    return 0;
}

int DrawModiPart(const Surface3D& part, const QuadCorner q[4]) {
    if (BindPart(part) < 0) return -1;
    // Opposite edges must agree to within one pixel. A top edge 100 wide over a bottom edge 60
    // wide differs by 40 and goes to the grid.
    const bool parallelogram = std::fabs((q[1].x - q[0].x) - (q[3].x - q[2].x)) < 1 &&
                               std::fabs((q[1].y - q[0].y) - (q[3].y - q[2].y)) < 1 &&
                               std::fabs((q[2].x - q[0].x) - (q[3].x - q[1].x)) < 1 &&
                               std::fabs((q[2].y - q[0].y) - (q[3].y - q[1].y)) < 1;
    // The grid below is built from Vertex1 only, so the other vertex type takes the single quad
    // whatever its shape.
    if (parallelogram || GetVertexType() != 1) {
        const bool swapped = Cross(q[0], q[1], q[2]) <= 0 && Cross(q[3], q[2], q[1]) <= 0;
        AppendQuad(q, swapped);
        return 0;
    }
    // A trapezoid as one quad would bend its texture along the diagonal.
    constexpr int kN = 8;
    d3d::Vertex1 grid[kN * kN];
    const float z = GetGpuDrawInputs().vertexZ;
    const uint32_t diffuse = GetDrawDiffuseColor();
    for (int r = 0; r < kN; ++r) {
        // Dividing by kN - 1 puts the last row exactly on the bottom edge, at t = 1.
        const float t = float(r) / (kN - 1);
        const float lx = q[0].x + (q[2].x - q[0].x) * t, ly = q[0].y + (q[2].y - q[0].y) * t;
        const float rx = q[1].x + (q[3].x - q[1].x) * t, ry = q[1].y + (q[3].y - q[1].y) * t;
        for (int c = 0; c < kN; ++c) {
            const float s = float(c) / (kN - 1);
            // The position runs between the left and right edge points of the row. u follows only
            // the top edge and v only the left one, so the source must be an upright rectangle;
            // q[3]'s texture coordinates are not read.
            grid[r * kN + c] = d3d::Vertex1{lx + (rx - lx) * s, ly + (ry - ly) * s, z, 1.0f, diffuse,
                                            q[0].u + (q[1].u - q[0].u) * s,
                                            q[0].v + (q[2].v - q[0].v) * t};
        }
    }
    return DrawIndexedGridStrips(D3D().currentDevice, kN, grid, kN);
}

}  // namespace vorn
