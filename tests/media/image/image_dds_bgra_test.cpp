/*
 * Feeds DDS and BGRA files built in memory to LoadDdsImage and LoadBgraImage and compares the
 * decoded pixels with values worked out from the samples. A builder turns a small description into
 * file bytes, LoadBytes decodes them into a LoadedImage, and result is checked before the pixels
 * are looked at. Refusals start from a well-formed file that is then cut short or has header
 * fields overwritten, mostly through Patched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/image_writers.h"

namespace vorn {
namespace {

using test::Argb;
using test::DdsLayout;
using test::LoadBytes;
using test::LoadedImage;
using test::Rgb;

// The file with the 32-bit field at `at` replaced.
std::string Patched(std::string bytes, size_t at, uint32_t value) {
    // The four bytes from `at` on must lie inside the string. They are written in the machine's
    // own order, which matches the little-endian header only on a little-endian host. The string
    // came by value, so the caller's good file stays as it was.
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
}

// Scales the field under the mask to 0..255, rounding down: for v 0x8000 and mask 0xF800 the shift
// is 11 and 16 * 255 / 31 gives 131. A zero mask must return first, since __builtin_ctz(0) is
// undefined.
uint32_t Channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    return uint32_t(uint64_t((v & mask) >> shift) * 255 / (mask >> shift));
}

TEST(DdsLoader, FormatNumbersAndMasks) {
    struct Case {
        uint32_t code;  // 0: by masks
        int bits;
        uint32_t r, g, b, a;
    } cases[] = {
        {20, 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {21, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {22, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {23, 16, 0xF800, 0x07E0, 0x001F, 0},
        {24, 16, 0x7C00, 0x03E0, 0x001F, 0},
        {25, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {26, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {27, 8, 0xE0, 0x1C, 0x03, 0},
        {29, 16, 0xE0, 0x1C, 0x03, 0xFF00},
        {30, 16, 0x0F00, 0x00F0, 0x000F, 0},
        {31, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
        {32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        {33, 32, 0xFF, 0xFF00, 0xFF0000, 0},
        {35, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
        {0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {0, 16, 0xF800, 0x07E0, 0x001F, 0},
        {0, 24, 0xFF, 0xFF00, 0xFF0000, 0},
        {0, 8, 0xC0, 0x38, 0x07, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " bits " << c.bits);
        DdsLayout s;
        s.width = 5;
        s.height = 3;
        s.bitCount = c.code ? 0 : c.bits;
        // 0x4 says that the FourCC field gives the pixel format, 0x40 that the RGB masks do, and
        // the added 1 that the alpha mask counts too.
        s.pixelFlags = c.code ? 0x4 : 0x40 | (c.a ? 1 : 0);
        s.fourCC = c.code;
        if (!c.code) {
            s.masks[0] = c.r;
            s.masks[1] = c.g;
            s.masks[2] = c.b;
            s.masks[3] = c.a;
        }
        s.bitCount = c.bits;  // the pixel writer's width; the header field is ignored with a code
        // Shifting a 32-bit 1 by 32 is undefined, so the full width gets its own constant; 24 bits
        // give 0xFFFFFF.
        const uint32_t all = c.bits == 32 ? 0xFFFFFFFF : (1u << c.bits) - 1;
        // The unsigned product wraps around and scatters its bits over the channels, the same way
        // on each run.
        for (int i = 0; i < 15; ++i) s.pixels.push_back(uint32_t(i * 0x9E3779B9u) & all);
        LoadedImage image;
        LoadBytes(image, test::BuildDds(s), LoadDdsImage);
        ASSERT_EQ(image.result, 0);
        const ColorFormat& f = image->Format;
        if (c.bits == 8) {
            EXPECT_EQ(f.PixelBytes, 1);  // a palette of the 256 colours
        } else {
            EXPECT_EQ(f.ColorBitDepth, c.bits);
            EXPECT_EQ(f.RedMask, c.r);
            EXPECT_EQ(f.GreenMask, c.g);
            EXPECT_EQ(f.BlueMask, c.b);
            EXPECT_EQ(f.AlphaMask, c.a);
        }
        EXPECT_EQ(image->Pitch, 5 * c.bits / 8);
        for (int i = 0; i < 15; ++i) {
            const uint32_t v = s.pixels[size_t(i)];
            const uint32_t want = Channel(v, c.r) << 16 | Channel(v, c.g) << 8 | Channel(v, c.b);
            ASSERT_EQ(Rgb(image.image, i % 5, i / 5), want) << i;
            if (c.a && c.bits > 8) {
                EXPECT_EQ(Argb(image.image, i % 5, i / 5) >> 24, Channel(v, c.a));
            }
        }
    }
}

TEST(DdsLoader, HeaderPitchAndRefusals) {
    DdsLayout s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 16;
    s.pixelFlags = 0x4;
    s.fourCC = 23;
    s.pitch = 8;  // two bytes of padding per row
    s.pixels = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0xF81F};
    const std::string good = test::BuildDds(s);
    LoadedImage image;
    LoadBytes(image, good, LoadDdsImage);
    ASSERT_EQ(image.result, 0);
    EXPECT_EQ(image->Pitch, 8);
    EXPECT_EQ(Rgb(image.image, 2, 0), 0x0000FFu);
    // 0xF81F is the sixth sample. It is found at (2,1) only when the second row is read from byte
    // 8 of the pixels, the header's pitch, and not from byte 6, where the first row's samples end.
    EXPECT_EQ(Rgb(image.image, 2, 1), 0xFF00FFu);

    auto patched = [&](size_t at, uint32_t value) { return Patched(good, at, value); };
    std::string notDds = good;
    notDds[2] = 'X';
    std::string anyFourth = good;
    anyFourth[3] = '!';
    LoadedImage fourth;
    LoadBytes(fourth, anyFourth, LoadDdsImage);
    EXPECT_EQ(fourth.result, 0);  // only three bytes of the magic count
    // Offsets count from the start of the file, magic included: height at 12, width 16, pitch 20,
    // pixel flags 80, FourCC 84, bit count 88, then the masks. The header ends at 128, so 127
    // bytes are one too few, and a pitch of 5 is less than the 6 bytes of three 16-bit pixels.
    test::ExpectRefused(LoadDdsImage, {
        {"short header", good.substr(0, 127)},
        {"not DDS", notDds},
        {"unknown format number", patched(84, 36)},
        {"compressed", patched(84, 0x31545844)},  // "DXT1"
        {"FOURCC with other flags", patched(80, 0x5)},
        {"luminance", patched(80, 0x20000)},
        {"pitch below a row", patched(20, 5)},
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"zero width", patched(16, 0)},
        {"zero height", patched(12, 0)},
        {"huge height", patched(12, 0x7FFFFFFF)},
        {"negative width", patched(16, 0x80000000)},
        {"bit count 12", [&] { std::string b = patched(80, 0x40); std::memcpy(&b[88], "\x0C\0\0\0", 4); return b; }()},
        {"overlapping masks", [&] {
             std::string b = patched(80, 0x40);
             // The bit count, then the red, green, blue and alpha masks; red and green share
             // 0x0F00.
             const uint32_t fields[] = {16, 0xFF00, 0x0FF0, 0x000F, 0};
             std::memcpy(&b[88], fields, sizeof fields);
             return b;
         }()},
        {"mask outside the pixel", [&] {
             std::string b = patched(80, 0x40);
             // Red reaches up to bit 19 of a 16-bit pixel.
             const uint32_t fields[] = {16, 0xF8000, 0x07E0, 0x001F, 0};
             std::memcpy(&b[88], fields, sizeof fields);
             return b;
         }()},
    });
}

TEST(BgraLoader, EightAndSixteenBitChannels) {
    LoadedImage narrow;
    LoadBytes(narrow, test::BuildBgra8(2, 2, {0xFF000000, 0x80112233, 0x00FFFFFF, 0x7F010203}),
              LoadBgraImage);
    ASSERT_EQ(narrow.result, 0);
    EXPECT_EQ(narrow->Pitch, 8);
    EXPECT_EQ(narrow->Format.AlphaMask, 0xFF000000u);
    EXPECT_EQ(Argb(narrow.image, 1, 0), 0x80112233u);
    EXPECT_EQ(Argb(narrow.image, 1, 1), 0x7F010203u);

    // 16 bits per channel keep the high byte: all 0xFFFF is opaque white.
    LoadedImage wide;
    LoadBytes(wide, test::BuildBgra16(2, 1, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x12FF, 0x3400, 0x5678, 0x9A00}),
              LoadBgraImage);
    ASSERT_EQ(wide.result, 0);
    EXPECT_EQ(Argb(wide.image, 0, 0), 0xFFFFFFFFu);
    // Samples come blue, green, red, alpha, and keep 12, 34, 56 and 9A. The first, 0x12FF, shows
    // that the low byte is dropped and not rounded, which would give 13.
    EXPECT_EQ(Argb(wide.image, 1, 0), 0x9A563412u);
}

TEST(DdsLoader, RowsCutShortAreRefusedBeforeAllocating) {
    test::DdsLayout s;
    s.width = s.height = 256;
    s.masks[0] = 0xFF0000;
    s.masks[1] = 0xFF00;
    s.masks[2] = 0xFF;
    s.pixels.assign(256 * 256, 0x123456);
    const std::string whole = test::BuildDds(s);
    LoadedImage image;
    // The whole file must load first, so that the refusal below can only come from the missing
    // row. At four bytes a pixel a row takes 1024 bytes and the picture 256 * 1024.
    LoadBytes(image, whole, LoadDdsImage);
    ASSERT_EQ(image.result, 0);
    test::ExpectRefusedBeforeAllocating(LoadDdsImage, {"one row short", whole.substr(0, whole.size() - 1024)},
                                        256 * 1024);
}

TEST(BgraLoader, RowsCutShortAreRefusedBeforeAllocating) {
    const std::string whole = test::BuildBgra8(256, 256, std::vector<uint32_t>(256 * 256, 0xFF123456));
    LoadedImage image;
    LoadBytes(image, whole, LoadBgraImage);
    ASSERT_EQ(image.result, 0);
    test::ExpectRefusedBeforeAllocating(LoadBgraImage, {"one row short", whole.substr(0, whole.size() - 1024)},
                                        256 * 1024);
}

TEST(BgraLoader, DamagedFilesAreRefused) {
    std::string good = test::BuildBgra8(2, 1, {1, 2});
    auto patched = [&](size_t at, uint32_t value) { return Patched(good, at, value); };
    // The 16-byte header holds magic, channel widths, width and height. 0xFFFFFFFF is -1 when read
    // as signed, and a width of 0x40000000 at four bytes a pixel makes 2^32, which wraps to 0 in
    // 32 bits.
    test::ExpectRefused(LoadBgraImage, {
        {"short header", good.substr(0, 15)},
        {"not BGRA", patched(0, 0x41524743)},
        {"channel widths 0x08080800", patched(4, 0x08080800)},
        {"channel widths 0x10101010 with 8-bit data", patched(4, 0x10101010)},
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"zero width", patched(8, 0)},
        {"negative height", patched(12, 0xFFFFFFFF)},
        {"huge size", patched(8, 0x40000000)},
    });
}

}  // namespace
}  // namespace vorn
