// MemImg ("MEMIMG"), the in-memory image that software drawing reads and
// writes: the software screen and its back image, system-memory copies of
// 2D surfaces, masks, the Z buffer and views of sub-rectangles.
#pragma once

#include <cstdint>

#include "media/base/util.h"
#include "media/image/base_image.h"
#include "media/image/color_format.h"

namespace vorn {

constexpr uint32_t kMemImgMagic = 0x12345678;

// Pixel formats of a MemImg (bytes per pixel without palette: 2, 4, 1, 2).
enum : int {
    kMemImg565 = 0,     // 16-bit 5-6-5; with alpha 4 bytes: colour low 16 bits, alpha byte 2
    kMemImgXrgb32 = 1,  // 32-bit 8-8-8; with alpha the top byte
    kMemImgByte = 2,    // one 8-bit value (blend graphs)
    kMemImgWord = 3,    // one 16-bit value (the Z buffer)
};

// Run codes of LineTable: bits 0-5 run length - 1, bits 6-7 the kind; each
// row's runs end with kRunEnd. Row r starts at LineTable + r * (Width + 5).
enum : uint8_t {
    kRunTransparent = 0x00,
    kRunOpaque = 0x40,
    kRunSemi = 0x80,
    kRunEnd = 0xC0,
};

// Valid while Magic holds kMemImgMagic. Users clear the whole record before
// building one (except Pixels when they supply the memory). The renderer's
// names for the fields it reads are given on the right.
struct MemImg {
    MemImg() = default;
    // Palette points into the record's own PaletteStore and Pixels may be
    // the record's to free: a copy would read the original's palette and free
    // its pixels a second time. Views are made with CreateSubMemImg.
    MemImg(const MemImg&) = delete;
    MemImg& operator=(const MemImg&) = delete;

    uint32_t Magic;
    int32_t Width, Height;      // width, height
    int32_t Pitch;              // pitch: bytes from one row to the next
    int32_t PitchShift;         // n when Pitch = 2^n, else -1
    const ColorFormat* Format;  // colorFormat (PixelBytes = bytes per pixel)
    uint32_t TransColor;        // colorKey: raw pixel value, or an index
    int32_t FormatIndex;        // formatIndex: kMemImg565 .. kMemImgWord
    int32_t UsePalette;         // usesPalette: 1 byte per pixel, index into Palette
    int32_t PaletteColorCount;  // paletteCount: highest index used + 1
    int32_t UseAlpha;           // hasAlpha
    int32_t AlphaPlaneValid;    // AlphaPlane matches the pixels
    int32_t LineTableValid;     // LineTable matches the pixels of the whole image
    int32_t BorrowedPixels;     // Pixels are not freed here
    void* Palette;              // palette: 565 words (index 0) or 0x00RRGGBB words (index 1)
    void* PaletteCopy;          // a second palette
    alignas(16) uint8_t PaletteStore[2][1024];
    uint8_t* Pixels;      // pixels: Height rows of Pitch bytes
    uint8_t* AlphaPlane;  // Pitch x Height: premultiplied colour and alpha, or NULL
    uint8_t* LineTable;   // (Width + 5) x Height run codes, or NULL
};

// Zeroes every field, the state a record is built from; frees nothing.
void ClearMemImg(MemImg* image);

// The format records of the four indices (palette: the entries' layout at 8
// bits). NULL for other indices.
const ColorFormat* GetMemImgColorFormat(int formatIndex, int alpha, int palette);
// The same formats as surface pixel-format descriptions (for the movie
// decoder); NULL for other indices.
const PixelFormatDesc* GetMemImgPixelFormat(int formatIndex, int alpha, int palette);
// Fills a description: size 32, the RGB flag, bit count and masks. Public
// entry, no lock.
int CreateMemImgColorFormatBody(PixelFormatDesc* desc, int bitCount, uint32_t redMask,
                                uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);

// 0, or -1 when the record is already valid, the format index is unknown,
// the size is not positive or too large, the given pitch is smaller than a
// row, or memory runs out (then nothing stays allocated). pitch -1: the row
// rounded up to 16 bytes. allocExtras: AlphaPlane (alpha images) and
// LineTable (all but index 2).
int CreateMemImg(MemImg* image, int width, int height, int pitch, uint32_t transColor,
                 int formatIndex, int usePalette, int useAlpha, int allocExtras);
// Zeroes the record first; format index -1 picks 565 when the requested
// screen depth is 16, else 32-bit.
int CreateScreenMemImg(MemImg* image, int width, int height, int formatIndex);
// The Z buffer: a 16-bit single-value image, pitch a multiple of 16.
int CreateMemImg16(MemImg* image, int width, int height);
// The screen depth that CreateScreenMemImg(-1) follows, set by the screen
// set-up (0, meaning none yet, counts as 16).
void SetMemImgScreenColorDepth(int bits);

// A view of (x, y, width, height) of source sharing its pixels, pitch, format,
// key, flags and palette; it owns nothing (releasing it frees nothing).
// Its own palette store is not cleared (it is never read). Returns view, or
// NULL (view cleared) when source is not valid or the
// rectangle is empty or reaches outside source.
MemImg* CreateSubMemImg(MemImg* view, const MemImg* source, int x, int y, int width, int height);
// 1 when Pixels is set, else 0.
int IsMemImgValid(const MemImg* image);
// Frees what the image owns and clears Magic; an invalid record is left alone.
void ReleaseMemImg(MemImg* image);

// Transfers (srcX, srcY, width, height) of image (and of the alpha image)
// to (destX, destY) of the MemImg; rebuilds AlphaPlane and LineTable when the
// whole image was written. Negative on failure (rectangles outside either
// image included).
int ConvertImageToMemImg(const BaseImage* image, const BaseImage* alphaImage, MemImg* memImg,
                         int srcX, int srcY, int width, int height, int destX, int destY,
                         int keyToAlpha);
// Copies (x, y, width, height) of the MemImg to (destX, destY) of the image,
// leaving pixels equal to keyColor when skipKeyColor is set. Single-value,
// palette and alpha MemImgs are skipped (0). -1 when a rectangle reaches
// outside either image.
int CopyMemImgToImage(BaseImage* image, const MemImg* memImg, int x, int y, int width, int height,
                      int destX, int destY, uint32_t keyColor, int skipKeyColor);
// The source rectangle (NULL: all of source) to (destX, destY) of dest; the
// result of ConvertColorBlt, or -1 when a rectangle reaches outside an image.
int BltMemImg(MemImg* dest, const MemImg* source, const Rect* srcRect, int destX, int destY);
// Stores the raw value into every pixel of rect (NULL: the whole image)
// clipped to the image. -1 for an invalid image.
int FillMemImg(MemImg* image, const Rect* rect, uint32_t value);

// Rebuilds AlphaPlane (when present) and LineTable from the pixels.
void BuildMemImgAlphaPlane(MemImg* image);
void BuildMemImgLineTable(MemImg* image);

// Typed views of the palette for the two colour formats.
inline uint16_t* MemImgPalette16(const MemImg* image) {
    return static_cast<uint16_t*>(image->Palette);
}
inline uint32_t* MemImgPalette32(const MemImg* image) {
    return static_cast<uint32_t*>(image->Palette);
}

}  // namespace vorn
