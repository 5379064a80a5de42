/*
 * Finds the texture to bind for a blend graph and converts blend values between graphs and
 * textures. A texture graph lends its own first texture; for other graphs one shared texture is
 * made, filled with the graph's values as alpha, and refreshed by comparing against a copy of what
 * was last uploaded. That texture, its size, its graph and the copy live together in the device
 * state's blendValues. The reverse direction reads a texture graph's parts back and gathers their
 * alpha into a memory image.
 */
#include "media/gpu/blend_values_texture.h"

#include <algorithm>
#include <cstring>

#include "media/gpu/gpu.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/blend_values.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"

namespace vorn {
namespace {

using Held = Direct3DState::BlendValues;

// Where the graph's values are read into; made again only for another size.
struct Scratch {
    // Release frees the memory of values but merely clears view.
    MemImg view{}, values{};
};

Scratch& Work() {
    static Scratch scratch;
    return scratch;
}

// The id alone proves little: DeleteAllSurfaces3D can release the texture while blendValues still
// names it.
bool Live(int texture) {
    const Direct3DState& s = D3D();
    return texture && s.object && s.surfaces.count(texture);
}

// Resetting the record also empties held, which makes the next Update upload each row.
void Release(Held& v) {
    if (Live(v.texture)) ReleaseGpuSurface(v.texture);
    v = Held{};
    ReleaseMemImg(&Work().values);
    ClearMemImg(&Work().values);
    ClearMemImg(&Work().view);
}

// One texture per side, as a blend image's texture is made: a graph larger
// than the device takes shows its first texture's worth.
int TextureSide(int size) {
    const std::vector<int> sides = ComputeTextureDivision(size, 1);
    return sides.empty() ? 0 : sides.front();
}

// A texture of the graph's size with an 8-bit alpha, as blend images get.
bool Make(Held& v, const GraphData& g) {
    const int w = TextureSide(g.Width), h = TextureSide(g.Height);
    // The texture is reused even for another graph of the same size. That works because held
    // describes the texture's contents, not the graph, so Update finds the rows in which the two
    // graphs differ.
    if (Live(v.texture) && v.width == w && v.height == h) return true;
    Release(v);
    GraphCreateFlags flags;
    flags.AlphaChFlag = 1;
    flags.ColorBitDepth = 32;
    const d3d::PixelFormat* format = GetTextureFormatEntry(GetTextureFormatIndex(flags));
    if (w <= 0 || h <= 0 || !format || format->bits == 0) return false;
    v.texture = CreateGpuSurface(d3d::SurfaceDesc{w, h, *format, true, false});
    v.width = w;
    v.height = h;
    return v.texture != 0;
}

// Uploads the rows whose values differ from what the texture holds.
bool Update(Held& v, const GraphData& g) {
    Scratch& work = Work();
    const MemImg* values = GraphBlendValues(g, &work.view, &work.values);
    if (!values) return false;
    const int w = std::min(values->Width, v.width), h = std::min(values->Height, v.height);
    const size_t n = size_t(w) * size_t(h);
    // A new texture's contents are unknown, so a row of zeros must be uploaded too, although it
    // would compare equal to the freshly zeroed copy.
    const bool all = v.held.size() != n;
    if (all) v.held.assign(n, 0);
    int first = h, last = -1;
    for (int y = 0; y < h; ++y) {
        uint8_t* held = v.held.data() + size_t(y) * size_t(w);
        const uint8_t* row = values->Pixels + ptrdiff_t(y) * values->Pitch;
        if (!all && std::memcmp(held, row, size_t(w)) == 0) continue;
        std::memcpy(held, row, size_t(w));
        first = std::min(first, y);
        last = y;
    }
    // No row differed, so the batch isn't flushed and the texture isn't locked.
    if (last < 0) return true;
    // Draws waiting in the batch read what the texture held.
    FlushVertexBuffer();
    d3d::Adapter& adapter = *D3D().object;
    const d3d::SurfaceDesc* desc = adapter.Describe(v.texture);
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (!desc || adapter.Lock(v.texture, &pixels, &pitch) != 0) {
        // The copy already has the new rows but the texture doesn't. Emptying it forces a full
        // upload next time; otherwise those rows would compare equal and stay stale.
        v.held.clear();
        return false;
    }
    const int bytes = d3d::BytesPerPixel(desc->format);
    uint32_t raw[256];
    // Converts the 256 possible values once, as white with alpha i, so the loop below needs just a
    // lookup per texel.
    for (uint32_t i = 0; i < 256; ++i) raw[i] = d3d::ArgbToPixel(desc->format, i << 24 | 0xFFFFFF);
    // One span covers the changes: with rows 3 and 7 changed, 3 to 7 are written, and the rows
    // between get the values they had.
    for (int y = first; y <= last; ++y) {
        const uint8_t* held = v.held.data() + size_t(y) * size_t(w);
        uint8_t* out = pixels + ptrdiff_t(y) * pitch;
        for (int x = 0; x < w; ++x) d3d::WritePixel(out + x * bytes, bytes, raw[held[x]]);
    }
    const d3d::Rect changed{0, first, w, last + 1};
    if (adapter.Unlock(v.texture, &changed) == 0) return true;
    v.held.clear();
    return false;
}

}  // namespace

int BlendTextureOfGraph(int graph) {
    // There is one record for the whole path, so asking for a second graph's values replaces the
    // first's.
    Held& v = D3D().blendValues;
    // The values of a graph that is gone serve no one.
    if (v.graph != -1 && !GetGraphData(v.graph)) Release(v);
    const GraphData* g = GetGraphData(graph);
    if (!g || g->Parts.empty()) return 0;
    if (g->Flags.TextureFlag) {
        // Its parts are 3D surfaces; the first one's surface data holds the texture.
        const Surface3D* s = GetSurface3D(g->Parts.front().handle);
        const SurfaceData* d = s ? GetSurfaceData(s->surfaceData) : nullptr;
        return d ? d->SurfaceId : 0;
    }
    if (!Make(v, *g)) return 0;
    // Set before Update, so the record names the graph whose values are being uploaded.
    v.graph = graph;
    return Update(v, *g) ? v.texture : 0;
}

void UpdateBlendValuesTexture() {
    Held& v = D3D().blendValues;
    const Direct3DDeviceRecord* r = UsedDevice(D3D().currentDevice);
    // Skips the comparison unless the current device has this very texture bound for blending.
    if (!r || !Live(v.texture) || r->blendTexture != v.texture) return;
    if (const GraphData* g = GetGraphData(v.graph)) Update(v, *g);
}

void ReleaseBlendValuesTexture() {
    Release(D3D().blendValues);
}

const MemImg* TextureGraphBlendValues(const GraphData& graph, MemImg* values) {
    d3d::Adapter* adapter = D3D().object;
    if (!adapter || !MakeBlendValuesImage(values, graph.Width, graph.Height)) return nullptr;
    // Areas that no part covers stay 0. Clearing goes by row because the pitch may differ from the
    // width.
    for (int y = 0; y < values->Height; ++y)
        std::memset(values->Pixels + ptrdiff_t(y) * values->Pitch, 0, size_t(values->Width));
    // Draws waiting in the batch may go into the texture.
    FlushVertexBuffer();
    std::vector<uint32_t> texels;
    for (const GraphPart& part : graph.Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        const SurfaceData* d = s ? GetSurfaceData(s->surfaceData) : nullptr;
        if (!d || !d->SurfaceId) return nullptr;
        // Clips the part to the image and moves the texture origin along: a part at x = -2, 16
        // wide with u = 0, is read from u = 2 for 14 columns into x = 0.
        const int x0 = std::max<int>(s->x, 0), y0 = std::max<int>(s->y, 0);
        const int w = std::min(s->x + s->width, values->Width) - x0;
        const int h = std::min(s->y + s->height, values->Height) - y0;
        if (w <= 0 || h <= 0) continue;
        const int u = s->u + (x0 - s->x), v = s->v + (y0 - s->y);
        texels.resize(size_t(w) * size_t(h));
        // A failed read gives up the whole result, even if earlier parts have already been written
        // into values.
        if (adapter->ReadBack(d->SurfaceId, d3d::Rect{u, v, u + w, v + h}, texels.data()) != 0)
            return nullptr;
        for (int y = 0; y < h; ++y) {
            uint8_t* out = values->Pixels + ptrdiff_t(y0 + y) * values->Pitch + x0;
            const uint32_t* in = texels.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) out[x] = uint8_t(in[x] >> 24);
        }
    }
    return values;
}

}  // namespace vorn
