// MemImg records over test-owned pixels: sources and blend graphs whose rows
// are exactly as long as the image (so the sanitizers catch any read past
// them), and destinations inside a guard band.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "media/image/mem_img.h"
#include "tests/media/image/pixel_canvas.h"

namespace vorn::test {

// Fills a cleared record over pixels the caller owns.
inline void InitMemImg(MemImg* m, uint8_t* pixels, int width, int height, int pitch,
                       int formatIndex, bool palette, bool alpha, uint32_t key) {
    ClearMemImg(m);
    m->Pixels = pixels;
    ASSERT_EQ(CreateMemImg(m, width, height, pitch, key, formatIndex, palette, alpha, 0), 0);
}

// Not copyable: the record points into itself (its palette).
class SourceImage {
  public:
    SourceImage(int width, int height, int formatIndex, bool palette, bool alpha, uint32_t key)
        : bytes_(palette ? 1 : formatIndex == kMemImgByte ? 1 : formatIndex == kMemImgXrgb32 ? 4
                 : alpha                                  ? 4
                                                          : 2),
          pixels_(std::make_unique<uint8_t[]>(size_t(width) * height * bytes_)) {
        std::memset(pixels_.get(), 0, size_t(width) * height * bytes_);
        InitMemImg(&image_, pixels_.get(), width, height, width * bytes_, formatIndex, palette,
                   alpha, key);
    }
    SourceImage(const SourceImage&) = delete;
    SourceImage& operator=(const SourceImage&) = delete;

    MemImg* Image() { return &image_; }
    uint8_t* Row(int y) { return pixels_.get() + size_t(y) * image_.Pitch; }
    void Set(int x, int y, uint32_t v) { std::memcpy(Row(y) + x * bytes_, &v, size_t(bytes_)); }
    uint32_t* Palette() { return MemImgPalette32(&image_); }
    uint16_t* Palette16() { return MemImgPalette16(&image_); }

  private:
    int bytes_;
    std::unique_ptr<uint8_t[]> pixels_;
    MemImg image_;
};

// A 32-bit or 565 destination inside a guard band.
class DestImage {
  public:
    DestImage(int width, int height, int formatIndex = kMemImgXrgb32)
        : canvas_(width, height, formatIndex == kMemImg565 ? 2 : 4) {
        InitMemImg(&image_, canvas_.Pixels(), width, height, canvas_.Pitch(), formatIndex, false,
                   false, 0);
    }
    DestImage(const DestImage&) = delete;
    DestImage& operator=(const DestImage&) = delete;

    MemImg* Image() { return &image_; }
    Canvas& Pixels() { return canvas_; }
    uint32_t Get(int x, int y) const { return canvas_.Get(x, y); }
    void Fill(uint32_t v) { canvas_.Fill(v); }

  private:
    Canvas canvas_;
    MemImg image_;
};

}  // namespace vorn::test
