/*
 * Checks both directions between base images and device-independent bitmaps (DIBs).
 * ConvertBaseImageToDib runs over synthetic images from View, and DibPixel reads its header and
 * rows back for comparison with the source image. CreateDIBGraph runs over small bitmaps from
 * Source, and SectionPixel reads the resulting sections for comparison with tables of raw values.
 * Both tests walk a table of cases and end with input that must yield no picture.
 */
#include "media/image/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/base/memory.h"
#include "tests/media/image/image_test_util.h"

namespace vorn {
namespace {

// An image over caller-owned pixels of the given format and pitch.
BaseImage View(std::vector<uint8_t>& pixels, int width, int height, int pitch,
               void (*setup)(ColorFormat*)) {
    BaseImage image{};
    setup(&image.Format);
    image.Width = width;
    image.Height = height;
    image.Pitch = pitch;
    pixels.resize(size_t(pitch) * height);
    // 29 is odd, so the byte pattern repeats only after 256 bytes. The largest buffer here is 3
    // rows of 12, 36 bytes, so no two bytes are equal and a pixel read from a wrong offset shows
    // up.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 29 + 3);
    image.Pixels = test::CopyPixels(pixels);
    return image;
}

// The 0xRRGGBB of DIB pixel (x, y): 8-bit through the header's colours,
// 24-bit as stored, rows top to bottom.
uint32_t DibPixel(const DibHeader& h, const uint8_t* rows, int x, int y) {
    // DIB rows are padded to 4 bytes, so 3 pixels of 24 bits step by 12, not 9. The step comes
    // from the header, not from the image's pitch.
    const int64_t row = DibRowBytes(h.Width, h.BitCount);
    const uint8_t* p = rows + size_t(y) * size_t(row) + size_t(x) * (h.BitCount / 8);
    if (h.BitCount == 8) return h.Colors[*p] & 0xFFFFFF;
    // Stored bytes run blue, green, red, so p[2] is the high byte of the result.
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(Dib, ConvertsBaseImagesByFormatAndFlags) {
    struct Case {
        const char* name;
        void (*setup)(ColorFormat*);
        int width, pitch;
        int copyFlag, rgb24Flag;
        // Result 0 means that rows point into the image itself, 1 that they were built in copy. In
        // these cases the image's rows serve as they are only if no copy is asked, the depth
        // matches and the pitch equals the DIB row: at 8 bits a width of 8 fits pitch 8, while a
        // width of 5 needs 8 bytes and pitch 5 forces new rows.
        int bits, result;
        bool ownPixels;
    } cases[] = {
        {"palette, rows as in a DIB", SetupGrayPaletteFormat, 8, 8, 0, 0, 8, 0, true},
        {"palette, copy asked", SetupGrayPaletteFormat, 8, 8, 1, 0, 8, 1, false},
        {"palette, other pitch", SetupGrayPaletteFormat, 5, 5, 0, 0, 8, 1, false},
        {"palette to 24 bits", SetupGrayPaletteFormat, 5, 8, 0, 1, 24, 1, false},
        {"24-bit, rows as in a DIB", SetupRGB24ColorFormat, 4, 12, 0, 1, 24, 0, true},
        {"24-bit, other pitch", SetupRGB24ColorFormat, 3, 9, 0, 1, 24, 1, false},
        {"24-bit, copy asked", SetupRGB24ColorFormat, 4, 12, 1, 1, 24, 1, false},
        {"32-bit", SetupARGB32ColorFormat, 3, 12, 0, 0, 24, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels;
        BaseImage image = View(pixels, c.width, 3, c.pitch, c.setup);
        DibHeader header;
        uint8_t* rows = nullptr;
        PixelBuffer copy;
        ASSERT_EQ(ConvertBaseImageToDib(&image, &header, &rows, &copy, c.copyFlag, c.rgb24Flag),
                  c.result);
        EXPECT_EQ(rows == image.Pixels.get(), c.ownPixels);
        EXPECT_EQ(rows == copy.get(), !c.ownPixels) << "new rows are held by the copy";
        EXPECT_EQ(header.Size, 40u);
        EXPECT_EQ(header.Width, c.width);
        // A negative height marks rows stored top to bottom, the order DibPixel reads them in.
        EXPECT_EQ(header.Height, -3);
        EXPECT_EQ(header.BitCount, c.bits);
        EXPECT_EQ(header.Planes, 1);
        EXPECT_EQ(header.ClrUsed, c.bits == 8 ? 256u : 0u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(DibPixel(header, rows, x, y), test::Rgb(image, x, y)) << x << "," << y;
    }
    DibHeader header;
    uint8_t* rows = nullptr;
    PixelBuffer copy;
    // A zeroed image has no size and no pixels: the call must fail with -1 and leave copy unset.
    BaseImage empty{};
    EXPECT_EQ(ConvertBaseImageToDib(&empty, &header, &rows, &copy, 0, 0), -1);
    EXPECT_EQ(copy, nullptr);
}

// A 3 x 2 DIB stored bottom-up: top row red, green, blue; bottom row white,
// black, red. 16-bit 5-5-5 or 8-bit indices 0..5 with a table of those.
struct SourceDib {
    // Zeroed here, so Compression stays 0 (uncompressed) and the colour entries that Source does
    // not set are 0.
    DibHeader header{};
    std::vector<uint8_t> rows;
};
SourceDib Source(int bits) {
    SourceDib d;
    d.header.Size = 40;
    d.header.Width = 3;
    d.header.Height = 2;
    d.header.Planes = 1;
    d.header.BitCount = uint16_t(bits);
    const uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF0000};
    // The same six colours with five bits a channel: red is 31 << 10 = 0x7C00, green 31 << 5 =
    // 0x03E0.
    const uint16_t five[6] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x7C00};
    const size_t row = size_t(DibRowBytes(3, bits));
    // Rows round up to 4 bytes: 3 pixels take 8 at 16 bits and 4 at 8 bits. The padding keeps
    // 0xEE, which matches no index or colour used, so reading it as a pixel fails the comparison.
    d.rows.assign(row * 2, 0xEE);
    for (int y = 0; y < 2; ++y) {
        uint8_t* r = d.rows.data() + size_t(1 - y) * row;  // bottom-up
        for (int x = 0; x < 3; ++x) {
            const int i = y * 3 + x;
            if (bits == 8) {
                r[x] = uint8_t(i);
            } else {
                r[2 * x] = uint8_t(five[i]);
                r[2 * x + 1] = uint8_t(five[i] >> 8);
            }
        }
    }
    if (bits == 8) std::memcpy(d.header.Colors, colours, sizeof colours);
    return d;
}

// The raw value of section pixel (x, y).
uint32_t SectionPixel(const DibSection& s, int x, int y) {
    const uint8_t* p = s.pixels.get() + size_t(y) * size_t(s.pitch) + size_t(x) * (s.header.BitCount / 8);
    switch (s.header.BitCount) {
        case 8: return *p;
        case 16: return uint32_t(p[0] | p[1] << 8);
        case 24: return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        default: return uint32_t(p[0] | p[1] << 8 | p[2] << 16);  // the spare byte aside
    }
}

TEST(Dib, SectionsTakeTheLayoutTheColourFormatAsksFor) {
    ColorFormat f565{}, fxrgb{}, f24{}, fPalette{};
    CreateColorFormatFromMaskBody(&f565, 16, 0xF800, 0x07E0, 0x001F, 0);
    CreateColorFormatFromMaskBody(&fxrgb, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SetupRGB24ColorFormat(&f24);
    SetupGrayPaletteFormat(&fPalette);
    const uint32_t rgb[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF0000};
    const uint32_t in565[6] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xF800};
    struct Case {
        const char* name;
        int sourceBits;
        const ColorFormat* format;  // copied: the call may rewrite it
        int bits;
        uint32_t compression;
        const uint32_t* expected;  // raw pixels, row by row; null: the indices
        // The palette format comes back as 24 bits, while the 24-bit format stays 24 although its
        // section has 8.
        int formatBitsAfter;      // 0: no format
    } cases[] = {
        {"no format, 16-bit DIB", 16, nullptr, 24, kDibRgb, rgb, 0},
        {"16-bit format", 16, &f565, 16, kDibBitFields, in565, 16},
        {"32-bit format, 16-bit DIB", 16, &fxrgb, 32, kDibBitFields, rgb, 32},
        {"32-bit format, 8-bit DIB", 8, &fxrgb, 32, kDibBitFields, rgb, 32},
        {"24-bit format, 8-bit DIB", 8, &f24, 8, kDibRgb, nullptr, 24},
        {"palette format, 16-bit DIB: 24 bits", 16, &fPalette, 24, kDibRgb, rgb, 24},
        {"no format, 8-bit DIB", 8, nullptr, 8, kDibRgb, nullptr, 0},
    };
    for (const Case& c : cases) {
        for (int mirror : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (mirror ? ", mirrored" : ""));
            const SourceDib src = Source(c.sourceBits);
            ColorFormat format{};
            if (c.format) format = *c.format;
            const std::unique_ptr<DibSection> s =
                CreateDIBGraph(src.header, src.rows.data(), mirror, c.format ? &format : nullptr);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->header.Width, 3);
            EXPECT_EQ(s->header.Height, -2) << "top-down";
            EXPECT_EQ(s->header.Planes, 1);
            EXPECT_EQ(s->header.BitCount, c.bits);
            EXPECT_EQ(s->header.Compression, c.compression);
            EXPECT_EQ(s->pitch, DibRowBytes(3, c.bits));
            if (c.format) {
                EXPECT_EQ(format.ColorBitDepth, c.formatBitsAfter);
            }
            // The whole table is compared, the zero entries past the six colours included.
            if (c.bits == 8) {
                EXPECT_EQ(std::memcmp(s->header.Colors, src.header.Colors, sizeof src.header.Colors), 0);
            }
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    // Mirrored, column x shows source column 2 - x: at (0, 0) i is 2, blue,
                    // instead of 0, red. Rows stay in order.
                    const int i = y * 3 + (mirror ? 2 - x : x);
                    ASSERT_EQ(SectionPixel(*s, x, y), c.expected ? c.expected[i] : uint32_t(i)) << x << "," << y;
                }
        }
    }
    // What cannot be read makes nothing.
    const SourceDib src = Source(16);
    // Each refusal changes one thing from a source that loads above: a compressed format, null
    // pixels, then a height of 0.
    DibHeader rle = src.header;
    rle.Compression = kDibRle8;
    EXPECT_EQ(CreateDIBGraph(rle, src.rows.data(), 0, nullptr), nullptr);
    EXPECT_EQ(CreateDIBGraph(src.header, nullptr, 0, nullptr), nullptr);
    DibHeader empty = src.header;
    empty.Height = 0;
    EXPECT_EQ(CreateDIBGraph(empty, src.rows.data(), 0, nullptr), nullptr);
}

}  // namespace
}  // namespace vorn
