/*
 * Keeps surface pixels in CPU memory under integer ids and does the plain pixel work on them:
 * filling, copying with format conversion, and reading out as ARGB. Callers create a surface, find
 * it by id and hand the record to the static helpers, which do no bounds checks. Pixel values stay
 * raw, in each surface's own format, until a helper converts them.
 */
#include "platform/d3d/surface_store.h"

#include <cstring>

namespace vorn::d3d {

int SurfaceStore::Create(const SurfaceDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0 || desc.width > kMaxSide || desc.height > kMaxSide)
        return 0;
    int bits = desc.format.bits;
    if (bits != 16 && bits != 32) return 0;
    StoredSurface s;
    s.desc = desc;
    s.bytes = BytesPerPixel(desc.format);
    s.pitch = desc.width * s.bytes;
    s.pixels.assign(size_t(s.pitch) * size_t(desc.height), 0);
    // Ids start at 1, which leaves 0 free to mean failure.
    int id = next_++;
    if (next_ <= 0) next_ = 1;
    surfaces_[id] = std::move(s);
    return id;
}

// The pointer stays good while other surfaces come and go, since map nodes do not move; erasing
// this id or clearing the store ends it.
StoredSurface* SurfaceStore::Find(int id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

void SurfaceStore::Erase(int id) {
    surfaces_.erase(id);
}

void SurfaceStore::FillRect(StoredSurface& s, const Rect& r, uint32_t value) {
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = s.pixels.data() + size_t(y) * size_t(s.pitch);
        for (int x = r.left; x < r.right; ++x) WritePixel(row + x * s.bytes, s.bytes, value);
    }
}

void SurfaceStore::CopyRect(const StoredSurface& src, const Rect& r, StoredSurface& dst, int x,
                            int y) {
    bool same = src.desc.format == dst.desc.format;
    for (int row = 0; row < r.Height(); ++row) {
        const uint8_t* from = src.pixels.data() + size_t(r.top + row) * size_t(src.pitch) +
                              size_t(r.left) * size_t(src.bytes);
        uint8_t* to =
            dst.pixels.data() + size_t(y + row) * size_t(dst.pitch) + size_t(x) * size_t(dst.bytes);
        // Equal formats move the raw bytes, so unused bits and alpha survive; colour keys are
        // ignored on both paths.
        if (same) {
            std::memmove(to, from, size_t(r.Width()) * size_t(src.bytes));
            continue;
        }
        for (int col = 0; col < r.Width(); ++col) {
            uint32_t argb =
                PixelToArgb(src.desc.format, ReadPixel(from + col * src.bytes, src.bytes));
            WritePixel(to + col * dst.bytes, dst.bytes, ArgbToPixel(dst.desc.format, argb));
        }
    }
}

void SurfaceStore::ReadRect(const StoredSurface& s, const Rect& r, uint32_t* argb) {
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = s.pixels.data() + size_t(y) * size_t(s.pitch);
        for (int x = r.left; x < r.right; ++x)
            *argb++ = PixelToArgb(s.desc.format, ReadPixel(row + x * s.bytes, s.bytes));
    }
}

uint32_t SurfaceStore::TexelArgb(const StoredSurface& s, int x, int y) {
    uint32_t raw = ReadPixel(
        s.pixels.data() + size_t(y) * size_t(s.pitch) + size_t(x) * size_t(s.bytes), s.bytes);
    uint32_t argb = PixelToArgb(s.desc.format, raw);
    // The key is compared with the raw value, before conversion. A match turns 0xFFFF00FF into
    // 0x00FF00FF: alpha goes, the colour stays.
    if (s.keyOn && s.desc.format.alpha == 0 && raw == s.key) argb &= 0x00FFFFFF;
    return argb;
}

}  // namespace vorn::d3d
