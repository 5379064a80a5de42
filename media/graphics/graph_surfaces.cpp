/*
 * Makes, shares, writes and fills the pixels behind graphs. GetGraphSurfaceMaker picks the
 * installed maker for the graph's texture flag, or the built-in one when that place is empty. Each
 * part of a built-in graph holds a share of a surface-data record, so a derived graph points into
 * its source's pixels at its own offset, and a write through one shows in the other where they
 * overlap. Whole images go straight into the software image when there is one; other transfers and
 * partial fills convert under a lock that PartLock gives back on every return path.
 */
#include "media/graphics/graph_surfaces.h"

#include <algorithm>

#include "media/graphics/graph_settings.h"
#include "media/graphics/surface_data.h"
#include "media/image/base_image.h"
#include "media/image/color_format.h"

namespace vorn {
namespace {

// Holds a lock on a part's rectangle for one transfer.
class PartLock {
public:
    PartLock(const GraphPart& part, int x, int y, int width, int height) : handle_(part.handle) {
        // Turns graph coordinates into those of the surface data: for a part at (32, 16), an 8x8
        // block at (4, 0) locks left 36, top 16, right 44, bottom 24.
        rect_ = Rect{part.x + x, part.y + y, part.x + x + width, part.y + y + height};
        result_ = LockSurfaceData(handle_, &pitch_, &pixels_, 1, &rect_, &format_);
    }
    ~PartLock() {
        if (ok()) UnlockSurfaceData(handle_, &rect_);
    }
    PartLock(const PartLock&) = delete;
    PartLock& operator=(const PartLock&) = delete;
    // Both 0 and -2 count as a lock that is held, so the destructor unlocks after either; the
    // pixels may be used only when this is true.
    bool ok() const { return result_ == 0 || result_ == -2; }
    uint8_t* pixels() const { return pixels_; }
    int pitch() const { return pitch_; }
    const ColorFormat* format() const { return format_; }

private:
    int handle_;
    Rect rect_;
    int result_ = -1, pitch_ = 0;
    uint8_t* pixels_ = nullptr;
    const ColorFormat* format_ = nullptr;
};

// A palette image's key is the index of its first entry that holds the
// transparent colour (in the image's own pixel format; 32-bit entries by
// their colour bytes), or 0 when none does.
void SetPaletteKey(MemImg& m, uint32_t rgb) {
    const bool is565 = m.FormatIndex == kMemImg565;
    const uint32_t key =
        GetColorFormatCode(GetMemImgColorFormat(m.FormatIndex, 0, 0), int(rgb >> 16 & 0xFF),
                           int(rgb >> 8 & 0xFF), int(rgb & 0xFF), 255);
    m.TransColor = 0;
    for (uint32_t i = 0; i < 256; ++i) {
        // The key is made with alpha 255, so 32-bit entries are compared without their top byte:
        // entry 0x00FF00FF matches key 0xFFFF00FF. The loop reads 256 entries, which the palette
        // must have.
        const bool match = is565 ? MemImgPalette16(&m)[i] == (key & 0xFFFF)
                                 : (MemImgPalette32(&m)[i] & 0xFFFFFF) == (key & 0xFFFFFF);
        if (match) {
            m.TransColor = i;
            break;
        }
    }
    // Line tables built under the former key would not fit the new one.
    if (m.LineTableValid) BuildMemImgLineTable(&m);
}

class SharedDataParts final : public GraphSurfaceMaker {
public:
    int Create(GraphData& graph) override;
    int CreateDerived(GraphData& graph, int x, int y, int width, int height,
                      const GraphData& source) override;
    void Delete(GraphData& graph) override;
    int TransferImage(GraphData& graph, const BaseImage& image, const BaseImage* alphaImage,
                      int srcX, int srcY) override;
    int TransferPixels(GraphData& graph, const void* pixels, int pitch, const ColorFormat& format,
                       const Rect& dest) override;
    int Fill(GraphData& graph, int red, int green, int blue, int alpha) override;
};


int SharedDataParts::Create(GraphData& graph) {
    const int handle = AddSurfaceData(1, graph.Width, graph.Height,
                                      GetGraphCreateSettings().transColor, graph.Flags);
    // Parts is left as it was on failure, which is empty for a new record.
    if (handle < 0) return -1;
    graph.Parts.assign(1, GraphPart{handle, 0, 0});
    return 0;
}

// Offsets add up, so a graph at (8, 0) of a source part at (32, 16) starts at (40, 16) in the
// surface data, and no link to the source graph is needed. The size is not used here because the
// writers take it from the graph's own Width and Height.
int SharedDataParts::CreateDerived(GraphData& graph, int x, int y, int /*width*/, int /*height*/,
                                   const GraphData& source) {
    graph.Parts.clear();
    for (const GraphPart& part : source.Parts) {
        if (AddSurfaceDataRef(part.handle) < 0) {
            // Only parts whose share was taken are in the list, so Delete gives back exactly
            // those.
            Delete(graph);
            return -1;
        }
        graph.Parts.push_back(GraphPart{part.handle, part.x + x, part.y + y});
    }
    return graph.Parts.empty() ? -1 : 0;
}

void SharedDataParts::Delete(GraphData& graph) {
    // The record is deleted with its last share; until then other graphs go on using the pixels.
    for (const GraphPart& part : graph.Parts)
        if (ReleaseSurfaceDataRef(part.handle) == 0) DeleteSurfaceData(part.handle);
    graph.Parts.clear();
}

int SharedDataParts::TransferImage(GraphData& graph, const BaseImage& image,
                                   const BaseImage* alphaImage, int srcX, int srcY) {
    if (graph.Parts.empty() || srcX < 0 || srcY < 0 || srcX >= image.Width || srcY >= image.Height)
        return -1;
    // Cut to what both sides have: a graph 64 wide and an image 100 wide with srcX 60 give 40
    // columns. The rest of the graph is not written.
    const int width = std::min(graph.Width, image.Width - srcX);
    const int height = std::min(graph.Height, image.Height - srcY);
    SurfaceData* data = GetSurfaceData(graph.Parts[0].handle);
    if (!data) return -1;
    const GraphPart& part = graph.Parts[0];
    if (IsMemImgValid(&data->SoftImage)) {
        // The software image rebuilds its run tables itself. An image without
        // alpha gives an alpha image alpha 0 where it holds the transparent colour.
        if (ConvertImageToMemImg(&image, alphaImage, &data->SoftImage, srcX, srcY, width, height,
                                 part.x, part.y, 1) < 0)
            return -1;
        // Looked up after the conversion, against the palette that the software image then holds.
        if (data->SoftImage.UsePalette)
            SetPaletteKey(data->SoftImage, GetGraphCreateSettings().transColor);
        return 0;
    }
    // The lock already starts at the part's offset, so only the source rectangle carries srcX and
    // srcY.
    PartLock lock(part, 0, 0, width, height);
    if (!lock.ok()) return -1;
    const Rect rect{srcX, srcY, srcX + width, srcY + height};
    return ConvertColorBlt(lock.pixels(), lock.pitch(), lock.format(), image.Pixels.get(), image.Pitch,
                           &image.Format, alphaImage ? alphaImage->Pixels.get() : nullptr,
                           alphaImage ? alphaImage->Pitch : 0,
                           alphaImage ? &alphaImage->Format : nullptr, 0, 0, &rect, 0, 0, 0, 0, 0,
                           0, 0, 0) < 0
               ? -1
               : 0;
}

int SharedDataParts::TransferPixels(GraphData& graph, const void* pixels, int pitch,
                                    const ColorFormat& format, const Rect& dest) {
    const int destX = dest.left, destY = dest.top;
    const int width = dest.right - dest.left, height = dest.bottom - dest.top;
    // The far edges are tested by subtraction, so a large destX cannot overflow a sum: in a graph
    // 64 wide, a block of 10 may start at 54 at most.
    if (graph.Parts.empty() || !pixels || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
        destX > graph.Width - width || destY > graph.Height - height)
        return -1;
    PartLock lock(graph.Parts[0], destX, destY, width, height);
    if (!lock.ok()) return -1;
    const Rect rect{0, 0, width, height};
    return ConvertColorBlt(lock.pixels(), lock.pitch(), lock.format(), pixels, pitch, &format,
                           nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 0, 0, 0, 0) < 0
               ? -1
               : 0;
}

int SharedDataParts::Fill(GraphData& graph, int red, int green, int blue, int alpha) {
    if (graph.Parts.empty()) return -1;
    SurfaceData* data = GetSurfaceData(graph.Parts[0].handle);
    if (!data) return -1;
    // A derived graph fills only its own rectangle of the shared pixels.
    const GraphPart& part = graph.Parts[0];
    // The quick fill is right only when the graph covers the whole surface; otherwise it would
    // paint over pixels of other graphs that share it.
    if (part.x == 0 && part.y == 0 && data->Width == graph.Width && data->Height == graph.Height)
        return FillSurfaceData(part.handle, red, green, blue, alpha);
    PartLock lock(part, 0, 0, graph.Width, graph.Height);
    if (!lock.ok()) return -1;
    const uint32_t value = GetColorFormatCode(lock.format(), red, green, blue, alpha);
    const int bytes = lock.format()->PixelBytes;
    for (int y = 0; y < graph.Height; ++y) {
        // The row offset is widened before the multiplication, so tall surfaces with a large pitch
        // do not overflow an int.
        uint8_t* row = lock.pixels() + ptrdiff_t(y) * lock.pitch();
        for (int x = 0; x < graph.Width; ++x)
            for (int b = 0; b < bytes; ++b) row[x * bytes + b] = uint8_t(value >> (8 * b));
    }
    return 0;
}

SharedDataParts& BuiltIn() {
    // Never deleted, so graphs dropped while static objects are being destroyed still find their
    // maker.
    static auto* maker = new SharedDataParts;
    return *maker;
}

struct MakerSlots {
    std::shared_ptr<GraphSurfaceMaker> twoD, texture;
};

MakerSlots& Slots() {
    static auto* slots = new MakerSlots;
    return *slots;
}

}  // namespace

GraphSurfaceMaker& BuiltInGraphSurfaceMaker() {
    return BuiltIn();
}

// The maker is looked up on each use, so graphs that already exist are handled, and deleted, by
// the new maker from now on.
void SetGraphSurfaceMaker2D(std::shared_ptr<GraphSurfaceMaker> maker) {
    Slots().twoD = std::move(maker);
}

void SetGraphSurfaceMaker3D(std::shared_ptr<GraphSurfaceMaker> maker) {
    Slots().texture = std::move(maker);
}

GraphSurfaceMaker& GetGraphSurfaceMaker(const GraphData& graph) {
    GraphSurfaceMaker* maker = graph.Flags.TextureFlag ? Slots().texture.get() : Slots().twoD.get();
    return maker ? *maker : BuiltIn();
}

}  // namespace vorn
