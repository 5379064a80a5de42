// The back screen has two stores on the OpenGL path: the memory back surface
// (2D drawing, capture) and the device's render target (texture graphs,
// boxes, strings, and what the window shows). Whichever was drawn last is
// copied into the other before the other is used, so both kinds of drawing
// land in one picture; a frame the device drew alone is shown straight from
// its target and never read back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "media/gpu/gpu.h"
#include "platform/ddraw/surface.h"
#include "platform/window/window.h"

namespace vorn {
namespace {

ddraw::Surface* (*&BackSurfaceLink())() {
    static ddraw::Surface* (*link)() = nullptr;
    return link;
}

uint16_t Pack565(uint32_t argb) {
    return uint16_t((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F));
}

class BackScreenMirror : public ddraw::SurfaceMirror {
  public:
    // The device's picture read into the back surface.
    void Pull(uint8_t* pixels, int pitch, int width, int height,
              ddraw::PixelFormat format) override {
        if (!targetNewer_) return;
        targetNewer_ = false;
        Direct3DState& s = D3D();
        if (!s.object || !s.drawTarget) return;
        EndDirect3DScene(s.currentDevice);
        const d3d::SurfaceDesc* desc = s.object->Describe(s.drawTarget);
        const int bytes = ddraw::FormatInfo(format).bytes;
        if (!desc || (bytes != 2 && bytes != 4)) return;
        const int w = std::min(width, desc->width), h = std::min(height, desc->height);
        if (w <= 0 || h <= 0) return;
        std::vector<uint32_t> argb(size_t(w) * size_t(h));
        if (s.object->ReadBack(s.drawTarget, d3d::Rect{0, 0, w, h}, argb.data()) < 0) return;
        for (int y = 0; y < h; ++y) {
            const uint32_t* from = argb.data() + size_t(y) * size_t(w);
            uint8_t* row = pixels + ptrdiff_t(y) * pitch;
            if (bytes == 4) {
                std::memcpy(row, from, size_t(w) * 4);
                continue;
            }
            auto* to = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < w; ++x) to[x] = Pack565(from[x]);
        }
    }
    void Changed() override { surfaceNewer_ = true; }

    // A whole-screen fill (the clear at the start of a frame) done on the
    // device's target too, instead of reading the old picture back to fill
    // over it and sending the fill up again.
    bool Fill(uint32_t value, ddraw::PixelFormat format) override {
        Direct3DState& s = D3D();
        const d3d::SurfaceDesc* desc = s.object ? s.object->Describe(s.drawTarget) : nullptr;
        if (!desc || d3d::BytesPerPixel(desc->format) != ddraw::FormatInfo(format).bytes) return false;
        // What the device has still to draw comes before the fill.
        EndDirect3DScene(s.currentDevice);
        if (s.object->Fill(s.drawTarget, nullptr, value) != 0) return false;
        targetNewer_ = surfaceNewer_ = false;
        return true;
    }

    // The device's target shown in the window's picture area, with what 2D
    // drawing put on the back surface taken in first.
    bool Present() override {
        Direct3DState& s = D3D();
        ddraw::Surface* back = BackSurfaceLink() ? BackSurfaceLink()() : nullptr;
        if (!s.object || !s.drawTarget || !back || back->Mirror().get() != this) return false;
        EndDirect3DScene(s.currentDevice);
        Push(*back, false);
        const window::Rect r = window::Current().PresentRect();
        const d3d::Rect dest{r.left, r.top, r.right, r.bottom};
        return s.object->Present(s.drawTarget, dest.Width() > 0 && dest.Height() > 0 ? &dest : nullptr) == 0;
    }

    // The back surface's picture copied into the device's target before the
    // device draws there (or reads it).
    void Push(const ddraw::Surface& back, bool drawing) {
        if (drawing) targetNewer_ = true;
        if (!surfaceNewer_) return;
        surfaceNewer_ = false;
        Direct3DState& s = D3D();
        const d3d::SurfaceDesc* desc = s.object ? s.object->Describe(s.drawTarget) : nullptr;
        const int bytes = ddraw::FormatInfo(back.Format()).bytes;
        if (!desc || d3d::BytesPerPixel(desc->format) != bytes) return;
        uint8_t* pixels = nullptr;
        int pitch = 0;
        const int w = std::min(back.Width(), desc->width), h = std::min(back.Height(), desc->height);
        // The back surface holds the whole picture (the device's drawing was
        // brought in before 2D drawing went there): nothing to read back.
        const bool whole = w == desc->width && h == desc->height;
        if ((whole ? s.object->LockToReplace(s.drawTarget, &pixels, &pitch)
                   : s.object->Lock(s.drawTarget, &pixels, &pitch)) < 0)
            return;
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels + ptrdiff_t(y) * pitch, back.Pixels() + ptrdiff_t(y) * back.Pitch(),
                        size_t(w) * size_t(bytes));
        s.object->Unlock(s.drawTarget, nullptr);
    }

  private:
    // At the start the back surface holds the picture.
    bool surfaceNewer_ = true;
    bool targetNewer_ = false;
};

// The back surface with this path's mirror, or NULL.
ddraw::Surface* MirroredBack(BackScreenMirror** mirror) {
    ddraw::Surface* back = BackSurfaceLink() ? BackSurfaceLink()() : nullptr;
    auto* m = back ? dynamic_cast<BackScreenMirror*>(back->Mirror().get()) : nullptr;
    if (!m) return nullptr;
    *mirror = m;
    return back;
}

}  // namespace

void SetBackScreenSurfaceLink(ddraw::Surface* (*link)()) {
    BackSurfaceLink() = link;
}

bool BackScreenSurfaceLinked() {
    return BackSurfaceLink() != nullptr;
}

void AttachBackScreenMirror() {
    ddraw::Surface* back = BackSurfaceLink() ? BackSurfaceLink()() : nullptr;
    if (back) back->SetMirror(std::make_shared<BackScreenMirror>());
}

void DetachBackScreenMirror() {
    BackScreenMirror* mirror = nullptr;
    ddraw::Surface* back = MirroredBack(&mirror);
    if (!back) return;
    // The device's last picture stays on the back screen.
    ddraw::LockedRect locked;
    if (back->Lock(nullptr, &locked) == ddraw::Result::kOk) back->Unlock();
    back->SetMirror(nullptr);
}

void SyncBackScreenToTarget(bool drawing) {
    Direct3DDeviceRecord* r = D3D().object ? UsedDevice(D3D().currentDevice) : nullptr;
    if (!r || !D3D().drawTarget || r->currentTarget != D3D().drawTarget) return;
    BackScreenMirror* mirror = nullptr;
    if (const ddraw::Surface* back = MirroredBack(&mirror)) mirror->Push(*back, drawing);
}

}  // namespace vorn
