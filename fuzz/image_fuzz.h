// The body of the image-loader fuzz targets: one loader over arbitrary bytes
// from a memory stream. An accepted image must hold every byte it claims
// (the reads below fault under the address sanitizer otherwise); a refused
// one must leave nothing allocated.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "media/file/stream.h"
#include "media/image/base_image.h"

namespace vorn::fuzz {

inline int FuzzImageLoader(ImageLoaderFunc loader, const uint8_t* data, size_t size) {
    // Keeps each input fast; the limit itself is tested elsewhere.
    static const bool limited = (SetImageByteLimit(size_t(16) << 20), true);
    (void)limited;
    ImageStream source{*GetMemStreamOps(), MemStreamOpen(data, size)};
    if (source.stream == 0) std::abort();
    BaseImage image{};
    const int result = loader(source, &image);
    if (MemStreamClose(source.stream) != 0) std::abort();
    if (result != 0) {
        if (image.Pixels) std::abort();
        return 0;
    }
    const int bytes = image.Format.PixelBytes;
    if (!image.Pixels || image.Width <= 0 || image.Height <= 0 || bytes < 1 || bytes > 4 ||
        int64_t(image.Width) * bytes > image.Pitch)
        std::abort();
    uint32_t sum = 0;
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.Pixels.get() + size_t(y) * size_t(image.Pitch);
        for (int i = 0; i < image.Width * bytes; ++i) sum += row[i];
        int r, g, b, a;
        if (GetBaseImagePixel(&image, image.Width - 1, y, &r, &g, &b, &a) != 0) std::abort();
        if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) std::abort();
    }
    // Keeps the reads from being optimised away.
    asm volatile("" : : "r"(sum));
    ReleaseBaseImageBody(&image);
    return 0;
}

}  // namespace vorn::fuzz
