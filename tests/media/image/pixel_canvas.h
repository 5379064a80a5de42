// A pixel buffer inside a larger one whose border must stay untouched, and the
// test formats shared by the colour-format and MemImg tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "media/image/color_format.h"

namespace vorn::test {

constexpr uint8_t kGuard = 0xA5;

class Canvas {
  public:
    // width x height pixels of `bytes` each, `margin` pixels (and rows) of
    // guard on every side, and `slack` extra guard bytes at the end of each row.
    Canvas(int width, int height, int bytes, int margin = 3, int slack = 5)
        : width_(width),
          height_(height),
          bytes_(bytes),
          margin_(margin),
          pitch_((width + 2 * margin) * bytes + slack),
          buffer_(size_t(pitch_) * size_t(height + 2 * margin), kGuard),
          inside_(buffer_.size(), false) {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * bytes; ++i) {
                size_t at = Offset(0, y) + size_t(i);
                buffer_[at] = 0;
                inside_[at] = true;
            }
    }

    uint8_t* Pixels() { return buffer_.data() + Offset(0, 0); }
    int Pitch() const { return pitch_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    uint32_t Get(int x, int y) const {
        uint32_t v = 0;
        std::memcpy(&v, buffer_.data() + Offset(x, y), size_t(bytes_));
        return v;
    }
    void Set(int x, int y, uint32_t v) {
        std::memcpy(buffer_.data() + Offset(x, y), &v, size_t(bytes_));
    }
    void Fill(uint32_t v) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) Set(x, y, v);
    }

    // True when every byte outside the image still holds the guard value.
    bool GuardIntact() const {
        for (size_t i = 0; i < buffer_.size(); ++i)
            if (!inside_[i] && buffer_[i] != kGuard) return false;
        return true;
    }

  private:
    size_t Offset(int x, int y) const {
        return size_t(y + margin_) * size_t(pitch_) + size_t(x + margin_) * size_t(bytes_);
    }

    int width_, height_, bytes_, margin_, pitch_;
    std::vector<uint8_t> buffer_;
    std::vector<bool> inside_;
};

// The formats the transfers are tested on.
enum FormatId { kP8, k565, k555, k1555, k24, kX32, kA32, kM565A, kFormatCount };

inline const char* FormatName(int id) {
    static const char* names[] = {"P8", "565", "555", "1555", "24", "X32", "A32", "M565A"};
    return names[id];
}

inline ColorFormat MakeFormat(int id) {
    ColorFormat f{};
    switch (id) {
        case kP8:
            SetupPalette8ColorFormat(&f);
            break;
        case k565:
            CreateColorFormatFromMaskBody(&f, 16, 0xF800, 0x7E0, 0x1F, 0);
            break;
        case k555:
            CreateColorFormatFromMaskBody(&f, 16, 0x7C00, 0x3E0, 0x1F, 0);
            break;
        case k1555:
            CreateColorFormatFromMaskBody(&f, 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
            break;
        case k24:
            SetupRGB24ColorFormat(&f);
            break;
        case kX32:
            SetupXRGB32ColorFormat(&f);
            break;
        case kA32:
            SetupARGB32ColorFormat(&f);
            break;
        case kM565A:
            CreateColorFormatFromMaskBody(&f, 32, 0xF800, 0x7E0, 0x1F, 0xFF0000);
            break;
    }
    return f;
}

inline int BytesOf(int id) {
    static const int bytes[] = {1, 2, 2, 2, 3, 4, 4, 4};
    return bytes[id];
}

}  // namespace vorn::test
