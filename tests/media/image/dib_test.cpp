#include "media/image/dib.h"

#include <gtest/gtest.h>

#include <cstring>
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
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 29 + 3);
    image.Pixels = test::CopyPixels(pixels);
    return image;
}

// The 0xRRGGBB of DIB pixel (x, y): 8-bit through the header's colours,
// 24-bit as stored, rows top to bottom.
uint32_t DibPixel(const DibHeader& h, const uint8_t* rows, int x, int y) {
    const int64_t row = DibRowBytes(h.Width, h.BitCount);
    const uint8_t* p = rows + size_t(y) * size_t(row) + size_t(x) * (h.BitCount / 8);
    if (h.BitCount == 8) return h.Colors[*p] & 0xFFFFFF;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(Dib, ConvertsBaseImagesByFormatAndFlags) {
    struct Case {
        const char* name;
        void (*setup)(ColorFormat*);
        int width, pitch;
        int copyFlag, rgb24Flag;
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
    BaseImage empty{};
    EXPECT_EQ(ConvertBaseImageToDib(&empty, &header, &rows, &copy, 0, 0), -1);
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
}  // namespace vorn
