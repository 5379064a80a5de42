// Pixel formats of every buffer of the graphics layer (images, software
// images, locked surfaces, textures, the screen), the packing and unpacking of
// colours, and ConvertColorBlt, the one transfer between buffers of different
// formats. None of these takes the library lock; they touch only what they
// are given.
#pragma once

#include <cstdint>

#include "media/base/util.h"

namespace vorn {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "pixel words and palette entries are read as little-endian values");

// Copied as a whole record; BaseImage (base_image.h) embeds it at its start.
struct ColorFormat {
    uint16_t ColorBitDepth;  // 8, 16, 24 or 32
    uint16_t PixelBytes;     // ColorBitDepth / 8; 1 means a palette format
    uint8_t RedWidth, GreenWidth, BlueWidth, AlphaWidth;  // AlphaWidth 0: no alpha
    uint8_t RedShift, GreenShift, BlueShift, AlphaShift;
    uint32_t RedMask, GreenMask, BlueMask, AlphaMask;
    uint32_t SpareMask;  // bits of no channel; packing sets them to ones
    // Bytes blue, green, red, 0: each entry read as a word is 0x00RRGGBB.
    uint32_t Palette[256];
    uint8_t SpareShift, SpareWidth;
};

// A surface pixel-format description as the surface layer and the movie
// decoder exchange it: 32 bytes, shaped after what DirectDraw hands out.
struct PixelFormatDesc {
    uint32_t Size;   // 32 when filled by CreateMemImgColorFormatBody
    uint32_t Flags;  // kPixelFormatRgb for colour formats
    uint32_t FourCC;
    uint32_t RGBBitCount;  // only the low byte is read
    uint32_t RedMask, GreenMask, BlueMask, AlphaMask;
};
static_assert(sizeof(PixelFormatDesc) == 32);
constexpr uint32_t kPixelFormatRgb = 0x40;

// Fixed formats: red, green and blue 8 bits wide at 16, 8 and 0.
void SetupPalette8ColorFormat(ColorFormat* format);  // palette left alone
void SetupGrayPaletteFormat(ColorFormat* format);    // entry i = (i, i, i)
void SetupRGB24ColorFormat(ColorFormat* format);
void SetupXRGB32ColorFormat(ColorFormat* format);
void SetupARGB32ColorFormat(ColorFormat* format);

// Fills depth, bytes, masks, spare mask, shifts and widths from the masks;
// the palette is left alone. -1 (record untouched) for a depth outside 1..32.
int CreateColorFormatFromMaskBody(ColorFormat* format, int bitDepth, uint32_t redMask,
                                  uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
int SetupColorFormatFromSurfaceDesc(const PixelFormatDesc* desc, ColorFormat* format);
// Recomputes SpareMask from the widths and masks.
int UpdateColorFormatNoneMask(ColorFormat* format);
// 1 when depth and the four channel masks agree, else 0.
int IsSameColorFormat(const ColorFormat* a, const ColorFormat* b);

// Packs 0..255 channels into a pixel value; palette formats give the index
// of the nearest entry (lowest index on ties).
uint32_t GetColorFormatCode(const ColorFormat* format, int red, int green, int blue, int alpha);
// Unpacks a pixel into 0..255 channels; each output may be NULL. A channel of
// width 0 gives 0.
int GetColorComponents(const ColorFormat* format, uint32_t pixel, int* red, int* green, int* blue,
                       int* alpha);
// One pixel value from the source format into the destination format
// (channels truncated or shifted up with zero low bits).
uint32_t ConvertColorCode(const ColorFormat* destination, const ColorFormat* source,
                          uint32_t pixel);

// Dither modes of ConvertColorBlt.
enum : int { kDitherNone = 0, kDitherOrdered = 1, kDitherDiffusion = 2 };

// Transfers the source rectangle (right and bottom exclusive) to (destX,
// destY) of the destination, converting between the formats. The alpha
// image, when given, is addressed by the same rectangle. keyColor is a
// 0x00RRGGBB colour for keyToAlpha and a raw source pixel value for
// skipKeyColor. The caller keeps both rectangles inside their buffers.
// Returns -1 for an empty (or reversed) rectangle, the highest index copied
// for a plain palette-index copy, else 0.
int ConvertColorBlt(void* destPixels, int destPitch, const ColorFormat* destFormat,
                    const void* srcPixels, int srcPitch, const ColorFormat* srcFormat,
                    const void* alphaPixels, int alphaPitch, const ColorFormat* alphaFormat,
                    int destX, int destY, const Rect* srcRect, int mirror, int keyToAlpha,
                    uint32_t keyColor, int ditherMode, int clearColor, int alphaFromRed,
                    int skipKeyColor, int remapPalette);

// For tests and benchmarks: the widest loops ConvertColorBlt takes, 0 its
// plain ones, 1 SSE2, 2 (kColorBltWidest, the start) AVX2 where the
// processor runs it. The results are the same at every width.
inline constexpr int kColorBltWidest = 2;
void SetColorBltVectorLoops(int widest);

}  // namespace vorn
