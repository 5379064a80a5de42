// Locking and filling surface data.
#include "media/base/log.h"
#include "media/graphics/surface_data.h"
#include "media/graphics/surface_device.h"
#include "media/image/color_format.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

const ColorFormat* FormatOf(const SurfaceData& d) {
    if (IsMemImgValid(&d.SoftImage)) return d.SoftImage.Format;
    SurfaceDevice* device = d.SurfaceId ? GetSurfaceDeviceFor(d.Flags) : nullptr;
    return device ? device->Format(d.SurfaceId) : nullptr;
}

// The rectangle to lock: all of the surface, or one that lies inside it and
// is not empty (a pointer past the surface would be handed out otherwise).
bool LockRect(const SurfaceData& d, const Rect* rect, Rect* out) {
    if (!rect) {
        *out = Rect{0, 0, d.Width, d.Height};
        return true;
    }
    if (rect->left < 0 || rect->top < 0 || rect->right > d.Width || rect->bottom > d.Height ||
        rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    *out = *rect;
    return true;
}

// After its pixels changed, the software image's alpha plane and run table
// are built again, so the renderer never reads stale ones.
void RefreshSoftImageTables(MemImg& m) {
    m.AlphaPlaneValid = 0;
    m.LineTableValid = 0;
    if ((m.FormatIndex != kMemImg565 && m.FormatIndex != kMemImgXrgb32) || !m.LineTable) return;
    if (m.UseAlpha && m.AlphaPlane) {
        BuildMemImgAlphaPlane(&m);
        m.AlphaPlaneValid = 1;
    }
    BuildMemImgLineTable(&m);
    m.LineTableValid = 1;
}

}  // namespace

int LockSurfaceData(int handle, int* pitch, uint8_t** pixels, int writeOnly, const Rect* rect,
                    const ColorFormat** format) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    Rect r;
    const ColorFormat* f = FormatOf(*d);
    if (!f || !LockRect(*d, rect, &r)) return -1;
    if (format) *format = f;
    if (d->LockCount == 0) {
        if (IsMemImgValid(&d->SoftImage)) {
            d->LockBase = d->SoftImage.Pixels;
            d->LockPitch = d->SoftImage.Pitch;
        } else {
            SurfaceDevice* device = GetSurfaceDeviceFor(d->Flags);
            if (!device || device->Lock(d->SurfaceId, writeOnly == 1, &d->LockBase, &d->LockPitch) < 0) {
                LogAdd(text::Sjis("グラフィックのロックに失敗しました"));
                d->LockBase = nullptr;
                return -1;
            }
        }
    }
    // A nested lock gets its own rectangle's corner of the surface already locked.
    if (pitch) *pitch = d->LockPitch;
    if (pixels)
        *pixels = d->LockBase + ptrdiff_t(r.top) * d->LockPitch + ptrdiff_t(r.left) * f->PixelBytes;
    return d->LockCount++ == 0 ? 0 : -2;
}

int UnlockSurfaceData(int handle, const Rect* /*rect*/) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d || d->LockCount == 0) return -1;
    if (--d->LockCount > 0) return 0;
    d->LockBase = nullptr;
    if (IsMemImgValid(&d->SoftImage)) {
        RefreshSoftImageTables(d->SoftImage);
        return 0;
    }
    SurfaceDevice* device = GetSurfaceDeviceFor(d->Flags);
    return device ? device->Unlock(d->SurfaceId) : -1;
}

int FillSurfaceData(int handle, int red, int green, int blue, int alpha) {
    SurfaceData* d = GetSurfaceData(handle);
    if (!d) return -1;
    const ColorFormat* format = FormatOf(*d);
    if (!format) return -1;
    if (IsMemImgValid(&d->SoftImage)) {
        // Software images take the colour too, so that every holder looks alike.
        MemImg& m = d->SoftImage;
        const uint32_t value = m.FormatIndex == kMemImgByte
                                   ? uint32_t(red & 0xFF)
                                   : GetColorFormatCode(format, red, green, blue, alpha);
        if (FillMemImg(&m, nullptr, value) < 0) return -1;
        RefreshSoftImageTables(m);
        return 0;
    }
    SurfaceDevice* device = GetSurfaceDeviceFor(d->Flags);
    return device ? device->Fill(d->SurfaceId, GetColorFormatCode(format, red, green, blue, alpha))
                  : -1;
}

}  // namespace vorn
