/*
 * Turns rows of pixels into opaque 32-bit words and chooses which presenter receives frames.
 * Callers go through CurrentPresenter, which falls back to the SDL presenter when none is
 * installed. FakePresenter converts each frame into its own buffer, so a test can read pixels
 * without a window.
 */
#include "platform/ddraw/presenter.h"

#include <atomic>
#include <cstring>

#include "platform/ddraw/sdl_presenter.h"

namespace vorn::ddraw {
namespace {

// Not owned: whoever installs a presenter keeps it alive until another, or null, takes its place.
// The release store pairs with the acquire load, so a thread that sees the pointer also sees what
// was written to the object before.
std::atomic<Presenter*> installed{nullptr};

template <int RBits, int GBits, int RShift, int GShift>
void Convert16(const uint16_t* s, uint32_t* d, int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t p = s[i];
        uint32_t r = (p >> RShift) & ((1u << RBits) - 1);
        uint32_t g = (p >> GShift) & ((1u << GBits) - 1);
        uint32_t b = p & 31;
        // For 5 bits the right shift is 2, so 16 becomes 128 | 4 = 132 and 31 becomes 255; for 6
        // bits it is 4.
        r = (r << (8 - RBits)) | (r >> (2 * RBits - 8));
        g = (g << (8 - GBits)) | (g >> (2 * GBits - 8));
        b = (b << 3) | (b >> 2);
        d[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

}  // namespace

void ConvertRowToArgb(PixelFormat format, const uint8_t* source, uint32_t* dest, int count) {
    switch (format) {
        case PixelFormat::kR5G6B5:
            Convert16<5, 6, 11, 5>(reinterpret_cast<const uint16_t*>(source), dest, count);
            break;
        case PixelFormat::kX1R5G5B5:
            Convert16<5, 5, 10, 5>(reinterpret_cast<const uint16_t*>(source), dest, count);
            break;
        case PixelFormat::kX8R8G8B8:
        case PixelFormat::kA8R8G8B8: {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(source);
            for (int i = 0; i < count; ++i) dest[i] = s[i] | 0xFF000000u;
            break;
        }
        case PixelFormat::kA8:
            for (int i = 0; i < count; ++i) dest[i] = 0xFF000000u | source[i] * 0x010101u;
            break;
        case PixelFormat::kZ16: {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(source);
            // Only the high byte shows: 0x1234 gives 0xFF121212.
            for (int i = 0; i < count; ++i) dest[i] = 0xFF000000u | (s[i] >> 8) * 0x010101u;
            break;
        }
    }
}

Presenter& CurrentPresenter() {
    Presenter* p = installed.load(std::memory_order_acquire);
    return p ? *p : SdlPresenter();
}

void InstallPresenter(Presenter* presenter) {
    installed.store(presenter, std::memory_order_release);
}

bool FakePresenter::Present(const Frame& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
    width_ = frame.width;
    height_ = frame.height;
    argb_.resize(size_t(width_) * height_);
    // The source steps by its pitch in bytes, the copy by its width in pixels with no padding,
    // which is the layout Pixel() indexes.
    for (int y = 0; y < height_; ++y)
        ConvertRowToArgb(frame.format, frame.pixels + size_t(y) * frame.pitch,
                         argb_.data() + size_t(y) * width_, width_);
    ++presents_;
    return true;
}

}  // namespace vorn::ddraw
