// Device-independent bitmaps: the Windows bitmap header with its colour table
// or masks, the making of one from a base image (for the 2D transfers), and
// the reading of any uncompressed one into 24-bit rows (BMP files of the less
// common depths).
#pragma once

#include <cstdint>
#include <memory>

#include "media/image/base_image.h"

namespace vorn {

enum : uint32_t { kDibRgb = 0, kDibRle8 = 1, kDibRle4 = 2, kDibBitFields = 3, kDibAlphaBitFields = 6 };

// The 40-byte header followed by 256 colour entries (blue, green, red, 0) or,
// for bit fields, the red, green and blue masks in Colors[0..2].
struct DibHeader {
    uint32_t Size;  // 40
    int32_t Width;
    int32_t Height;  // negative: rows top to bottom
    uint16_t Planes;
    uint16_t BitCount;
    uint32_t Compression;
    uint32_t SizeImage;
    int32_t XPelsPerMeter, YPelsPerMeter;
    uint32_t ClrUsed, ClrImportant;
    uint32_t Colors[256];
};

// Makes a top-down DIB of the image. Palette images with rgb24Flag 0 give an
// 8-bit DIB with the image's 256 entries, everything else a 24-bit one.
// *pixels points at the rows: the image's own when they already are a DIB's
// and copyFlag is 0, else new rows that *copy holds. The result is -1 on
// failure, 1 for new rows, else 0.
int ConvertBaseImageToDib(const BaseImage* image, DibHeader* header, uint8_t** pixels,
                          PixelBuffer* copy, int copyFlag, int rgb24Flag);

// Reads an uncompressed (or bit-field) DIB of 1, 4, 8, 16, 24 or 32 bits into
// 24-bit RGB rows, top row first, of destPitch bytes. Mask channels are
// scaled to 0..255 as GetColorComponents does (a channel's maximum gives
// 255). srcRows holds |Height| rows of the DIB's row length (the caller
// checks that they are all there). 0, or -1 for a header this cannot read.
int ConvertDibToRgb24(const DibHeader& header, const uint8_t* srcRows, uint8_t* dest,
                      int destPitch);

// Bytes of one DIB row: bits rounded up to 32; -1 when it does not fit an int.
int64_t DibRowBytes(int64_t width, int bitCount);

// A DIB section: a top-down bitmap in memory, what GDI makes when one DIB is
// turned into another.
struct DibSection {
    DibHeader header{};  // Height negative: rows top to bottom
    int pitch = 0;
    PixelBuffer pixels;
};

// Makes a DIB section of the DIB's size and copies the DIB into it (turned
// left to right with `mirror`). Its layout follows the colour format: 16
// bits with its masks for a 16-bit format; the format's depth with its masks
// for one deeper than 24 bits while the DIB is not 24-bit; otherwise 8 bits
// with the DIB's colour table for an 8-bit DIB, else 24 bits. A format the
// section leaves at 24 bits is rewritten to 24-bit RGB. `pixels` holds the
// DIB's |Height| rows (the caller checks that they are all there). Null
// (logged) when the DIB cannot be read or the section not made.
std::unique_ptr<DibSection> CreateDIBGraph(const DibHeader& header, const uint8_t* pixels, int mirror,
                                           ColorFormat* format);

}  // namespace vorn
