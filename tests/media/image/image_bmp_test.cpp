/*
 * Checks the BMP loader and writer. Files are described as a BmpLayout, turned into bytes by
 * test::BuildBmp and loaded through LoadBytes; the picture is then compared with colours worked
 * out separately from the layout's raw values. Run-length data is mostly written by hand, to reach
 * escapes, overruns and size limits. Refusal tests damage a layout or its bytes, and the writer is
 * checked by loading what it saved or by reading its bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/base/memory.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/image_writers.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::BmpLayout;
using test::LoadBytes;
using test::LoadedImage;
using test::Rgb;

// Green falls by one per entry, so up to 256 entries are distinct. Entry 1 is 0x25FE0B: 37, 254,
// 11.
std::vector<uint32_t> Palette(int n) {
    std::vector<uint32_t> p;
    for (int i = 0; i < n; ++i) p.push_back(uint32_t(i * 37 % 256) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 11 % 256));
    return p;
}

// width x height values below `range`, every row different.
std::vector<uint32_t> Values(int width, int height, uint32_t range, uint32_t seed = 1) {
    std::vector<uint32_t> v;
    uint32_t s = seed;
    for (int i = 0; i < width * height; ++i) {
        s = s * 1103515245 + 12345;
        // Scales the 32-bit state to 0..range - 1 by its high bits. With seed 1 the first state is
        // 1103527590, which gives 65 for a range of 256.
        v.push_back(uint32_t((uint64_t(s) * range) >> 32));
    }
    // Runs for the run-length coders.
    for (int x = 0; x < width / 2 && height > 1; ++x) v[size_t(width) + x] = v[size_t(width)];
    return v;
}

// Takes one channel out of a raw value and stretches it to 0..255, rounding down: 16 under the
// 5-bit mask 0x1F gives 16 * 255 / 31 = 131. A zero mask returns early, since counting the
// trailing zeros of 0 is undefined.
uint32_t Scale(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t max = mask >> shift;
    return uint32_t(uint64_t((v & mask) >> shift) * 255 / max);
}
std::function<uint32_t(uint32_t)> Masked(uint32_t r, uint32_t g, uint32_t b) {
    return [=](uint32_t v) { return Scale(v, r) << 16 | Scale(v, g) << 8 | Scale(v, b); };
}

struct Variant {
    const char* name;
    BmpLayout layout;
    int resultBits;  // 8: palette image, 24: RGB
    std::function<uint32_t(uint32_t)> expect;  // raw value -> 0xRRGGBB
};

BmpLayout Layout(int width, int height, int bits, uint32_t compression = 0, uint32_t header = 40) {
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bitCount = bits;
    s.compression = compression;
    s.headerSize = header;
    const int rows = height < 0 ? -height : height;
    if (bits <= 8) s.palette = Palette(1 << bits);
    // Indices cover the whole palette. 32 bits has its own range because shifting 1u by 32 is
    // undefined.
    s.pixels = Values(width, rows, bits <= 8 ? 1u << bits : bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
    return s;
}

std::vector<Variant> Variants() {
    std::vector<Variant> v;
    auto pal = [](const BmpLayout& s) {
        // The palette is copied into the function, because s belongs to a call of add that has
        // returned by the time it is used.
        std::vector<uint32_t> p = s.palette;
        return [p](uint32_t i) { return p[i]; };
    };
    auto add = [&](const char* name, BmpLayout s, int bits, std::function<uint32_t(uint32_t)> f = {}) {
        // Without a function of its own, a layout of 8 bits or fewer goes through its palette and
        // a deeper one is read as 8-8-8, with the top byte of 32-bit pixels ignored.
        if (!f) f = s.bitCount <= 8 ? pal(s) : Masked(0xFF0000, 0xFF00, 0xFF);
        v.push_back({name, s, bits, f});
    };
    // 1-bit pictures load as 24-bit colour, while 4-bit and 8-bit ones become palette images with
    // one byte per index. Widths such as 11 at 1 bit and 5 at 4 bits end a row in the middle of a
    // byte.
    add("1-bit", Layout(11, 3, 1), 24);
    add("1-bit top-down", Layout(9, -2, 1), 24);
    add("4-bit", Layout(5, 3, 4), 8);
    add("4-bit top-down", Layout(5, -3, 4), 8);
    add("8-bit", Layout(3, 4, 8), 8);
    add("8-bit top-down", Layout(3, -4, 8), 8);
    add("8-bit V4 header", Layout(6, 2, 8, 0, 108), 8);
    add("8-bit V5 header", Layout(6, 2, 8, 0, 124), 8);
    add("16-bit 5-5-5", Layout(3, 3, 16), 24, Masked(0x7C00, 0x3E0, 0x1F));
    add("16-bit 5-5-5 top-down", Layout(3, -3, 16), 24, Masked(0x7C00, 0x3E0, 0x1F));
    add("24-bit", Layout(3, 3, 24), 24);
    add("24-bit top-down", Layout(5, -2, 24), 24);
    add("32-bit", Layout(4, 3, 32), 24);
    add("RLE8", Layout(9, 4, 8, 1), 8);
    add("RLE8 top-down", Layout(7, -3, 8, 1), 8);
    add("RLE4", Layout(9, 4, 4, 2), 8);
    add("RLE4 odd width", Layout(7, 3, 4, 2), 8);
    struct Fields {
        const char* name;
        int bits;
        uint32_t header, r, g, b, a;
        int height;
    } fields[] = {
        {"bit fields 5-6-5", 16, 40, 0xF800, 0x7E0, 0x1F, 0, 3},
        {"bit fields 5-6-5 V5", 16, 124, 0xF800, 0x7E0, 0x1F, 0, -3},
        {"bit fields 4-4-4-4 V4", 16, 108, 0xF00, 0xF0, 0xF, 0xF000, 2},
        {"bit fields 8-8-8-8 V5", 32, 124, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 3},
        {"bit fields B-G-R 32", 32, 40, 0xFF, 0xFF00, 0xFF0000, 0, 2},
        {"bit fields 10-10-10", 32, 124, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, -2},
    };
    for (const Fields& f : fields) {
        BmpLayout s = Layout(5, f.height, f.bits, 3, f.header);
        s.masks[0] = f.r;
        s.masks[1] = f.g;
        s.masks[2] = f.b;
        s.masks[3] = f.a;
        add(f.name, s, 24, Masked(f.r, f.g, f.b));
    }
    return v;
}

// Row 0 of the loaded picture is compared with row 0 of the layout's pixels for positive and
// negative heights alike, so the file's row order must not show in the result.
TEST(BmpLoader, EveryVariantLoadsToItsPixels) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        LoadedImage image;
        LoadBytes(image, test::BuildBmp(v.layout), LoadBmpImage);
        ASSERT_EQ(image.result, 0);
        const int width = v.layout.width, height = std::abs(v.layout.height);
        ASSERT_EQ(image->Width, width);
        ASSERT_EQ(image->Height, height);
        ASSERT_EQ(image->Format.ColorBitDepth, v.resultBits);
        // Rows round up to 4 bytes: width 5 gives 8 bytes as a palette image and 16 as RGB.
        EXPECT_EQ(image->Pitch, v.resultBits == 8 ? (width + 3) & ~3 : (width * 3 + 3) & ~3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(Rgb(image.image, x, y), v.expect(v.layout.pixels[size_t(y) * width + x]))
                    << x << "," << y;
        // The whole table dispatches it to the same result.
        LoadedImage viaTable;
        LoadBytes(viaTable, test::BuildBmp(v.layout));
        ASSERT_EQ(viaTable.result, 0);
        EXPECT_EQ(0, std::memcmp(viaTable->Pixels.get(), image->Pixels.get(), size_t(image->Pitch) * height));
    }
}

TEST(BmpLoader, ColourTableHasEveryEntryWhateverTheUsedCount) {
    // Only 16 entries are written and used, but the table is read as 256:
    // the pixels still come from the pixel offset.
    BmpLayout s = Layout(4, 2, 8);
    s.palette.resize(16);
    s.colorsUsed = 16;
    for (uint32_t& p : s.pixels) p %= 16;
    LoadedImage image;
    LoadBytes(image, test::BuildBmp(s), LoadBmpImage);
    ASSERT_EQ(image.result, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Rgb(image.image, i % 4, i / 4), s.palette[s.pixels[size_t(i)]]);
}

// Run-length data by hand: the image is 8 x 4, bottom-up.
LoadedImage& LoadRle(LoadedImage& image, const std::string& data, int bits = 8, int width = 8,
                     int height = 4) {
    BmpLayout s = Layout(width, height, bits, bits == 8 ? 1 : 2);
    s.rleData = data;
    LoadBytes(image, test::BuildBmp(s), LoadBmpImage);
    return image;
}

// For palette images: one byte per pixel, y counted from the top, so the first row of bottom-up
// data is at height - 1.
uint8_t Index(LoadedImage& image, int x, int y) {
    return image->Pixels[size_t(y) * image->Pitch + x];
}

TEST(BmpLoader, RunLengthEscapes) {
    {
        // Two pixels of 5, a delta of (3, 2), one pixel of 7.
        LoadedImage image;
        // The length is given because the data holds zero bytes, at which a plain literal would
        // end.
        LoadRle(image, std::string("\x02\x05\x00\x02\x03\x02\x01\x07\x00\x01", 10));
        ASSERT_EQ(image.result, 0);
        EXPECT_EQ(Index(image, 0, 3), 5);
        EXPECT_EQ(Index(image, 1, 3), 5);
        EXPECT_EQ(Index(image, 5, 1), 7);  // 3 right of x 2, 2 rows up the file
        int set = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) set += Index(image, x, y) != 0;
        EXPECT_EQ(set, 3);
    }
    {
        // RLE4: an encoded run alternates the nibbles, an absolute run takes
        // them in order and is padded to 16 bits.
        LoadedImage image;
        // 05 12 gives 1 2 1 2 1, then 00 03 takes 3 4 5 from 34 50 and ignores the last nibble.
        // That fills the 8 pixels, so the run 01 0F falls past the row.
        LoadRle(image, std::string("\x05\x12\x00\x03\x34\x50\x01\x0F\x00\x01", 10), 4);
        ASSERT_EQ(image.result, 0);
        const uint8_t expect[] = {1, 2, 1, 2, 1, 3, 4, 5};
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Index(image, x, 3), expect[x]) << x;
        EXPECT_EQ(Index(image, 0, 2), 0);
    }
}

// Overruns are not errors here: each case must load with result 0 and leave the padding and the
// memory around the pixels alone.
TEST(BmpLoader, RunLengthOverrunsAreClipped) {
    // Width 5 gives rows of 8 bytes; the 3 bytes of padding must stay 0.
    const struct {
        const char* name;
        std::string data;
        int bits;
    } cases[] = {
        {"run past the row", std::string("\xFF\x09\x00\x00\x02\x04\x00\x01", 8), 8},
        {"absolute run past the row", std::string("\x00\x08\x01\x02\x03\x04\x05\x06\x07\x08\x00\x00\x01\x04", 14), 8},
        {"RLE4 run past the row", std::string("\xFF\x99\x00\x00\x02\x44", 6), 4},
        {"delta past the row and below", std::string("\x00\x02\xFF\x00\x03\x06\x00\x02\x00\xFF\x02\x03", 12), 8},
        {"more rows than the image", std::string("\x01\x01\x00\x00\x01\x01\x00\x00\x01\x01\x00\x00\x01\x01\x00\x00\x01\x01\x00\x00\x05\x05", 22), 8},
        {"absolute run cut short", std::string("\x00\x10\x01\x02\x03", 5), 8},
        {"RLE4 absolute run cut short", std::string("\x00\x10\x12", 3), 4},
        {"delta cut short", std::string("\x01\x03\x00\x02\x01", 5), 8},
        {"no end of bitmap", std::string("\x01\x03", 2), 8},
    };
    // Bottom-up, rows past the image would land before the pixels; top-down,
    // after them: the memory check and the sanitizer see both.
    for (int height : {3, -3})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (height < 0 ? " (top-down)" : ""));
            LoadedImage image;
            LoadRle(image, c.data, c.bits, 5, height);
            ASSERT_EQ(image.result, 0);
            ASSERT_EQ(image->Pitch, 8);
            for (int y = 0; y < 3; ++y)
                for (int x = 5; x < 8; ++x) EXPECT_EQ(Index(image, x, y), 0) << x << "," << y;
            EXPECT_EQ(CheckMemory(), 0);
        }
    // The run that passed its row does not spill into the next one.
    LoadedImage image;
    // 255 pixels of 9 start a row of 5, then the row ends and two pixels of 4 follow. The 250 left
    // over are dropped, so the next row begins 4 4 0.
    LoadRle(image, cases[0].data, 8, 5, 3);
    EXPECT_EQ(Index(image, 0, 2), 9);
    EXPECT_EQ(Index(image, 0, 1), 4);
    EXPECT_EQ(Index(image, 2, 1), 0);
}

TEST(BmpLoader, RunLengthRowsPastTheImageWriteNothing) {
    // Three rows of 2, then runs, an absolute run and a delta on the rows
    // after the last one, in either row order.
    const std::string data("\x05\x02\x00\x00\x05\x02\x00\x00\x05\x02\x00\x00"
                           "\x05\x09\x00\x03\x01\x02\x03\x00\x00\x00\x02\x01\x00\x04\x07\x00\x01",
                           29);
    for (int height : {3, -3}) {
        SCOPED_TRACE(height < 0 ? "top-down" : "bottom-up");
        LoadedImage image;
        LoadRle(image, data, 8, 5, height);
        ASSERT_EQ(image.result, 0);
        // The five pixels keep the 2 of the first three rows, and the 3 padding bytes stay 0; a
        // different value from a later code would show here.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(Index(image, x, y), x < 5 ? 2 : 0) << x << "," << y;
        EXPECT_EQ(CheckMemory(), 0);
    }
}

TEST(BmpLoader, RowsCutShortAreRefusedBeforeAllocating) {
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        BmpLayout s = Layout(256, 256, bits);
        LoadedImage image;
        LoadBytes(image, test::BuildBmp(s), LoadBmpImage);
        ASSERT_EQ(image.result, 0);
        const int64_t row = 256 * bits / 8;
        // One row is missing: at 24 bits, 195840 of 196608 bytes are there. The same layout loaded
        // whole above, so the cut alone causes the refusal.
        s.truncateData = row * 255;
        test::ExpectRefusedBeforeAllocating(LoadBmpImage, {"one row short", test::BuildBmp(s)}, size_t(row) * 256);
    }
}

// The codes set at most a run of 255 pixels per two bytes; ends of line,
// deltas and an early end of bitmap leave the rest blank, but only so much.
TEST(BmpLoader, RunLengthPicturesAreNoLargerThanTheirDataCouldFill) {
    for (int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        // Does not use Layout, which would make width * height values, 64 million for the 8000 x
        // 8000 file. The codes alone supply the data.
        auto file = [bits](int width, int height, std::string data, bool palette = true) {
            BmpLayout s;
            s.width = width;
            s.height = height;
            s.bitCount = bits;
            s.compression = bits == 8 ? 1 : 2;
            if (palette) s.palette = Palette(1 << bits);
            s.rleData = std::move(data);
            return test::BuildBmp(s);
        };
        {
            // 56 bytes: no colour table, only the end of bitmap.
            const test::BadFile huge{"8000 x 8000", file(8000, 8000, std::string("\x00\x01", 2), false),
                                     "an 8000 x 8000 BMP picture, larger than its data could code"};
            // 14 bytes of file header, 40 of info header and 2 of codes.
            ASSERT_EQ(huge.bytes.size(), 56u);
            // In place before the load, to record it. The picture itself would take 64,000,000
            // bytes, so staying under 1 MiB shows it was refused before its pixels were allocated.
            test::LargestAllocation largest;
            test::ExpectRefused(LoadBmpImage, {huge});
            EXPECT_LT(largest.Largest(), size_t(1) << 20);
        }
        // One run, then the end of bitmap: 2048 x 2048 loads blank past the
        // run; a row more is refused.
        const std::string oneRun("\x03\x55\x00\x01", 4);
        // The byte 0x55 is index 85 at 8 bits, and two nibbles of 5 at 4 bits.
        const uint8_t value = bits == 8 ? 0x55 : 5;
        {
            LoadedImage image;
            LoadBytes(image, file(2048, 2048, oneRun), LoadBmpImage);
            ASSERT_EQ(image.result, 0);
            for (int x = 0; x < 3; ++x) EXPECT_EQ(Index(image, x, 2047), value);
            EXPECT_EQ(Index(image, 3, 2047), 0);
            EXPECT_EQ(Index(image, 2047, 0), 0);
        }
        // A valid picture whose blank rows are ends of line and deltas: 2600
        // x 2600 in 7 KB leaves more than that blank.
        std::string striped;
        // Repeats every 16 rows: one row coded in full with the byte 07, seven empty rows made by
        // ends of line, then a delta over the other eight. A full row takes ten runs of 255 and
        // one of 50.
        for (int row = 0; row < 2600; ++row) {
            if (row % 16 == 0) {
                for (int x = 0; x < 2600; x += 255) striped += {char(std::min(255, 2600 - x)), '\x07'};
                striped += std::string(2, '\0');
            } else if (row % 16 == 8 && row + 8 < 2600) {
                striped += std::string("\x00\x02\x00\x08", 4);  // down to the next stripe
                row += 7;
            } else {
                striped += std::string(2, '\0');
            }
        }
        striped += std::string("\x00\x01", 2);
        ASSERT_LT(striped.size(), 7000u);
        // The striped data, under 7000 bytes, can set at most 3500 * 255 = 892,500 of 6,760,000
        // pixels. That leaves more than 5.8 million blank, while 2048 x 2048, which loaded above,
        // has 4,194,304 pixels in all.
        test::ExpectRefused(LoadBmpImage, {
            {"2048 x 2049", file(2048, 2049, oneRun), "a 2048 x 2049 BMP picture, larger than its data could code"},
            {"2600 x 2600 striped", file(2600, 2600, striped),
             "a 2600 x 2600 BMP picture, larger than its data could code"},
        });
        // Every pixel coded in the longest runs: 4096 x 2048, twice what may
        // be left blank, loads.
        std::string runs;
        // Never 0, so a coded pixel differs from a blank one. At 4 bits both nibbles are equal, as
        // a run alternates them: row 700 gives 0xBB, index 11, and at 8 bits 199.
        auto rowValue = [bits](int row) { return uint8_t(bits == 8 ? row % 251 + 1 : (row % 15 + 1) * 0x11); };
        for (int row = 0; row < 2048; ++row) {
            for (int x = 0; x < 4096; x += 255) {
                runs.push_back(char(std::min(255, 4096 - x)));
                runs.push_back(char(rowValue(row)));
            }
            runs += row + 1 < 2048 ? std::string(2, '\0') : std::string("\x00\x01", 2);
        }
        LoadedImage image;
        LoadBytes(image, file(4096, 2048, runs), LoadBmpImage);
        ASSERT_EQ(image.result, 0);
        // x 254 and 255 lie on either side of the first border between runs; 4095 is the end of
        // the last run.
        for (int row : {0, 700, 2047})
            for (int x : {0, 254, 255, 4095})
                EXPECT_EQ(Index(image, x, 2047 - row), bits == 8 ? rowValue(row) : rowValue(row) & 0xF) << x << "," << row;
    }
}

TEST(BmpLoader, DamagedFilesAreRefused) {
    // The change is made after Layout has filled the fields and pixels, so what it does not touch
    // keeps its valid value.
    auto with = [](BmpLayout s, auto change) {
        change(s);
        return test::BuildBmp(s);
    };
    std::string base = test::BuildBmp(Layout(3, 2, 24));
    std::string badMagic = base;
    badMagic[1] = 'X';
    std::string coreHeader = base;
    coreHeader[14] = 12;
    std::string offsetPastEnd = base;
    // Bytes 10 to 13 hold the pixel offset. 0xF0 makes it 240, past the file's 78 bytes: 54 of
    // headers and 2 rows of 12.
    offsetPastEnd[10] = char(0xF0);
    // Run-length data may be short, but not absent.
    const std::string rle = test::BuildBmp(Layout(4, 2, 8, 1));
    // Cuts the file at its own pixel offset, so headers and palette are whole and no code follows.
    // The offset is 54 + 1024 = 1078, which takes two bytes; the casts keep a byte above 0x7F from
    // going negative.
    const std::string rleMissing = rle.substr(0, uint8_t(rle[10]) | uint8_t(rle[11]) << 8);
    // The cut rows are too short by a little: 15 of 24 bytes, 12 of 16 and 79 of 80. The size
    // cases aim at the arithmetic: INT_MIN has no positive int, and the huge 32-bit picture would
    // need more bytes than a signed 64-bit count holds.
    test::ExpectRefused(LoadBmpImage, {
        {"empty", ""},
        {"run-length data missing", rleMissing},
        {"file header only", base.substr(0, 14)},
        {"short info header", base.substr(0, 40)},
        {"not BM", badMagic},
        {"core header", coreHeader},
        {"pixel offset past the end", offsetPastEnd},
        {"rows cut short", with(Layout(3, 2, 24), [](BmpLayout& s) { s.truncateData = 15; })},
        {"4-bit rows cut short", with(Layout(5, 4, 4), [](BmpLayout& s) { s.truncateData = 12; })},
        {"32-bit rows cut short", with(Layout(5, 4, 32), [](BmpLayout& s) { s.truncateData = 79; })},
        {"zero width", with(Layout(3, 2, 24), [](BmpLayout& s) { s.width = 0; s.pixels.clear(); })},
        {"zero height", with(Layout(3, 2, 24), [](BmpLayout& s) { s.height = 0; s.pixels.clear(); })},
        {"negative width", with(Layout(3, 2, 24), [](BmpLayout& s) { s.width = -3; s.pixels.clear(); })},
        {"most negative height", with(Layout(3, 1, 24), [](BmpLayout& s) { s.height = INT_MIN; s.pixels.clear(); s.rleData = "x"; })},
        {"huge size", with(Layout(3, 1, 32), [](BmpLayout& s) { s.width = 0x7FFFFFFF; s.height = 0x7FFFFFFF; s.pixels.clear(); s.rleData = "xxxx"; })},
        {"huge RLE", with(Layout(3, 1, 8, 1), [](BmpLayout& s) { s.width = 0x7FFFFFFF; s.height = 0x7FFFFFFF; s.rleData = "\x01\x01"; })},
        {"bit count 2", with(Layout(4, 2, 1), [](BmpLayout& s) { s.bitCount = 2; })},
        {"RLE8 with 4 bits", with(Layout(4, 2, 4), [](BmpLayout& s) { s.compression = 1; })},
        {"bit fields with 24 bits", with(Layout(4, 2, 24), [](BmpLayout& s) { s.compression = 3; })},
        {"embedded JPEG", with(Layout(4, 2, 24), [](BmpLayout& s) { s.compression = 4; })},
    });
}

TEST(BmpWriter, RoundTripsEveryDepth) {
    test::TempDir dir;
    BaseImage rgb{}, argb{}, rgb565{};
    ASSERT_EQ(CreateRGB24BaseImage(3, 2, &rgb), 0);
    ASSERT_EQ(CreateARGB32BaseImage(5, 3, &argb), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            SetBaseImagePixel(&argb, x, y, x * 50, y * 90, 255 - x, 128);
            // The smaller picture is written several times over, and the last write stays: (0, 0)
            // ends with 30, 40, 33 from x 3, y 2.
            SetBaseImagePixel(&rgb, x % 3, y % 2, x * 10, y * 20, 30 + x, 0);
        }
    const std::string rgbPath = dir.path() + "/rgb.bmp", argbPath = dir.path() + "/argb.bmp";
    ASSERT_EQ(SaveBmpImage(rgbPath.c_str(), &rgb), 0);
    ASSERT_EQ(SaveBmpImage(argbPath.c_str(), &argb), 0);
    for (const auto& [path, source] : {std::pair{rgbPath, &rgb}, std::pair{argbPath, &argb}}) {
        LoadedImage back;
        back.result = LoadImageFromFileOrMemory(path.c_str(), nullptr, 0, 0, &back.image);
        ASSERT_EQ(back.result, 0);
        EXPECT_EQ(back->Format.ColorBitDepth, 24);
        for (int y = 0; y < source->Height; ++y)
            for (int x = 0; x < source->Width; ++x)
                EXPECT_EQ(Rgb(back.image, x, y), Rgb(*source, x, y));
    }

    // 16-bit pixels are widened by shifting; a 1-pixel-wide row takes 4 bytes.
    std::vector<uint8_t> pixels = {0xFF, 0xFF, 0x00, 0xF8};  // white and pure red in 5-6-5
    rgb565.Width = 1;
    rgb565.Height = 2;
    rgb565.Pitch = 2;
    rgb565.Pixels = test::CopyPixels(pixels);
    CreateColorFormatFromMaskBody(&rgb565.Format, 16, 0xF800, 0x7E0, 0x1F, 0);
    const std::string path565 = dir.path() + "/565.bmp";
    ASSERT_EQ(SaveBmpImage(path565.c_str(), &rgb565), 0);
    const std::string file = test::ReadFile(path565);
    ASSERT_EQ(file.size(), 54u + 2 * 4);
    // 5 bits shift by 3 and 6 bits by 2, so white becomes F8 FC F8, not FF FF FF. Bytes are blue,
    // green, red and one of padding: the red bottom row is 00 00 F8 00.
    EXPECT_EQ(file.substr(54), std::string("\x00\x00\xF8\x00\xF8\xFC\xF8\x00", 8));  // bottom row first

    // Palette images keep their 256 entries and indices.
    BmpLayout s = Layout(5, 3, 8);
    LoadedImage pal;
    LoadBytes(pal, test::BuildBmp(s), LoadBmpImage);
    ASSERT_EQ(pal.result, 0);
    const std::string palPath = dir.path() + "/pal.bmp";
    ASSERT_EQ(SaveBmpImage(palPath.c_str(), &pal.image), 0);
    LoadedImage back;
    back.result = LoadImageFromFileOrMemory(palPath.c_str(), nullptr, 0, 0, &back.image);
    ASSERT_EQ(back.result, 0);
    EXPECT_EQ(back->Format.PixelBytes, 1);
    EXPECT_EQ(0, std::memcmp(back->Format.Palette, pal->Format.Palette, 1024));
    EXPECT_EQ(0, std::memcmp(back->Pixels.get(), pal->Pixels.get(), size_t(pal->Pitch) * 3));

    // A path that cannot be opened and an image without pixels both give -1.
    EXPECT_EQ(SaveBmpImage((dir.path() + "/no/such/folder/x.bmp").c_str(), &rgb), -1);
    BaseImage empty{};
    EXPECT_EQ(SaveBmpImage(rgbPath.c_str(), &empty), -1);
    ReleaseBaseImageBody(&rgb);
    ReleaseBaseImageBody(&argb);
}

}  // namespace
}  // namespace vorn
