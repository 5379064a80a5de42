// Test pictures for the 2D drawing tests: a pattern with key-colour pixels
// and the same pixels as a plain MemImg for the software renderer's reference.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image/color_format.h"
#include "media/image/mem_img.h"

namespace vorn::test {

// 0xFFRRGGBB pixels (the spare byte set, as packed 32-bit pixels have it),
// rows top to bottom; every seventh pixel is black (the default key
// colour), the others never are.
inline std::vector<uint32_t> Pattern(int w, int h, int seed) {
    std::vector<uint32_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t((x * 37 + seed) & 0xFF) << 16 |
                         uint32_t((y * 53 + seed * 3) & 0xFF) << 8 | uint32_t((x + y) * 11 & 0xFF);
            p[size_t(y) * w + x] = 0xFF000000u | ((x + y * w) % 7 == 0 ? 0 : (v | 0x010101));
        }
    return p;
}

// The pixels as a MemImg of the format index, black as its key colour. 0 or -1.
inline int PlainImage(MemImg* image, const std::vector<uint32_t>& pixels, int w, int h,
                      int index) {
    const ColorFormat* f = GetMemImgColorFormat(index, 0, 0);
    if (CreateMemImg(image, w, h, -1, GetColorFormatCode(f, 0, 0, 0, 255), index, 0, 0, 1) != 0)
        return -1;
    Rect all{0, 0, w, h};
    ConvertColorBlt(image->Pixels, image->Pitch, image->Format, pixels.data(), w * 4,
                    GetMemImgColorFormat(kMemImgXrgb32, 0, 0), nullptr, 0, nullptr, 0, 0, &all, 0,
                    0, 0, 0, 0, 0, 0, 0);
    BuildMemImgLineTable(image);
    return 0;
}

}  // namespace vorn::test
