/*
 * Forwards the public calls to the functions that do the work. The two format builders call theirs
 * directly, while creating and releasing an image go through Locked; each entry returns what it is
 * given back.
 */
#include "media/image/entries.h"

#include "media/base/lock.h"
#include "media/image/base_image.h"
#include "media/image/color_format.h"
#include "media/image/mem_img.h"

namespace vorn {

int CreateColorFormatFromMask(ColorFormat* format, int bitDepth, uint32_t redMask,
                              uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    return CreateColorFormatFromMaskBody(format, bitDepth, redMask, greenMask, blueMask,
                                         alphaMask);
}

int CreateMemImgColorFormat(PixelFormatDesc* desc, int bitCount, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    return CreateMemImgColorFormatBody(desc, bitCount, redMask, greenMask, blueMask, alphaMask);
}

int CreateXRGB32BaseImage(int width, int height, BaseImage* image) {
    // The body is passed as a function, not called here, so that Locked controls when it runs.
    return Locked(CreateXRGB32BaseImageBody, width, height, image);
}

int ReleaseBaseImage(BaseImage* image) {
    return Locked(ReleaseBaseImageBody, image);
}

}  // namespace vorn
