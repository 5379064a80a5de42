// The vertex batches of the device records: appended by the drawing
// operations, drawn in one call when a state changes or a buffer fills.
#include <cmath>
#include <cstring>
#include <vector>

#include "media/gpu/gpu.h"
#include "media/system/window.h"

namespace vorn {

int FlushDeviceVertices(int index) {
    Direct3DDeviceRecord* r = D3D().object ? UsedDevice(index) : nullptr;
    if (!r) return -1;
    int type = r->vertexType;
    // When the program is quitting, drawing is suppressed or the device is gone, the vertices are
    // dropped: the count below is reset either way, so they are not drawn later.
    if (r->pendingCount > 0 && !GetQuitFlag() && !r->suppress && r->device)
        r->device->DrawPrimitive(r->primitive, type, r->buffers[type].data(), r->pendingCount);
    r->pendingCount = 0;
    return 0;
}

int FlushVertexBuffer() {
    return FlushDeviceVertices(D3D().currentDevice);
}

int AppendDeviceVertices(int primitive, const void* vertices, int count) {
    Direct3DState& s = D3D();
    Direct3DDeviceRecord* r = s.object ? UsedDevice(s.currentDevice) : nullptr;
    if (!r || !vertices || count <= 0) return -1;
    int type = r->vertexType;
    // One call is never split over two batches, so it must fit an empty buffer.
    if (count > kVertexCapacity[type]) return -1;
    // A position or coordinate that is not finite would reach OpenGL.
    if (!d3d::VerticesFinite(type, vertices, count)) return -1;
    // A batch holds one primitive type. If only 4 more vertices fit, the 6 of a filled box draw
    // the batch first and then start at the front of the buffer.
    if (r->pendingCount > 0 &&
        (primitive != r->primitive || r->pendingCount + count > kVertexCapacity[type]))
        FlushDeviceVertices(s.currentDevice);
    size_t bytes = size_t(d3d::kVertexBytes[type]);
    std::memcpy(r->buffers[type].data() + size_t(r->pendingCount) * bytes, vertices,
                size_t(count) * bytes);
    r->pendingCount += count;
    r->primitive = primitive;
    return 0;
}

int DrawIndexedGridStrips(int index, int columns, const d3d::Vertex1* vertices, int rows) {
    Direct3DDeviceRecord* r = D3D().object ? UsedDevice(index) : nullptr;
    if (!r || !vertices || columns < 2 || rows < 2) return -1;
    // Indices are 16-bit.
    if (int64_t(columns) * rows > 65535) return -1;
    // The grid does not go through the batch, so what was appended earlier is drawn first to keep
    // the drawing order.
    FlushDeviceVertices(index);
    constexpr size_t kMaxIndices = 1000;
    std::vector<uint16_t> indices;
    auto draw = [&]() {
        if (!indices.empty() && r->device)
            r->device->DrawIndexedPrimitive(d3d::kTriangleStrip, 1, vertices, columns * rows,
                                            indices.data(), int(indices.size()));
        indices.clear();
    };
    for (int row = 0; row + 1 < rows; ++row) {
        size_t pair = size_t(columns) * 2;
        size_t joins = indices.empty() ? 0 : 2;
        // Row pairs are not split. With 200 columns a pair takes 400 indices: two pairs make 802
        // with their join, and a third would pass 1000, so it starts a new strip. A single pair
        // longer than the limit still goes out in one call.
        if (indices.size() + joins + pair > kMaxIndices) {
            draw();
            joins = 0;
        }
        int first = row * columns;
        if (joins) {
            // Degenerate triangles join this row pair to the last.
            indices.push_back(indices.back());
            // Two joining indices keep the count even, so the triangles of the next pair face the
            // same way as those before.
            indices.push_back(uint16_t(first + columns));
        }
        // Lower and upper row alternate: 3 columns in row 0 give 3, 0, 4, 1, 5, 2.
        for (int n = first; n < first + columns; ++n) {
            indices.push_back(uint16_t(n + columns));
            indices.push_back(uint16_t(n));
        }
    }
    draw();
    return 0;
}

}  // namespace vorn
