// Shared by the image writers: the check of an image to be written and its
// rows as 8-bit red, green, blue (and alpha) bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "media/image/base_image.h"

namespace vorn {

// Frees the encoded output, which the codec libraries grow with malloc and
// realloc.
struct CFree {
    void operator()(void* p) const { std::free(p); }
};

// Pixels, a positive size, 1 to 4 bytes per pixel and rows that hold them.
bool IsWritableImage(const BaseImage* image);

// The encoders keep these in a job record outside the function their error
// jump returns to, so the jump skips no destructor of theirs.
struct RgbRows {
    std::unique_ptr<uint8_t[]> data;
    std::unique_ptr<uint8_t*[]> rows;  // one pointer per image row into data
};

// Rows of channels 3 (red, green, blue) or 4 (with alpha: the image's own,
// or the red channel of alphaImage when given, else 255). False when out of
// memory (nothing left allocated).
bool BuildRgbRows(const BaseImage& image, const BaseImage* alphaImage, int channels, RgbRows* out);

}  // namespace vorn
