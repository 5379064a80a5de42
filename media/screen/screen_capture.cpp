// The draw screen read back: its rectangles copied into graphs and saved
// to BMP, JPEG or PNG files.
#include <cstring>

#include "media/base/log.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"
#include "media/image/image_io.h"
#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/screen.h"
#include "media/screen/screen_surface_device.h"

namespace vorn {
namespace {

// Pixels in a layout: the top-left pixel of the whole image or part.
struct PixelView {
    uint8_t* pixels = nullptr;
    // Bytes from one row to the next, which may be more than the width times the pixel size.
    int pitch = 0;
    // Borrowed, not owned. Null marks the view as unusable, which ok() tests.
    const ColorFormat* format = nullptr;
};

// The draw target's pixels for the life of the object: its MemImg, or the
// locked screen surface or graph part.
class TargetRead {
  public:
    // Tries the target's MemImg, then the screen surface, then a graph's first part. Any failure
    // leaves view_ empty instead of reporting, so users must test ok() before reading.
    TargetRead() {
        if (Draw2D().target == kDrawScreenFront && SoftwareDrawing()) ReadFrontScreenToSoftScreen();
        // A MemImg needs no lock: surface_ stays null and handle_ stays -1, so the destructor has
        // nothing to undo.
        if (MemImg* image = DrawTargetMemImg()) {
            view_ = {image->Pixels, image->Pitch, image->Format};
            return;
        }
        if (ddraw::Surface* surface = DrawTargetScreenSurface()) {
            ddraw::LockedRect locked;
            if (surface->Lock(nullptr, &locked) != ddraw::Result::kOk) return;
            // Set only after the lock succeeded, so the destructor never unlocks a surface that
            // was not locked.
            surface_ = surface;
            view_ = {locked.pixels, locked.pitch, ColorFormatOf(surface->Format())};
            return;
        }
        GraphData* graph;
        SurfaceData* data;
        const GraphPart* part = FirstPart(Draw2D().target, &graph, &data);
        if (!part || graph->Flags.TextureFlag) return;
        // A part can sit anywhere inside a larger surface: a 32 x 16 graph at (64, 0) gives {64,
        // 0, 96, 16}. The rectangle is kept because the unlock needs the same one.
        rect_ = Rect{part->x, part->y, part->x + graph->Width, part->y + graph->Height};
        const int r = LockSurfaceData(part->handle, &view_.pitch, &view_.pixels, 0, &rect_,
                                      &view_.format);
        // Both 0 and -2 count as a held lock that must be released. For other results the view is
        // cleared, so that nothing the call may have written passes ok().
        if (r == 0 || r == -2) handle_ = part->handle;
        else view_ = {};
    }
    ~TargetRead() {
        if (surface_) surface_->Unlock();
        if (handle_ >= 0) UnlockSurfaceData(handle_, &rect_);
    }
    // A copy would release the same lock a second time.
    TargetRead(const TargetRead&) = delete;
    TargetRead& operator=(const TargetRead&) = delete;
    bool ok() const { return view_.pixels && view_.format; }
    const PixelView& view() const { return view_; }

  private:
    PixelView view_;
    ddraw::Surface* surface_ = nullptr;
    int handle_ = -1;
    Rect rect_{};
};

// Spare bits (bits of no channel) set to ones, as the graph's pixels expect.
void FillSpareBits(const PixelView& v, int width, int height) {
    // One-byte pixels are left alone.
    if (!v.format->SpareMask || v.format->PixelBytes < 2) return;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = v.pixels + ptrdiff_t(y) * v.pitch;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + ptrdiff_t(x) * v.format->PixelBytes;
            // Starts at zero because a pixel of two or three bytes fills only part of it. With
            // spare bits 0xFF000000, 0x00123456 becomes 0xFF123456.
            uint32_t value = 0;
            std::memcpy(&value, p, v.format->PixelBytes);
            value |= v.format->SpareMask;
            std::memcpy(p, &value, v.format->PixelBytes);
        }
    }
}

}  // namespace

// Copies without scaling or clipping: the rectangle from (10, 20) to (110, 70) needs a graph of
// exactly 100 x 50, and one reaching past the draw target is refused.
int TransferScreenToGraph(int x1, int y1, int x2, int y2, int graph) {
    GraphData* record;
    SurfaceData* data;
    const GraphPart* part = FirstPart(graph, &record, &data);
    if (!part || record->Flags.TextureFlag) return -1;
    int tw, th;
    GetDrawTargetSize(&tw, &th);
    // Both rectangles must lie inside their images.
    if (x1 < 0 || y1 < 0 || x2 <= x1 || y2 <= y1 || x2 > tw || y2 > th ||
        x2 - x1 != record->Width || y2 - y1 != record->Height)
        return -1;
    // Opened before the graph is locked, so a failure here can return with nothing else to
    // release. Its own lock ends when the function returns.
    TargetRead source;
    if (!source.ok()) return -1;
    const Rect srcRect{x1, y1, x2, y2};
    PixelView dest;
    MemImg view;
    // Stays -1 when the graph has a MemImg, which is written directly; otherwise it holds the
    // handle to unlock.
    int locked = -1;
    Rect partRect{part->x, part->y, part->x + record->Width, part->y + record->Height};
    if (MemImg* image = PartMemImg(*record, *data, &view)) {
        dest = {image->Pixels, image->Pitch, image->Format};
    } else {
        const int r = LockSurfaceData(part->handle, &dest.pitch, &dest.pixels, 1, &partRect,
                                      &dest.format);
        if ((r != 0 && r != -2) || !dest.format) return -1;
        locked = part->handle;
    }
    const PixelView& src = source.view();
    const int result = ConvertColorBlt(dest.pixels, dest.pitch, dest.format, src.pixels, src.pitch,
                                       src.format, nullptr, 0, nullptr, 0, 0, &srcRect, 0, 0, 0, 0,
                                       0, 0, 0, 0);
    // Runs while the destination is still locked, since it rewrites the pixels just converted.
    if (result >= 0) FillSpareBits(dest, record->Width, record->Height);
    if (locked >= 0) UnlockSurfaceData(locked, &partRect);
    // The pixels were written behind the image's back, so its alpha plane and line table are built
    // again to match them.
    if (MemImg* image = PartMemImg(*record, *data, &view)) {
        BuildMemImgAlphaPlane(image);
        BuildMemImgLineTable(image);
    }
    return result < 0 ? -1 : 0;
}

int SaveDrawScreenToFileBody(int x1, int y1, int x2, int y2, const char* fileName, int type,
                             int jpegQuality, int jpegOption, int pngLevel) {
    const ScreenState& s = Screen();
    if ((!s.object && !s.softImages) || !fileName || type < 0 || type > 2) return -1;
    // Unlike TransferScreenToGraph, this trims the rectangle: with a 640 x 480 draw area, (600, 0)
    // to (700, 100) saves a picture of 40 x 100. If nothing is left, no file is written.
    const Rect rect = ClipToDrawArea(Rect{x1, y1, x2, y2});
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return -1;
    TargetRead source;
    if (!source.ok()) {
        Log("作業用サーフェスのロックに失敗しました\n");
        return -1;
    }
    const PixelView& src = source.view();
    BaseImage image{};
    // A copy of the format, so changes to the image's format cannot reach the screen's.
    image.Format = *src.format;
    image.Width = width;
    image.Height = height;
    // Rows are packed without padding: 100 pixels of 4 bytes take 400.
    image.Pitch = width * src.format->PixelBytes;
    image.Pixels = AllocImagePixels(width, height, image.Pitch, src.format->PixelBytes, false);
    if (!image.Pixels) {
        Log("グラフィック保存用メモリの確保に失敗しました\n");
        return -1;
    }
    // Copied row by row because the source pitch covers the whole target, not just the rectangle.
    // The offsets skip rect.top rows and rect.left pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.Pixels.get() + ptrdiff_t(y) * image.Pitch,
                    src.pixels + ptrdiff_t(rect.top + y) * src.pitch +
                        ptrdiff_t(rect.left) * src.format->PixelBytes,
                    size_t(image.Pitch));
    // type was checked to be 0 to 2 above, so default is reached only by 2, PNG.
    switch (type) {
        case 0: return SaveBmpImage(fileName, &image);
        case 1: return SaveJpegImage(fileName, &image, jpegQuality, jpegOption);
        default: return SavePngImage(fileName, &image, pngLevel);
    }
}

}  // namespace vorn
