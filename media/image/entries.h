// The public entries of colour formats and base images.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

struct BaseImage;
struct ColorFormat;
struct PixelFormatDesc;

// What a picture may take, counted at 4 bytes a pixel (what its graph holds)
// or as its decoded rows when they are more: 8192 x 8192 at most.
inline constexpr size_t kPictureByteLimit = size_t(256) << 20;

// Without the lock: they fill only the records given.
int CreateColorFormatFromMask(ColorFormat* format, int bitDepth, uint32_t redMask,
                              uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
int CreateMemImgColorFormat(PixelFormatDesc* desc, int bitCount, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);

// A cleared 32-bit image of 8-bit red, green and blue (pitch width x 4). 0,
// or -1 (record cleared) for a bad size or no memory.
int CreateXRGB32BaseImage(int width, int height, BaseImage* image);
// Frees the image's pixels and clears the record. 0.
int ReleaseBaseImage(BaseImage* image);

}  // namespace vorn
