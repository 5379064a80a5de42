/*
 * Holds pixel surfaces in CPU memory and locks, copies, fills and flips them. These operations
 * first refuse lost or locked surfaces, then deal with the optional mirror, and only then use the
 * pixels. The mirror is asked for its pixels before the CPU needs them and told when the CPU's
 * have changed, so new code that writes pixels_ has to do both. Between Lock and Unlock, copies,
 * fills and flips involving that surface fail.
 */
#include "platform/ddraw/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vorn::ddraw {

// The enum's value is the index, so the rows must keep the order of PixelFormat.
const PixelFormatInfo& FormatInfo(PixelFormat format) {
    static const PixelFormatInfo table[] = {
        {2, 16, 0xF800, 0x07E0, 0x001F, 0},
        {2, 16, 0x7C00, 0x03E0, 0x001F, 0},
        {4, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {4, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {1, 8, 0, 0, 0, 0xFF},
        {2, 16, 0, 0, 0, 0},
    };
    return table[static_cast<int>(format)];
}

const char* ResultName(Result result) {
    static const char* const names[] = {"ok",      "invalid params", "invalid rect",
                                        "lost",    "locked",         "not locked",
                                        "out of memory", "wrong format", "wrong mode",
                                        "unsupported"};
    return names[static_cast<int>(result)];
}

Palette::Palette(const uint32_t (&entries)[256]) {
    std::memcpy(entries_, entries, sizeof entries_);
}

// Slots outside 0 to 255 are skipped while the source still advances: first -2 with count 5 puts
// entries[2] to entries[4] into slots 0 to 2. The top byte is dropped.
void Palette::SetEntries(int first, const uint32_t* entries, int count) {
    for (int i = 0; i < count && first + i < 256; ++i)
        if (first + i >= 0) entries_[first + i] = entries[i] & 0xFFFFFF;
}

std::unique_ptr<Surface> Surface::Create(int width, int height, PixelFormat format,
                                         Memory memory) {
    if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return nullptr;
    // Counts padded rows, and widens to 64 bits before multiplying so that a large product cannot
    // wrap and pass.
    if (int64_t(PitchFor(width, format)) * height > kMaxSurfaceBytes) return nullptr;
    try {
        return std::unique_ptr<Surface>(new Surface(width, height, format, memory));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Adding 15 and clearing the low four bits rounds up: 5 pixels of 2 bytes take 10 bytes and get
// 16, while 9 take 18 and get 32.
int Surface::PitchFor(int width, PixelFormat format) {
    // Rows start on 16-byte boundaries, as the vector kernels above like them.
    return (width * FormatInfo(format).bytes + 15) & ~15;
}

Surface::Surface(int width, int height, PixelFormat format, Memory memory)
    : width_(width), height_(height), pitch_(PitchFor(width, format)), format_(format), memory_(memory) {
    pixels_.assign(size_t(pitch_) * size_t(height), 0);
}

// The right and bottom edges are exclusive, so a full-size rectangle fits. Empty or reversed ones
// are refused.
bool Surface::Inside(const Rect& r) const {
    return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ &&
           r.left < r.right && r.top < r.bottom;
}

void Surface::PullMirror() const {
    if (mirror_) mirror_->Pull(pixels_.data(), pitch_, width_, height_, format_);
}

void Surface::MirrorChanged() const {
    if (mirror_) mirror_->Changed();
}

// One lock covers the whole surface, even when a rectangle is given. Each failure returns before
// locked_ or out changes.
Result Surface::Lock(const Rect* rect, LockedRect* out) {
    if (!out) return Result::kInvalidParams;
    if (lost_) return Result::kSurfaceLost;
    if (locked_) return Result::kLocked;
    Rect r = rect ? *rect : Rect{0, 0, width_, height_};
    if (!Inside(r)) return Result::kInvalidRect;
    PullMirror();
    locked_ = true;
    // With a pitch of 32 and 2-byte pixels, left 3 and top 2 point at byte 70.
    out->pixels = pixels_.data() + size_t(r.top) * pitch_ + size_t(r.left) * FormatInfo(format_).bytes;
    out->pitch = pitch_;
    return Result::kOk;
}

Result Surface::Unlock() {
    if (!locked_) return Result::kNotLocked;
    locked_ = false;
    // The lock may have written.
    MirrorChanged();
    return Result::kOk;
}

namespace {

template <class T>
void CopyKeyedRow(T* dest, const T* src, int count, T key) {
    for (int i = 0; i < count; ++i)
        if (src[i] != key) dest[i] = src[i];
}

template <class T>
void FillRow(uint8_t* row, int count, uint32_t value) {
    T* p = reinterpret_cast<T*>(row);
    for (int i = 0; i < count; ++i) p[i] = T(value);
}

}  // namespace

// Copies without scaling or clipping: a destination that sticks out by one pixel is refused whole.
// The key counts only when it is asked for and the source has one; otherwise all pixels are
// copied.
Result Surface::BltFast(int x, int y, const Surface& source, const Rect* srcRect,
                        bool useSourceKey) {
    if (lost_ || source.lost_) return Result::kSurfaceLost;
    if (locked_ || source.locked_) return Result::kLocked;
    if (source.format_ != format_) return Result::kWrongFormat;
    Rect s = srcRect ? *srcRect : Rect{0, 0, source.width_, source.height_};
    if (!source.Inside(s)) return Result::kInvalidRect;
    Rect d{x, y, x + s.Width(), y + s.Height()};
    if (!Inside(d)) return Result::kInvalidRect;
    source.PullMirror();
    // The copy may cover only part of this surface, so the rest must be current too.
    if (&source != this) PullMirror();
    MirrorChanged();
    const int bytes = FormatInfo(format_).bytes;
    const size_t rowBytes = size_t(s.Width()) * bytes;
    const bool keyed = useSourceKey && source.colorKey_.has_value();
    // Overlap on one surface: walk the rows from the far end when moving down.
    const bool upward = &source == this && d.top > s.top;
    for (int i = 0; i < s.Height(); ++i) {
        // Moving rows 0 to 2 down by one copies row 2, then 1, then 0; the other order would
        // overwrite row 1 before it was read.
        int row = upward ? s.Height() - 1 - i : i;
        const uint8_t* from = source.pixels_.data() + size_t(s.top + row) * source.pitch_ +
                              size_t(s.left) * bytes;
        uint8_t* to = pixels_.data() + size_t(d.top + row) * pitch_ + size_t(d.left) * bytes;
        if (!keyed) {
            std::memmove(to, from, rowBytes);
            continue;
        }
        uint32_t key = *source.colorKey_;
        // A keyed copy onto an overlapping area of itself reads a row copy.
        std::vector<uint8_t> copy;
        // Without the copy, a shift right by one would write pixel 0 over pixel 1 and then read it
        // back as pixel 1.
        if (&source == this) {
            copy.assign(from, from + rowBytes);
            from = copy.data();
        }
        switch (bytes) {
            case 1:
                CopyKeyedRow(to, from, s.Width(), uint8_t(key));
                break;
            case 2:
                CopyKeyedRow(reinterpret_cast<uint16_t*>(to),
                             reinterpret_cast<const uint16_t*>(from), s.Width(), uint16_t(key));
                break;
            default:
                CopyKeyedRow(reinterpret_cast<uint32_t*>(to),
                             reinterpret_cast<const uint32_t*>(from), s.Width(), key);
                break;
        }
    }
    return Result::kOk;
}

Result Surface::Fill(const Rect* rect, uint32_t value) {
    if (lost_) return Result::kSurfaceLost;
    if (locked_) return Result::kLocked;
    Rect r = rect ? *rect : Rect{0, 0, width_, height_};
    if (!Inside(r)) return Result::kInvalidRect;
    // A picture filled whole needs nothing of the mirror's.
    const bool whole = r == Rect{0, 0, width_, height_};
    // When the mirror's Fill returns true, the pull and the change notice are skipped, but the
    // loop below still fills the CPU pixels. A partial fill must pull, because the pixels around
    // the rectangle are kept.
    if (!(whole && mirror_ && mirror_->Fill(value, format_))) {
        PullMirror();
        MirrorChanged();
    }
    const int bytes = FormatInfo(format_).bytes;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = pixels_.data() + size_t(y) * pitch_ + size_t(r.left) * bytes;
        switch (bytes) {
            case 1:
                std::memset(row, int(value & 0xFF), size_t(r.Width()));
                break;
            case 2:
                FillRow<uint16_t>(row, r.Width(), value);
                break;
            default:
                FillRow<uint32_t>(row, r.Width(), value);
                break;
        }
    }
    return Result::kOk;
}

// Only a lost surface is cleared; on any other this changes nothing and still returns kOk.
Result Surface::Restore() {
    if (lost_) {
        std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
        lost_ = false;
        MirrorChanged();
    }
    return Result::kOk;
}

std::unique_ptr<FlipChain> FlipChain::Create(int width, int height, PixelFormat format) {
    auto front = Surface::Create(width, height, format, Memory::kVideo);
    auto back = Surface::Create(width, height, format, Memory::kVideo);
    if (!front || !back) return nullptr;
    auto chain = std::unique_ptr<FlipChain>(new FlipChain);
    chain->front_ = std::move(front);
    chain->back_ = std::move(back);
    return chain;
}

// Swaps the pixel buffers, not the Surface objects, so pointers to the front and back surfaces
// keep their roles. Create gives both the same size and format, so each buffer suits either one. A
// lock blocks the flip because its pointer would end up in the other surface.
Result FlipChain::Flip() {
    if (front_->lost_ || back_->lost_) return Result::kSurfaceLost;
    if (front_->locked_ || back_->locked_) return Result::kLocked;
    // Both pulls come before the swap; after it, each mirror would be handed the other surface's
    // buffer.
    front_->PullMirror();
    back_->PullMirror();
    front_->pixels_.swap(back_->pixels_);
    front_->MirrorChanged();
    back_->MirrorChanged();
    return Result::kOk;
}

}  // namespace vorn::ddraw
