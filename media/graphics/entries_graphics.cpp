// Public entries whose bodies live in the graphics layer.
#include "media/core/entries.h"
#include "media/core/lock.h"
#include "media/graphics/base_image.h"
#include "media/graphics/color_format.h"
#include "media/graphics/mem_img.h"

namespace vorn {

// Runs without the library lock, unlike the image entries below, so callers sharing one format
// between threads must order their own access.
int CreateColorFormatFromMask(ColorFormat* format, int bitDepth, uint32_t redMask,
                              uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    return CreateColorFormatFromMaskBody(format, bitDepth, redMask, greenMask, blueMask,
                                         alphaMask);
}

// Takes no library lock either; desc is the caller's.
int CreateMemImgColorFormat(PixelFormatDesc* desc, int bitCount, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    return CreateMemImgColorFormatBody(desc, bitCount, redMask, greenMask, blueMask, alphaMask);
}

// The lock is held until the body has returned, covering the whole creation.
int CreateXRGB32BaseImage(int width, int height, BaseImage* image) {
    LibraryLockScope lock;
    return CreateXRGB32BaseImageBody(width, height, image);
}

// Takes the same lock as CreateXRGB32BaseImage, so the two cannot overlap.
int ReleaseBaseImage(BaseImage* image) {
    LibraryLockScope lock;
    return ReleaseBaseImageBody(image);
}

}  // namespace vorn
