// The image loaders of the loader table and the image writers used by the
// screen captures. Loaders read only through the stream they are given;
// writers write a plain file (CP932 Windows path, written whole and renamed
// into place, so a failed write never leaves half a file).
#pragma once

#include "media/image/base_image.h"

namespace vorn {

// Each returns 0 with image filled, or -1 with nothing allocated.
//
// BMP: 1-, 16-, 32-bit and bit-field files become 24-bit RGB; 4- and 8-bit
// files (plain or run-length coded) palette images; 24-bit files 24-bit RGB.
int LoadBmpImage(const ImageStream& source, BaseImage* image);
// JPEG: grey as a grey palette image, colour (and CMYK, converted) as 24-bit RGB.
int LoadJpegImage(const ImageStream& source, BaseImage* image);
// PNG: palette files without transparency as palette images, grey as a grey
// palette image, grey with alpha as a 16-bit image whose alpha byte is not
// read, colour as 24-bit RGB, or 32-bit ARGB with alpha or transparency.
int LoadPngImage(const ImageStream& source, BaseImage* image);
// The library's raw "BGRA" format, 8 or 16 bits per channel: 32-bit ARGB.
int LoadBgraImage(const ImageStream& source, BaseImage* image);
// TGA, true colour or colour-mapped, plain or run-length coded, 16/24/32 bits.
int LoadTgaImage(const ImageStream& source, BaseImage* image);
// DDS, uncompressed, by masks or by Direct3D format number; 8-bit colour
// formats come out as palette images of their 256 colours.
int LoadDdsImage(const ImageStream& source, BaseImage* image);

// Screen-capture BMP: palette images as 8 bits with their 256 entries, all
// others as 24 bits (narrow channels widened by shifting), rows bottom-up
// padded to 4 bytes. 0 or -1 (logged).
int SaveBmpImage(const char* fileName, const BaseImage* image);
// 8-bit RGB PNG (alpha is not written); level -1 is zlib's default, else 0..9.
int SavePngImage(const char* fileName, const BaseImage* image, int compressionLevel);
// The same, but RGBA when the image has alpha or alphaImage is given (its red
// channel gives the alpha); for inspection tools.
int SavePngImageWithAlpha(const char* fileName, const BaseImage* image,
                          const BaseImage* alphaImage, int compressionLevel);
// Baseline JPEG at quality 0..100 (clamped); option is not used.
int SaveJpegImage(const char* fileName, const BaseImage* image, int quality, int option);

}  // namespace vorn
