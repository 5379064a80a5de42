/*
 * Converts between base images and Windows bitmaps in both directions. Towards a DIB, the image's
 * own rows are lent out when their layout and pitch already fit; otherwise they are copied or
 * converted into new rows, whose ownership passes to the caller. The other way, each source row is
 * located by the sign of the height, its pixels are turned into 0x00RRGGBB through the colour
 * table or the masks, and three bytes a pixel are written. Nothing is kept between calls, and both
 * directions check their arguments before touching a row.
 */
#include "media/image/dib.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "media/base/memory.h"
#include "media/image/image_reader.h"

namespace vorn {
namespace {

// Lowest byte first, so 0x112233 is stored as 33 22 11: blue, green, red. The top byte is dropped,
// so whatever a colour table entry holds there has no effect.
void PutRgb(uint8_t* d, uint32_t rgb) {
    d[0] = uint8_t(rgb);
    d[1] = uint8_t(rgb >> 8);
    d[2] = uint8_t(rgb >> 16);
}

// Unpacks 16- and 32-bit mask pixels into 0x00RRGGBB.
class MaskUnpacker {
public:
    MaskUnpacker(int bits, uint32_t red, uint32_t green, uint32_t blue) {
        CreateColorFormatFromMaskBody(&f_, bits, red, green, blue, 0);
        // With three 8-bit channels there is nothing to scale, and moving the bytes is enough.
        // Other widths go through GetColorComponents.
        plain_ = f_.RedWidth == 8 && f_.GreenWidth == 8 && f_.BlueWidth == 8;
    }
    uint32_t operator()(uint32_t v) const {
        // With a red mask of 0xFF and a blue one of 0xFF0000, the pixel 0x332211 gives red 0x11
        // and blue 0x33, hence 0x112233.
        if (plain_)
            return (v & f_.RedMask) >> f_.RedShift << 16 | (v & f_.GreenMask) >> f_.GreenShift << 8 |
                   (v & f_.BlueMask) >> f_.BlueShift;
        int r, g, b;
        GetColorComponents(&f_, v, &r, &g, &b, nullptr);
        // A mask with gaps yields more than its width can hold.
        return uint32_t(std::min(r, 255)) << 16 | uint32_t(std::min(g, 255)) << 8 |
               uint32_t(std::min(b, 255));
    }

private:
    ColorFormat f_{};
    bool plain_ = false;
};

// Serves 24-bit headers as well; those keep the zeroed colour table and ClrUsed 0.
void PaletteHeader(DibHeader* header, const BaseImage* image, int bitCount, int64_t row) {
    std::memset(header, 0, sizeof *header);
    header->Size = 40;
    header->Width = image->Width;
    header->Height = -image->Height;
    header->Planes = 1;
    header->BitCount = uint16_t(bitCount);
    header->Compression = kDibRgb;
    header->SizeImage = uint32_t(row * image->Height);
    if (bitCount == 8) {
        header->ClrUsed = 256;
        std::memcpy(header->Colors, image->Format.Palette, sizeof header->Colors);
    }
}

// An empty buffer means the allocation failed, so callers test it before writing.
PixelBuffer NewRows(int64_t rowBytes, int height) {
    return PixelBuffer(static_cast<uint8_t*>(VORN_CALLOC(size_t(rowBytes) * size_t(height))));
}

// New rows of rowBytes copied from the image's rows.
PixelBuffer Relay(const BaseImage* image, int64_t rowBytes) {
    PixelBuffer rows = NewRows(rowBytes, image->Height);
    if (!rows) return rows;
    // Only the pixel bytes are copied, because the two row lengths may differ either way. The
    // caller has checked that they fit the image's pitch, and a DIB row is never shorter.
    const size_t used = size_t(image->Width) * image->Format.PixelBytes;
    for (int y = 0; y < image->Height; ++y)
        std::memcpy(rows.get() + size_t(y) * size_t(rowBytes),
                    image->Pixels.get() + size_t(y) * size_t(image->Pitch), used);
    return rows;
}

// Hands new rows over: 1, or -1 when there are none.
int TakeRows(PixelBuffer rows, uint8_t** pixels, PixelBuffer* copy) {
    // A failed allocation may be passed straight in here; *pixels and *copy are then left as they
    // were.
    if (!rows) return -1;
    *pixels = rows.get();
    *copy = std::move(rows);
    return 1;
}

}  // namespace

// For example, 33 pixels of 1 bit round up to 64 bits, 8 bytes.
int64_t DibRowBytes(int64_t width, int bitCount) { return RowBytes(width, bitCount, 4); }

int ConvertBaseImageToDib(const BaseImage* image, DibHeader* header, uint8_t** pixels,
                          PixelBuffer* copy, int copyFlag, int rgb24Flag) {
    if (!image || !header || !pixels || !copy || !image->Pixels || image->Width <= 0 ||
        image->Height <= 0)
        return -1;
    const ColorFormat& f = image->Format;
    // Relay reads this many bytes from each row, so a shorter pitch is refused. The product is
    // taken in 64 bits to keep it from overflowing.
    if (int64_t(image->Width) * f.PixelBytes > image->Pitch) return -1;
    if (f.PixelBytes == 1 && !rgb24Flag) {
        const int64_t row = DibRowBytes(image->Width, 8);
        if (row < 0) return -1;
        PaletteHeader(header, image, 8, row);
        // A DIB has no field for its pitch: readers derive it from the width, so the rows can be
        // lent only when both agree. The lent pointer lasts no longer than the image's pixels.
        if (row == image->Pitch && !copyFlag) {
            *pixels = image->Pixels.get();
            return 0;
        }
        return TakeRows(Relay(image, row), pixels, copy);
    }
    const int64_t row = DibRowBytes(image->Width, 24);
    if (row < 0) return -1;
    // The header is filled before any rows are allocated, so after a failure its contents mean
    // nothing and only the result counts.
    PaletteHeader(header, image, 24, row);
    // The masks are compared too, since a 24-bit format with red and blue swapped needs
    // converting. With copyFlag set, even the matching layout takes the conversion below.
    const bool plain24 = f.ColorBitDepth == 24 && f.PixelBytes == 3 && f.RedMask == 0xFF0000 &&
                         f.GreenMask == 0xFF00 && f.BlueMask == 0xFF;
    if (plain24 && !copyFlag) {
        if (row == image->Pitch) {
            *pixels = image->Pixels.get();
            return 0;
        }
        return TakeRows(Relay(image, row), pixels, copy);
    }
    PixelBuffer rows = NewRows(row, image->Height);
    if (!rows) return -1;
    ColorFormat rgb24{};
    SetupRGB24ColorFormat(&rgb24);
    const Rect all{0, 0, image->Width, image->Height};
    ConvertColorBlt(rows.get(), int(row), &rgb24, image->Pixels.get(), image->Pitch, &f, nullptr, 0,
                    nullptr, 0, 0, &all, 0, 0, 0, kDitherNone, 0, 0, 0, 0);
    return TakeRows(std::move(rows), pixels, copy);
}

int ConvertDibToRgb24(const DibHeader& header, const uint8_t* srcRows, uint8_t* dest,
                      int destPitch) {
    // INT32_MIN has no positive counterpart, so negating it for the row count below would
    // overflow.
    if (!srcRows || !dest || header.Width <= 0 || header.Height == 0 ||
        header.Height == INT32_MIN)
        return -1;
    const int bits = header.BitCount;
    const uint32_t compression = header.Compression;
    const bool masks = compression == kDibBitFields || compression == kDibAlphaBitFields;
    if (compression != kDibRgb && !(masks && (bits == 16 || bits == 32))) return -1;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return -1;
    const int64_t row = DibRowBytes(header.Width, bits);
    if (row < 0 || int64_t(header.Width) * 3 > destPitch) return -1;

    const int width = header.Width;
    const int height = header.Height < 0 ? -header.Height : header.Height;
    const bool bottomUp = header.Height > 0;
    // Without masks, 16-bit pixels are read as 5-5-5, the top bit unused. With them, the first
    // three Colors entries are masks and not a colour table.
    const uint32_t red = masks ? header.Colors[0] : bits == 16 ? 0x7C00 : 0xFF0000;
    const uint32_t green = masks ? header.Colors[1] : bits == 16 ? 0x03E0 : 0xFF00;
    const uint32_t blue = masks ? header.Colors[2] : bits == 16 ? 0x001F : 0xFF;
    // Only the 16- and 32-bit cases use the unpacker; the other depths pass 32 just to build it.
    const MaskUnpacker unpack(bits == 16 || bits == 32 ? bits : 32, red, green, blue);

    for (int y = 0; y < height; ++y) {
        // In a bottom-up DIB of 4 rows, output row 0 reads stored row 3.
        const uint8_t* s = srcRows + size_t(bottomUp ? height - 1 - y : y) * size_t(row);
        uint8_t* d = dest + size_t(y) * size_t(destPitch);
        // Taking the pixel reader as an argument keeps the choice of depth outside the pixel loop.
        auto each = [&](auto pixel) {
            for (int x = 0; x < width; ++x) PutRgb(d + 3 * size_t(x), pixel(x));
        };
        switch (bits) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: each([&](int x) { return header.Colors[s[x >> 3] >> (7 - (x & 7)) & 1]; }); break;
            // Even pixels are in the high half of the byte: x = 5 reads the low half of byte 2.
            case 4: each([&](int x) { return header.Colors[s[x >> 1] >> (x & 1 ? 0 : 4) & 0xF]; }); break;
            case 8: each([&](int x) { return header.Colors[s[x]]; }); break;
            case 16: each([&](int x) { return unpack(Le16(s + 2 * size_t(x))); }); break;
            // The bytes are already in blue, green, red order; the source row's padding is left
            // out.
            case 24: std::memcpy(d, s, size_t(width) * 3); break;
            // Only 32 bits can arrive here, as the depth was checked above.
            default: each([&](int x) { return unpack(Le32(s + 4 * size_t(x))); }); break;
        }
    }
    return 0;
}

}  // namespace vorn
