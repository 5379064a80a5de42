// Texture graphs: the texture device behind their surface data, the writing
// of images into their parts, and the maker that gives graphs their parts.
#include <algorithm>
#include <map>
#include <memory>

#include "media/gpu/gpu.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/surface_data.h"
#include "media/graphics/surface_device.h"
#include "media/image/base_image.h"
#include "media/image/color_format.h"

namespace vorn {
namespace {

// Gives the surface data code its textures. Ids come from CreateGpuSurface, and the calls that
// touch the adapter first ask Live, so an id that the running adapter does not hold fails instead
// of reaching it.
class TextureDevice final : public SurfaceDevice {
public:
    int Create(const SurfaceRequest& request, SurfaceMade* made) override {
        const int index = GetTextureFormatIndex(request.flags);
        const d3d::PixelFormat* format = GetTextureFormatEntry(index);
        // An entry of 0 bits marks a format that cannot be used.
        if (!format || format->bits == 0) return -1;
        d3d::SurfaceDesc desc{request.width, request.height, *format, true,
                              request.flags.DrawValid != 0};
        const int id = CreateGpuSurface(desc);
        // 0 is never a surface id here: it means that creation failed, and SetDeviceRenderTarget
        // takes it as the default target.
        if (!id) return -1;
        formats_[id] = index;
        made->id = id;
        made->formatIndex = index;
        return 0;
    }
    void Release(int id) override {
        formats_.erase(id);
        ReleaseGpuSurface(id);
    }
    const ColorFormat* Format(int id) override {
        auto it = formats_.find(id);
        return it == formats_.end() ? nullptr : GetTextureColorFormat(it->second);
    }
    int SetColorKey(int id, uint32_t key) override {
        return Live(id) ? D3D().object->SetColorKey(id, true, key) : -1;
    }
    int Lock(int id, int /*writeOnly*/, uint8_t** pixels, int* pitch) override {
        // Vertices in the batch may still need the pixels as they are now, so they are drawn
        // before the caller can change or read them. Fill does the same.
        FlushVertexBuffer();
        return Live(id) ? D3D().object->Lock(id, pixels, pitch) : -1;
    }
    int Unlock(int id) override { return Live(id) ? D3D().object->Unlock(id, nullptr) : -1; }
    int Fill(int id, uint32_t value) override {
        FlushVertexBuffer();
        return Live(id) ? D3D().object->Fill(id, nullptr, value) : -1;
    }
    bool IsLost(int id) override { return Live(id) && D3D().object->IsLost(id); }
    int Restore(int id) override { return Live(id) ? D3D().object->Restore(id) : -1; }

private:
    // A surface of this path that the running adapter still holds.
    static bool Live(int id) { return D3D().object && D3D().surfaces.count(id); }
    // Surface id to index in the texture format table, entered by Create and erased by Release.
    // Format reads it without asking Live, so a layout can be looked up even without an adapter.
    std::map<int, int> formats_;
};

// Pixels to write: a colour plane and an optional alpha plane of the same
// size.
struct SourceView {
    // Only borrowed pointers, formats included: the image and the alpha image must outlive the
    // view.
    const void* pixels;
    int pitch;
    const ColorFormat* format;
    const void* alphaPixels;
    int alphaPitch;
    const ColorFormat* alphaFormat;
    int width, height;
};

SourceView ViewOf(const BaseImage& image, const BaseImage* alpha) {
    SourceView v{image.Pixels.get(), image.Pitch, &image.Format, nullptr, 0, nullptr,
                 image.Width, image.Height};
    if (alpha && alpha->Pixels.get()) {
        v.alphaPixels = alpha->Pixels.get();
        v.alphaPitch = alpha->Pitch;
        v.alphaFormat = &alpha->Format;
        // Both planes must cover each pixel read, so the smaller size wins: an image 100 wide with
        // an alpha image 64 wide gives a view 64 wide.
        v.width = std::min(v.width, alpha->Width);
        v.height = std::min(v.height, alpha->Height);
    }
    return v;
}

// The source rectangle at (x, y) of the part's texture pixels, both cut to
// what exists.
int WriteToPart(const SourceView& src, Rect rect, int x, int y, int handle, int alphaFromRed,
                int keyToAlpha) {
    const Surface3D* s = GetSurface3D(handle);
    const SurfaceData* d = s ? GetSurfaceData(s->surfaceData) : nullptr;
    if (!d || !src.pixels) return -1;
    FlushVertexBuffer();
    // Cut to the source.
    if (rect.left < 0) x -= rect.left, rect.left = 0;
    // Source cut away at the left or top moves the target by as much: a top of -3 aimed at y 10
    // becomes row 0 aimed at y 13.
    if (rect.top < 0) y -= rect.top, rect.top = 0;
    rect.right = std::min(rect.right, src.width);
    rect.bottom = std::min(rect.bottom, src.height);
    // And to the texture.
    if (x < 0) rect.left -= x, x = 0;
    // The other way round, a target at y -4 skips the first four source rows and starts at 0.
    if (y < 0) rect.top -= y, y = 0;
    // The limit is the whole texture, not the part's rectangle: at x 200 of a texture 256 wide, at
    // most 56 columns are written.
    rect.right = std::min(rect.right, rect.left + (d->Width - x));
    rect.bottom = std::min(rect.bottom, rect.top + (d->Height - y));
    // Nothing left to write is a success, so callers may pass rectangles that miss the image.
    if (rect.left >= rect.right || rect.top >= rect.bottom) return 0;
    const Rect target{x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* format = nullptr;
    const int locked = LockSurfaceData(s->surfaceData, &pitch, &pixels, 1, &target, &format);
    if (locked != 0 && locked != -2) return -1;
    // The key colour may decide alpha only if the texture has an alpha channel and the source
    // brings none, neither in a plane of its own nor in its pixels. Otherwise the source's real
    // alpha is the one to keep.
    const int key = keyToAlpha && format->AlphaWidth && !src.alphaPixels && !src.format->AlphaWidth;
    const int result = ConvertColorBlt(pixels, pitch, format, src.pixels, src.pitch, src.format,
                                       src.alphaPixels, src.alphaPitch, src.alphaFormat, 0, 0,
                                       &rect, 0, key, d->KeyColor, 0, 0, alphaFromRed, 0, 0);
    UnlockSurfaceData(s->surfaceData, &target);
    SetSurfaceColorKey(s->surfaceData);
    // A failed conversion is reported only here, after the unlock, so the surface is not left
    // locked.
    return result < 0 ? -1 : 0;
}

// A rectangle of the source placed with its top-left at (px, py) of the
// graph, into the parts it covers.
int WriteToGraph(const SourceView& src, const Rect& rect, int px, int py, const GraphData& graph,
                 int alphaFromRed) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // An empty rectangle is an error here, although WriteToPart lets one pass.
    if (w <= 0 || h <= 0) return -1;
    for (const GraphPart& part : graph.Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        // A stale handle stops the loop; parts written before it keep their new pixels.
        if (!s) return -1;
        const int left = std::max<int>(px, s->x), right = std::min<int>(px + w, s->x + s->width);
        const int top = std::max<int>(py, s->y), bottom = std::min<int>(py + h, s->y + s->height);
        if (left >= right || top >= bottom) continue;
        // The overlap is moved back into source pixels. A source 100 wide placed at px 200 meets a
        // part at x 256 with width 256 in columns 256 to 300, so source columns 56 to 100 go to
        // the part's u.
        const Rect cut{rect.left + left - px, rect.top + top - py, rect.left + right - px,
                       rect.top + bottom - py};
        if (WriteToPart(src, cut, s->u + left - s->x, s->v + top - s->y, part.handle,
                        alphaFromRed, 1) < 0)
            return -1;
    }
    return 0;
}

// Holds no state: what it works on is in the graph and its parts.
class TextureParts final : public GraphSurfaceMaker {
public:
    int Create(GraphData& graph) override { return CreateGraphSurface3D(graph); }
    int CreateDerived(GraphData& graph, int x, int y, int width, int height,
                      const GraphData& source) override {
        return CreateDerivedGraphSurface3D(graph, x, y, width, height, source);
    }
    void Delete(GraphData& graph) override { DeleteGraphSurfaces3D(graph); }
    int TransferImage(GraphData& graph, const BaseImage& image, const BaseImage* alphaImage,
                      int srcX, int srcY) override {
        return TransferImageToGraphParts3D(image, alphaImage, srcX, srcY, graph);
    }
    int TransferPixels(GraphData& graph, const void* pixels, int pitch, const ColorFormat& format,
                       const Rect& dest) override {
        const int w = dest.right - dest.left, h = dest.bottom - dest.top;
        // A rectangle reaching outside the graph is refused, not cut, since the caller's pixels
        // are laid out for its full size. Subtracting w from the graph's width avoids the overflow
        // that adding it to dest.left could cause.
        if (!pixels || w <= 0 || h <= 0 || dest.left < 0 || dest.top < 0 ||
            dest.left > graph.Width - w || dest.top > graph.Height - h)
            return -1;
        // The first pixel handed in belongs to the top-left of dest, so the view is exactly as
        // large as dest and its source rectangle starts at 0, 0.
        const SourceView src{pixels, pitch, &format, nullptr, 0, nullptr, w, h};
        return WriteToGraph(src, Rect{0, 0, w, h}, dest.left, dest.top, graph, 0);
    }
    int Fill(GraphData& graph, int red, int green, int blue, int alpha) override {
        for (const GraphPart& part : graph.Parts) {
            const Surface3D* s = GetSurface3D(part.handle);
            if (!s) return -1;
            // Only the rectangle the part shows is filled; texture pixels around it keep their
            // values.
            const Rect r{s->u, s->v, s->u + s->width, s->v + s->height};
            int pitch = 0;
            uint8_t* pixels = nullptr;
            const ColorFormat* format = nullptr;
            const int locked = LockSurfaceData(s->surfaceData, &pitch, &pixels, 1, &r, &format);
            if (locked != 0 && locked != -2) return -1;
            // The raw value is worked out for each part, because the format is known only once its
            // surface is locked.
            const uint32_t value = GetColorFormatCode(format, red, green, blue, alpha);
            const int bytes = format->PixelBytes;
            // The locked pointer stands at the top-left of r, so x and y count from 0 and u and v
            // are not added again.
            for (int y = 0; y < s->height; ++y)
                for (int x = 0; x < s->width; ++x)
                    d3d::WritePixel(pixels + ptrdiff_t(y) * pitch + x * bytes, bytes, value);
            UnlockSurfaceData(s->surfaceData, &r);
        }
        return 0;
    }
};

}  // namespace

// x and y are texture pixels, not graph pixels; a caller thinking in graph positions has to add
// the part's u and v.
int TransferImageToSurface3D(const Rect& source, int x, int y, int handle, const BaseImage& image,
                             const BaseImage* alphaImage, int alphaFromRed, int keyToAlpha) {
    if (!D3D().object) return -1;
    return WriteToPart(ViewOf(image, alphaImage), source, x, y, handle, alphaFromRed, keyToAlpha);
}

int TransferImageToGraphParts3D(const BaseImage& image, const BaseImage* alphaImage, int srcX,
                                int srcY, GraphData& graph) {
    if (!D3D().object || graph.Parts.empty()) return -1;
    const SourceView src = ViewOf(image, alphaImage);
    for (const GraphPart& part : graph.Parts) {
        const Surface3D* s = GetSurface3D(part.handle);
        if (!s) return -1;
        // (srcX, srcY) is the image pixel shown at the graph's top-left. With srcX 10, a part at x
        // 256 with width 256 takes columns 266 to 522. Where the image ends sooner, WriteToPart
        // cuts the rectangle and the rest of the part is left as it was.
        const Rect rect{srcX + s->x, srcY + s->y, srcX + s->x + s->width, srcY + s->y + s->height};
        if (WriteToPart(src, rect, s->u, s->v, part.handle, graph.BlendImageRequest, 1) < 0)
            return -1;
    }
    return 0;
}

void InstallTextureGraphs() {
    // A device already set is kept, because its format table describes the surfaces made through
    // it. The maker has no state and can be replaced at each call.
    if (!GetTextureDevice()) SetTextureDevice(std::make_shared<TextureDevice>());
    SetGraphSurfaceMaker3D(std::make_shared<TextureParts>());
}

}  // namespace vorn
