// The 3D-surface table and the division of texture graphs into parts.
#include "media/gpu/surface3d.h"

#include <algorithm>
#include <memory>
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/gpu/gpu.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/slot_table.h"
#include "media/graphics/surface_data.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Made on first use and never destroyed, so no static destructor can take the records away while
// other code is shutting down.
SlotTable<Surface3D>& Table() {
    static auto* table = new SlotTable<Surface3D>(kHandleSurface3D, kSurface3DTableSize);
    return *table;
}

int CheckOf(const Surface3D& s) {
    return s.check;
}

// Bit 0 of the index picks the right side and bit 1 the bottom, giving top-left, top-right,
// bottom-left, bottom-right. Vertices 0 and 3 are thus opposite corners, which the string drawing
// relies on to interpolate. Texture coordinates span only the used area: 100 pixels from u 0 in a
// texture 128 wide end at 0.78125.
void PrepareVertices(Surface3D& s, int textureWidth, int textureHeight) {
    const float invW = 1.0f / float(textureWidth), invH = 1.0f / float(textureHeight);
    for (int i = 0; i < 4; ++i) {
        d3d::Vertex1& v = s.vertices[i];
        const bool right = i & 1, bottom = i & 2;
        v.x = float(s.x + (right ? s.width : 0));
        v.y = float(s.y + (bottom ? s.height : 0));
        v.z = 0.0f;
        v.rhw = 1.0f;
        v.diffuse = 0xFFFFFFFF;
        v.u = float(s.u + (right ? s.width : 0)) * invW;
        v.v = float(s.v + (bottom ? s.height : 0)) * invH;
    }
}

// On or above the diagonal from the bottom-left to the top-right corner.
void SetUpperLeftFlags(Surface3D& s, int graphWidth, int graphHeight) {
    // Vertex positions are relative to the whole graph, so the diagonal is the graph's and not the
    // part's. In a 200 by 100 graph, the corner (100, 50) lies on it and gets 1, while (200, 100)
    // gets 0. The vertices must be prepared before this runs.
    const double w = graphWidth, h = graphHeight;
    for (int i = 0; i < 4; ++i)
        s.upperLeft[i] = uint8_t(h - (h / w) * double(s.vertices[i].x) >= double(s.vertices[i].y));
}

// A texture's place in the graph, in graph pixels. Its size is the texture's, so it can reach past
// the graph's edge.
struct PartRect {
    int x, y, w, h;
};

// Square-only devices: a tall part becomes a column of squares, a wide one
// a row.
std::vector<PartRect> SplitSquare(const std::vector<PartRect>& parts) {
    // The longer side has to be a multiple of the shorter one, since the division drops a
    // remainder. A part of 256 by 64 becomes four squares, 64 apart.
    std::vector<PartRect> out;
    for (const PartRect& p : parts) {
        if (p.w == p.h) {
            out.push_back(p);
        } else if (p.w < p.h) {
            for (int k = 0; k < p.h / p.w; ++k) out.push_back({p.x, p.y + k * p.w, p.w, p.w});
        } else {
            for (int k = 0; k < p.w / p.h; ++k) out.push_back({p.x + k * p.h, p.y, p.h, p.h});
        }
    }
    return out;
}

void LogTooMany(const GraphData& graph, size_t parts) {
    LogFmtAdd(text::Sjis("エラー：画像の分割数が最大数の %d を超えました"), kGraphMaxParts);
    // For the report of a picture that gets no graph.
    SetLoadRefusal(SizedFileReason(LoadedKind::kPicture, "", uint64_t(graph.Width), uint64_t(graph.Height),
                                   std::to_string(parts) + " textures on the OpenGL path, more than the " +
                                       std::to_string(kGraphMaxParts) + " a graph may have"));
}

}  // namespace

// Without a source, the part gets a surface of its own with the given texture size. With one, it
// shares the source's surface: the size arguments are replaced by the shared surface's, and u, v,
// srcX and srcY count from the source part.
int AddSurface3DData(int textureWidth, int textureHeight, int x, int y, int width, int height,
                     int srcX, int srcY, int owner, const Surface3D* source, int u, int v,
                     const GraphCreateFlags& flags) {
    if (!D3D().object) {
        Log("３Ｄグラフィックエンジンが初期化されていません\n");
        return -1;
    }
    SlotTable<Surface3D>& table = Table();
    // Looked up before any surface is made or referenced, so a full table leaves nothing to undo.
    const int slot = table.FreeSlot();
    if (slot < 0) {
        Log("３Ｄグラフィックの数が許容量を越えました。\n");
        return -1;
    }
    auto record = std::make_unique<Surface3D>();
    Surface3D& s = *record;
    if (source) {
        const SurfaceData* shared = GetSurfaceData(source->surfaceData);
        // This reference is the new part's own share. DeleteSurface3D gives it back, so source and
        // derived part can be deleted in either order.
        if (!shared || AddSurfaceDataRef(source->surfaceData) < 0) return -1;
        s.surfaceData = source->surfaceData;
        // Offsets add up through each level of derivation: 10 pixels into a part that itself
        // starts at u 16 gives 26 in the shared texture.
        u += source->u;
        v += source->v;
        srcX += source->srcX;
        srcY += source->srcY;
        textureWidth = shared->Width;
        textureHeight = shared->Height;
    } else {
        s.surfaceData = AddSurfaceData(1, textureWidth, textureHeight,
                                       GetGraphCreateSettings().transColor, flags);
        if (s.surfaceData < 0) return -1;
    }
    s.x = x;
    s.y = y;
    s.u = u;
    s.v = v;
    s.srcX = srcX;
    s.srcY = srcY;
    s.width = width;
    s.height = height;
    s.owner = owner;
    // Reads the position, size and texture offset set above, so it has to come after them.
    PrepareVertices(s, textureWidth, textureHeight);
    // The table takes over the record. s still refers to it after the move, because only the
    // owning pointer changes hands.
    return table.Insert(slot, std::move(record), &s.check);
}

// The table keeps ownership. The pointer is good only until the record is deleted, so hold on to
// the handle and look it up again.
Surface3D* GetSurface3D(int handle) {
    return Table().Find(handle, CheckOf);
}

int DeleteSurface3D(int handle) {
    Surface3D* s = GetSurface3D(handle);
    if (!s) return -1;
    // The surface itself goes only with its last reference; parts of derived graphs may still be
    // drawing from it.
    if (ReleaseSurfaceDataRef(s->surfaceData) == 0) DeleteSurfaceData(s->surfaceData);
    Table().Remove(HandleSlotOf(handle));
    return 0;
}

int DeleteAllSurface3DRecords() {
    if (!D3D().object) return -1;
    SlotTable<Surface3D>& table = Table();
    // Counts down from a mark read once, so removing records cannot cut the walk short. Empty
    // slots are skipped, and handles are rebuilt from slot and check because DeleteSurface3D takes
    // a handle.
    for (int slot = table.HighWater() - 1; slot >= 0; --slot)
        if (Surface3D* s = table.At(slot)) DeleteSurface3D(table.HandleOf(slot, s->check));
    return 0;
}

int GetSurface3DNum() {
    return Table().LiveCount();
}

int GetSurface3DHighWater() {
    return Table().HighWater();
}

void SetSurface3DNextCheck(int check) {
    Table().SetNextCheck(check);
}

// Returns texture sizes along one axis that together cover size. A nonzero whole asks for a single
// texture whenever the device's limit allows it.
std::vector<int> ComputeTextureDivision(int size, int whole) {
    const Direct3DState& d = D3D();
    const int minTexture = d.minTextureSize;
    const int maxTexture = std::max(d.maxTextureSize, 1);
    const int m = minTexture > 32 ? minTexture : 32;
    // Small sizes take one texture, halved while it still covers them: size 10 with a minimum of 1
    // goes from 32 to 16.
    if (size <= m) {
        int c = m;
        while (c / 2 >= size && c > minTexture) c /= 2;
        return {c};
    }
    const int screenWidth = GetGraphicsPlatform().screenWidth > 0 ? GetGraphicsPlatform().screenWidth
                                                                  : 640;
    int maxPart = maxTexture;
    // Otherwise no part is made larger than the first power of two that covers the screen width:
    // 1024 for a width of 640.
    if (!whole && screenWidth <= maxTexture) {
        maxPart = 8;
        while (maxPart < screenWidth) maxPart *= 2;
    }
    // Halved down to the largest step that fits within size, though not below m.
    int c = maxPart;
    while (c > size && c > m) c /= 2;
    // One texture of the next step up is enough here: size 300 on a 640 screen has c = 256 and
    // returns 512.
    if ((whole || size < screenWidth) && 2 * c <= maxPart) return {c >= size ? c : 2 * c};
    std::vector<int> sizes;
    int left = size;
    for (;;) {
        sizes.push_back(c);
        left -= c;
        if (left <= 0) break;
        // A remainder above three quarters of this part is covered by doubling the part instead of
        // adding smaller ones. With 640 and 1024 as above and m = 32, size 700 gives 512 and 128,
        // then 32 with 28 left, which becomes 64: 704 in all.
        if (left > 3 * c / 4 && c < maxPart) {
            sizes.back() = 2 * c;
            break;
        }
        while (c > left && c > m) c /= 2;
    }
    const size_t n = sizes.size();
    // Two equal parts at the end become one when the limit allows. Size 1060 first gives 1024, 32,
    // 32 and ends as 1024, 64.
    if (n >= 2 && sizes[n - 1] == sizes[n - 2] && 2 * sizes[n - 1] <= maxPart) {
        sizes.pop_back();
        sizes.back() *= 2;
    }
    return sizes;
}

int CreateGraphSurface3D(GraphData& graph) {
    if (!D3D().object) return -1;
    const int whole = graph.Flags.DrawValid || graph.BlendImageRequest;
    const std::vector<int> widths = ComputeTextureDivision(graph.Width, whole);
    const std::vector<int> heights = ComputeTextureDivision(graph.Height, whole);
    // Checked on the product before the list is built; cutting into squares can raise the count,
    // hence the second check.
    if (widths.size() * heights.size() > size_t(kGraphMaxParts)) {
        LogTooMany(graph, widths.size() * heights.size());
        return -1;
    }
    std::vector<PartRect> parts;
    // Parts are listed row by row. The comma expression adds the current size before moving the
    // index on; the other way round it would add the next part's size.
    for (int y = 0, j = 0; j < int(heights.size()); y += heights[size_t(j)], ++j)
        for (int x = 0, i = 0; i < int(widths.size()); x += widths[size_t(i)], ++i)
            parts.push_back({x, y, widths[size_t(i)], heights[size_t(j)]});
    if (D3D().chosen.squareOnly) parts = SplitSquare(parts);
    // The part list holds no more than this.
    if (parts.size() > size_t(kGraphMaxParts)) {
        LogTooMany(graph, parts.size());
        return -1;
    }
    // New parts stay in this local list until all of them exist, so a failure leaves graph.Parts
    // as it was.
    std::vector<GraphPart> made;
    for (const PartRect& p : parts) {
        // Square pieces can start past the graph's edge; they show nothing.
        if (p.x >= graph.Width || p.y >= graph.Height) continue;
        // The texture keeps its full size and only the visible area is cut: in a graph 700 wide, a
        // 64-wide part at 640 shows 60 pixels.
        const int w = std::min(graph.Width - p.x, p.w), h = std::min(graph.Height - p.y, p.h);
        const int handle = AddSurface3DData(p.w, p.h, p.x, p.y, w, h, p.x, p.y, graph.Handle,
                                            nullptr, 0, 0, graph.Flags);
        if (handle < 0) {
            // Nothing half-made is left behind.
            for (const GraphPart& part : made) DeleteSurface3D(part.handle);
            return -1;
        }
        made.push_back(GraphPart{handle, p.x, p.y});
    }
    for (const GraphPart& part : made) SetUpperLeftFlags(*GetSurface3D(part.handle), graph.Width, graph.Height);
    // Replacing the list deletes no surfaces, so parts the graph already had must be released
    // beforehand with DeleteGraphSurfaces3D.
    graph.Parts = std::move(made);
    return 0;
}

// Cuts the rectangle against each source part and makes a sharing part for each overlap. With
// source parts 512 and 128 wide, x = 500 and width 100 give a 12-wide part at 0 and an 88-wide one
// at 12. Areas outside the source get no part, and no overlap at all is a failure.
int CreateDerivedGraphSurface3D(GraphData& graph, int x, int y, int width, int height,
                                const GraphData& source) {
    std::vector<GraphPart> made;
    auto fail = [&]() {
        for (const GraphPart& part : made) DeleteSurface3D(part.handle);
        return -1;
    };
    for (const GraphPart& sourcePart : source.Parts) {
        const Surface3D* s = GetSurface3D(sourcePart.handle);
        if (!s) return fail();
        const int left = std::max<int>(s->x, x), right = std::min<int>(s->x + s->width, x + width);
        const int top = std::max<int>(s->y, y), bottom = std::min<int>(s->y + s->height, y + height);
        if (left >= right || top >= bottom) continue;
        const int handle = AddSurface3DData(0, 0, left - x, top - y, right - left, bottom - top,
                                            left - s->x, top - s->y, graph.Handle, s, left - s->x,
                                            top - s->y, graph.Flags);
        if (handle < 0) return fail();
        made.push_back(GraphPart{handle, left - x, top - y});
    }
    if (made.empty()) return -1;
    for (const GraphPart& part : made) SetUpperLeftFlags(*GetSurface3D(part.handle), graph.Width, graph.Height);
    graph.Parts = std::move(made);
    return 0;
}

// Carries on past a handle that no longer resolves and empties the list anyway; the result only
// reports that one failed.
int DeleteGraphSurfaces3D(GraphData& graph) {
    int result = 0;
    for (const GraphPart& part : graph.Parts)
        if (DeleteSurface3D(part.handle) < 0) result = -1;
    graph.Parts.clear();
    return result;
}

int RestoreGraphSurfaces3D(const GraphData& graph) {
    if (!D3D().object) return -1;
    int result = 0;
    for (const GraphPart& part : graph.Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        if (!s) return -1;
        // The codes are combined bitwise, so one negative result makes the total negative while
        // the remaining parts are still restored. A missing part, in contrast, ends the loop at
        // once.
        result |= RestoreLostSurface(s->surfaceData);
    }
    return result;
}

}  // namespace vorn
