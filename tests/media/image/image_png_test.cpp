/*
 * Checks the PNG loader and writer with files that WritePng has libpng encode from a PngFixture,
 * that are joined from PngChunk strings where a header must claim more than the data holds, or
 * that are built around rows of zeros that deflate to almost nothing. Loaded pixels are compared
 * exactly with values computed from the same samples, since PNG is lossless. Tests of oversized or
 * padded files also measure the largest allocation, because a refusal alone does not show that the
 * big buffers were never taken. The image byte limit is shared state that one test raises and puts
 * back.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/byte_writer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Argb;
using test::LoadBytes;
using test::LoadedImage;
using test::PngChunk;
using test::Rgb;

// A PNG made by libpng itself from samples (one per channel, at the bit
// depth), with an optional palette and transparency chunk.
struct PngFixture {
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint32_t> samples;         // width x height x channels, top row first
    std::vector<png_color> palette;
    // May hold fewer entries than the palette; the colours past its end are opaque.
    std::vector<uint8_t> paletteAlpha;     // tRNS of a palette file
    std::vector<uint16_t> transparent;     // tRNS colour of a grey (1) or RGB (3) file

    // A palette file has one channel, the index, so its samples are counted as for grey. The
    // default is RGBA.
    int Channels() const {
        switch (colorType) {
            case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
            case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
            case PNG_COLOR_TYPE_RGB: return 3;
            default: return 4;
        }
    }
};

void AppendBytes(png_structp png, png_bytep data, size_t length) {
    // The io pointer is the std::string given to png_set_write_fn, so each piece libpng emits
    // lands at the end of `out`.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

std::string WritePng(const PngFixture& f) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = f.Channels();
    // Rounded up to whole bytes: 11 one-bit samples take (11 + 7) / 8 = 2.
    const size_t rowBytes = (size_t(f.width) * channels * f.bitDepth + 7) / 8;
    // The bytes start at 0, which the |= below relies on.
    std::vector<uint8_t> data(rowBytes * f.height);
    for (int y = 0; y < f.height; ++y)
        for (int i = 0; i < f.width * channels; ++i) {
            const uint32_t v = f.samples[size_t(y) * f.width * channels + i];
            uint8_t* row = &data[size_t(y) * rowBytes];
            if (f.bitDepth == 16) {
                row[2 * i] = uint8_t(v >> 8);
                row[2 * i + 1] = uint8_t(v);
            } else {
                const int bit = i * f.bitDepth;
                // Samples are packed from the high bits down. With depth 2 and i 5, bit is 10, so
                // the sample goes into row[1], shifted left by 8 - 2 - 2 = 4. At depth 8 the shift
                // is 0.
                row[bit / 8] |= uint8_t(v << (8 - f.bitDepth - bit % 8));
            }
        }
    std::vector<png_bytep> rows;
    for (int y = 0; y < f.height; ++y) rows.push_back(&data[size_t(y) * rowBytes]);
    // An error in the libpng calls below jumps back here with a nonzero value. The vectors are
    // built above this point, so the jump skips no destructor of an object made after it.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write the fixture";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(png, info, f.paletteAlpha.data(), int(f.paletteAlpha.size()), nullptr);
    if (!f.transparent.empty()) {
        png_color_16 c{};
        // One value is a grey level, three are red, green and blue, all at the file's own bit
        // depth.
        if (f.transparent.size() == 1) {
            c.gray = f.transparent[0];
        } else {
            c.red = f.transparent[0];
            c.green = f.transparent[1];
            c.blue = f.transparent[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    png_write_info(png, info);
    // png_write_image takes whole rows even for an interlaced file and runs the Adam7 passes
    // itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Samples that cover the depth's range, with the transparent colour (when
// any) at pixel 1.
PngFixture Fixture(int colorType, int bitDepth, bool interlaced, bool transparency) {
    PngFixture f;
    f.width = 11;
    f.height = 9;
    f.colorType = colorType;
    f.bitDepth = bitDepth;
    f.interlaced = interlaced;
    const uint32_t max = (1u << bitDepth) - 1;
    const int channels = f.Channels();
    uint32_t seed = uint32_t(colorType * 100 + bitDepth);
    for (int i = 0; i < f.width * f.height * channels; ++i) {
        seed = seed * 1103515245 + 12345;
        // The low bits of such a generator repeat quickly, so they are shifted out first. The
        // remainder keeps samples within the depth, and palette indexes within the 1 << bitDepth
        // entries made below.
        f.samples.push_back((seed >> 8) % (max + 1));
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        const int entries = 1 << bitDepth;
        for (int i = 0; i < entries; ++i)
            f.palette.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13)});
        // Only part of a larger palette gets alpha: 129 of 256 entries at depth 8, 3 of 4 at depth
        // 2. At depth 1 both entries do.
        if (transparency)
            for (int i = 0; i < entries / 2 + 1; ++i) f.paletteAlpha.push_back(uint8_t(i * 40));
    } else if (transparency) {
        // samples[channels + c] belongs to pixel 1, so at least that pixel matches the transparent
        // colour.
        for (int c = 0; c < channels; ++c) f.transparent.push_back(uint16_t(f.samples[size_t(channels + c)]));
    }
    return f;
}

uint32_t To8(uint32_t v, int depth) {
    // 16-bit samples keep their high byte. Smaller depths are stretched so that their maximum
    // becomes 255: 2 at depth 2 gives 2 * 255 / 3 = 170.
    return depth == 16 ? v >> 8 : v * 255 / ((1u << depth) - 1);
}

TEST(PngLoader, EveryColourTypeDepthAndTransparency) {
    const struct {
        int colorType;
        std::vector<int> depths;
        bool canTrns;
    } types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}, true},
        {PNG_COLOR_TYPE_RGB, {8, 16}, true},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}, false},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}, false},
    };
    for (const auto& t : types)
        for (int depth : t.depths)
            for (bool interlaced : {false, true})
                for (bool trns : {false, true}) {
                    // PNG does not allow a tRNS chunk where the pixels carry alpha of their own.
                    if (trns && !t.canTrns) continue;
                    SCOPED_TRACE(testing::Message() << "type " << t.colorType << " depth " << depth
                                                    << " interlaced " << interlaced << " tRNS " << trns);
                    const PngFixture f = Fixture(t.colorType, depth, interlaced, trns);
                    LoadedImage image;
                    LoadBytes(image, WritePng(f), LoadPngImage);
                    ASSERT_EQ(image.result, 0);
                    ASSERT_EQ(image->Width, f.width);
                    ASSERT_EQ(image->Height, f.height);
                    const ColorFormat& fmt = image->Format;
                    const bool grey = t.colorType == PNG_COLOR_TYPE_GRAY || t.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
                    // Grey with alpha or tRNS is expected as two bytes a pixel with AlphaWidth 0,
                    // so its transparency is not compared below; only the colour files with alpha
                    // have theirs checked.
                    const bool twoBytes = t.colorType == PNG_COLOR_TYPE_GRAY_ALPHA || (grey && trns);
                    const bool alpha = t.colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
                                       (trns && !grey);
                    if (t.colorType == PNG_COLOR_TYPE_PALETTE && !trns) {
                        EXPECT_EQ(fmt.PixelBytes, 1);
                        EXPECT_EQ(fmt.Palette[0], 0x0000FF00u);
                        // At depth 8 the index 1 << depth would be 256, one past the last possible
                        // entry.
                        if (depth < 8) {
                            EXPECT_EQ(fmt.Palette[1 << depth], 0u);  // past PLTE
                        }
                    } else if (grey) {
                        EXPECT_EQ(fmt.PixelBytes, twoBytes ? 2 : 1);
                        EXPECT_EQ(fmt.AlphaWidth, 0);
                    } else {
                        EXPECT_EQ(fmt.PixelBytes, alpha ? 4 : 3);
                        EXPECT_EQ(fmt.AlphaWidth, alpha ? 8 : 0);
                    }
                    const int channels = f.Channels();
                    for (int y = 0; y < f.height; ++y)
                        for (int x = 0; x < f.width; ++x) {
                            const uint32_t* s = &f.samples[(size_t(y) * f.width + x) * channels];
                            uint32_t want, wantAlpha = 255;
                            if (t.colorType == PNG_COLOR_TYPE_PALETTE) {
                                const png_color& c = f.palette[s[0]];
                                want = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
                                if (trns) wantAlpha = s[0] < f.paletteAlpha.size() ? f.paletteAlpha[s[0]] : 255;
                            } else if (grey) {
                                want = To8(s[0], depth) * 0x010101;
                            } else {
                                want = To8(s[0], depth) << 16 | To8(s[1], depth) << 8 | To8(s[2], depth);
                                if (channels == 4) wantAlpha = To8(s[3], depth);
                                // The transparent colour is matched at full depth, before To8, so
                                // 16-bit colours that differ only in their low bytes are told
                                // apart.
                                if (trns && s[0] == f.transparent[0] && s[1] == f.transparent[1] &&
                                    s[2] == f.transparent[2])
                                    wantAlpha = 0;
                            }
                            ASSERT_EQ(Rgb(image.image, x, y), want) << x << "," << y;
                            if (alpha) {
                                ASSERT_EQ(Argb(image.image, x, y) >> 24, wantAlpha) << x << "," << y;
                            }
                        }
                }
}

TEST(PngLoader, TruncatedAndDamagedFilesAreRefused) {
    const std::string good = WritePng(Fixture(PNG_COLOR_TYPE_RGB, 8, false, false));
    std::string badCrc = good;
    // The signature takes 8 bytes, the chunk's length and type 8 and its data 13, so the checksum
    // starts at 29.
    badCrc[29] ^= 1;  // inside the IHDR checksum
    std::string badData = good;
    // The file ends with the image chunk's 4-byte checksum and the 12-byte end chunk, so 20 bytes
    // from the end is still the zlib stream.
    badData[good.size() - 20] ^= 0x55;  // inside the image data
    test::ExpectRefused(LoadPngImage, {
        {"signature only", good.substr(0, 8)},
        {"cut inside the header", good.substr(0, 20)},
        {"cut inside the image data", good.substr(0, good.size() - 30)},
        {"cut before the end chunk", good.substr(0, good.size() - 12)},
        {"header checksum", badCrc},
        {"damaged image data", badData},
    });
}

TEST(PngLoader, SizesTheDataCannotHoldAreRefusedBeforeAllocating) {
    // 60000 x 60000 RGBA would take 14 GB; its one-byte image data cannot
    // hold it, and the limit would refuse it anyway.
    auto ihdr = [](uint32_t w, uint32_t h) {
        std::string d;
        for (uint32_t v : {w, h})
            for (int i = 3; i >= 0; --i) d.push_back(char(v >> (8 * i)));
        // 8 bits, RGBA, no interlacing. The explicit length keeps the zero bytes, which would end
        // a plain C string.
        d += std::string("\x08\x06\x00\x00\x00", 5);
        return d;
    };
    const std::string signature("\x89PNG\r\n\x1A\n", 8);
    // The limit outlives the test, so the old value is kept and put back at the end. 2^40 bytes
    // lets even the 14 GB picture past it.
    const size_t old = SetImageByteLimit(size_t(1) << 40);  // only the data check stands
    // 600 x 600 (1.4 MB) is just past what its few bytes can inflate to.
    for (uint32_t side : {60000u, 20000u, 600u}) {
        // The image data is a zlib header and an empty last block. At 1032 to one, four bytes
        // could stand for 4128 at most, far below the 1.4 MB of a 600 x 600 picture.
        const std::string png = signature + PngChunk("IHDR", ihdr(side, side)) +
                                PngChunk("IDAT", std::string("\x78\x9C\x03\x00", 4)) + PngChunk("IEND", "");
        LoadedImage image;
        test::LargestAllocation largest;
        LoadBytes(image, png, LoadPngImage);
        EXPECT_EQ(image.result, -1) << side;
        // Even the smallest picture, 600 * 600 * 4 = 1440000 bytes, is above this bound of
        // 1048576, so allocating its pixels would show.
        EXPECT_LT(largest.Largest(), size_t(1) << 20) << side;
    }
    SetImageByteLimit(old);
}

// Image data as deflate takes them for a picture whose samples are all 0: a
// filter byte and the packed samples of each row of each pass.
std::string BlankRows(uint32_t width, uint32_t height, int bitsPerPixel, bool interlaced) {
    uint64_t bytes = 0;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const uint64_t columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        const uint64_t rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        // A pass without columns puts nothing in the stream, not even filter bytes. Without
        // interlacing, 16384 one-bit columns take 1 + 2048 bytes a row, 2038755 for 995 rows.
        if (columns > 0) bytes += rows * (1 + (columns * uint64_t(bitsPerPixel) + 7) / 8);
    }
    return std::string(size_t(bytes), '\0');
}

// Deflate codes at most 1032 bytes in one, and a PNG leaves no pixel
// uncoded. A flat 1-bit picture with transparency, deflated at its best,
// takes a 32nd of a byte a pixel in the file and four in memory: whole it
// loads; cut short it is refused before its pixels are allocated, as larger
// than its data could code once more than 2048 x 2048 of them would lack
// data.
TEST(PngLoader, PicturesLargerThanTheirDataCouldCodeAreRefusedBeforeAllocating) {
    const std::string palette = PngChunk("PLTE", std::string("\x20\x40\x60", 3)) + PngChunk("tRNS", "\x80");
    const struct {
        const char* name;
        int bitDepth, colorType;
        bool interlaced;
        std::string chunks;
        uint32_t rgb;  // every pixel's, loaded
        int alpha;     // -1: the loaded grey keeps none
    } cases[] = {
        {"1-bit palette with transparency", 1, PNG_COLOR_TYPE_PALETTE, false, palette, 0x204060, 0x80},
        {"the same interlaced", 1, PNG_COLOR_TYPE_PALETTE, true, palette, 0x204060, 0x80},
        {"1-bit grey with transparent white", 1, PNG_COLOR_TYPE_GRAY, false, PngChunk("tRNS", std::string("\0\1", 2)),
         0x000000, -1},
    };
    const uint32_t width = 16384, height = 995;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = test::BuildPngFromRows(width, height, c.bitDepth, c.colorType, c.interlaced,
                                                         c.chunks, BlankRows(width, height, c.bitDepth, c.interlaced));
        ASSERT_LT(whole.size(), 2100u);
        // The two cuts expect different messages. 1023 bytes can code at most 1055736 of the
        // 2038755, which leaves nearly eight million one-bit pixels without data, more than 2048 x
        // 2048. With an eighth cut off, under two million lack data, so the refusal comes from the
        // decoding instead.
        const test::BadFile refused[] = {
            {"cut to 1023 bytes", whole.substr(0, 1023),
             "a 16384 x 995 PNG picture, larger than its data could code"},
            {"an eighth cut off", whole.substr(0, whole.size() * 7 / 8),
             "not a picture the player reads (PNG data it cannot decode)"},
        };
        for (const test::BadFile& file : refused) {
            test::LargestAllocation largest;
            test::ExpectRefused(LoadPngImage, {file});
            // The pixels would take 65 MB at four bytes each and over 32 MB at two, both above
            // these 16 MB.
            EXPECT_LT(largest.Largest(), size_t(16) << 20) << file.name;
        }
        LoadedImage image;
        LoadBytes(image, whole, LoadPngImage);
        ASSERT_EQ(image.result, 0);
        ASSERT_EQ(image->Width, int(width));
        ASSERT_EQ(image->Height, int(height));
        for (int y : {0, 994})
            for (int x : {0, 8191, 16383}) {
                EXPECT_EQ(Rgb(image.image, x, y), c.rgb) << x << "," << y;
                if (c.alpha >= 0) {
                    EXPECT_EQ(Argb(image.image, x, y) >> 24, uint32_t(c.alpha)) << x << "," << y;
                }
            }
    }
}

// Text, palette suggestions, Exif data, times: the loader uses none of them.
TEST(PngLoader, ChunksTheLoaderDoesNotUseAreNeverHeld) {
    const std::vector<uint32_t> pixels = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000,
                                          0x808080, 0x123456, 0xABCDEF, 0x010203, 0xFEDCBA, 0x7F7F7F};
    // A megabyte of each, text that compresses little.
    std::string text = test::RandomBytes(1 << 20, 5);
    // Letters only, since a zero byte is the separator inside text chunks. The cast keeps the
    // remainder from going negative where char is signed.
    for (char& c : text) c = char('a' + uint8_t(c) % 26);
    uLongf packedSize = compressBound(uLong(text.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(text.data()), uLong(text.size())), Z_OK);
    packed.resize(packedSize);
    // An sPLT entry with 8-bit samples takes six bytes, so the text is cut to a multiple of six.
    const std::string spltEntries = text.substr(0, text.size() / 6 * 6);
    // The chunk headers contain zero bytes, so each string is built with its length. In iTXt the
    // keyword's end is followed by a zero compression flag and method and two empty strings.
    const std::string before = PngChunk("tEXt", std::string("Comment\0", 8) + text) +
                               PngChunk("zTXt", std::string("Comment\0\0", 9) + packed) +
                               PngChunk("sPLT", std::string("Suggested\0\x08", 11) + spltEntries) +
                               PngChunk("tIME", std::string("\x07\xE6\x05\x11\x0C\x22\x38", 7));
    const std::string after = PngChunk("iTXt", std::string("Comment\0\0\0\0\0", 12) + text) +
                              PngChunk("eXIf", "MM" + text);
    const std::string png = test::BuildPngRgbWithChunks(4, 3, pixels, before, after);
    LoadedImage image;
    {
        test::LargestAllocation largest;
        LoadBytes(image, png, LoadPngImage);
        // A quarter of a megabyte is less than any one of the big chunks, even the compressed text
        // at some 0.6 MB, so holding one of them whole would be noticed.
        EXPECT_LT(largest.Largest(), text.size() / 4);
    }
    ASSERT_EQ(image.result, 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Rgb(image.image, i % 4, i / 4), pixels[size_t(i)]) << i;

    // Chunks that claim two gigabytes and end with the file: refused, with
    // nothing allocated for them.
    const std::string header = test::BuildPngRgb(4, 3, pixels).substr(0, 8 + 25);
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf"}) {
        // The length 0x7A000025 is 2046820389, still below PNG's maximum of 2^31 - 1, so the
        // number itself is a permitted one. The literal is split after \0 because digits right
        // behind it would be read as part of the octal escape.
        const test::BadFile file{type, header + std::string("\x7A\x00\x00\x25", 4) + type +
                                           std::string("date:create\0" "2014", 16)};
        test::LargestAllocation largest;
        test::ExpectRefused(LoadPngImage, {file});
        EXPECT_LT(largest.Largest(), size_t(1) << 20) << type;
    }
}

TEST(PngWriter, WritesEightBitRgbAndRoundTrips) {
    test::TempDir dir;
    BaseImage argb{};
    ASSERT_EQ(CreateARGB32BaseImage(7, 5, &argb), 0);
    // All values stay within a byte: blue falls from 200 to 200 - 24 = 176, and alpha rises to
    // 120, so the image has alpha for the plain writer to drop.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) SetBaseImagePixel(&argb, x, y, x * 30, y * 50, 200 - x * y, x * 20);
    const std::string plain = dir.path() + "/shot.png", withAlpha = dir.path() + "/alpha.png";
    // These are zlib's levels: -1 its default, 0 no compression, 9 the strongest. The pixels must
    // come back the same for each.
    for (int level : {-1, 0, 9}) {
        ASSERT_EQ(SavePngImage(plain.c_str(), &argb, level), 0);
        // The file is 8-bit RGB without alpha, whatever the image had.
        png_image info{};
        info.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&info, plain.c_str()));
        EXPECT_EQ(info.format, uint32_t(PNG_FORMAT_RGB));
        png_image_free(&info);
        LoadedImage back;
        back.result = LoadImageFromFileOrMemory(plain.c_str(), nullptr, 0, 0, &back.image);
        ASSERT_EQ(back.result, 0);
        EXPECT_EQ(back->Format.ColorBitDepth, 24);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(Rgb(back.image, x, y), Rgb(argb, x, y));
    }
    // The inspection writer keeps the alpha, from the image or an alpha image.
    ASSERT_EQ(SavePngImageWithAlpha(withAlpha.c_str(), &argb, nullptr, -1), 0);
    {
        LoadedImage back;
        back.result = LoadImageFromFileOrMemory(withAlpha.c_str(), nullptr, 0, 0, &back.image);
        ASSERT_EQ(back.result, 0);
        EXPECT_EQ(Argb(back.image, 6, 4), Argb(argb, 6, 4));
    }
    BaseImage rgb{}, mask{};
    ASSERT_EQ(CreateRGB24BaseImage(2, 1, &rgb), 0);
    ASSERT_EQ(CreateRGB24BaseImage(2, 1, &mask), 0);
    SetBaseImagePixel(&rgb, 0, 0, 1, 2, 3, 0);
    // The alpha is taken from the mask's red: 77 is 0x4D. Green and blue are 0, so a mix of the
    // three channels would give less.
    SetBaseImagePixel(&mask, 0, 0, 77, 0, 0, 0);
    SetBaseImagePixel(&mask, 1, 0, 200, 0, 0, 0);
    ASSERT_EQ(SavePngImageWithAlpha(withAlpha.c_str(), &rgb, &mask, 5), 0);
    {
        LoadedImage back;
        back.result = LoadImageFromFileOrMemory(withAlpha.c_str(), nullptr, 0, 0, &back.image);
        ASSERT_EQ(back.result, 0);
        EXPECT_EQ(Argb(back.image, 0, 0), 0x4D010203u);
        EXPECT_EQ(Argb(back.image, 1, 0) >> 24, 200u);
    }
    // The directory does not exist, and the writer is expected to fail and not to create it.
    EXPECT_EQ(SavePngImage((dir.path() + "/missing/x.png").c_str(), &rgb, -1), -1);
    BaseImage empty{};
    EXPECT_EQ(SavePngImage(plain.c_str(), &empty, -1), -1);
    ReleaseBaseImageBody(&argb);
    ReleaseBaseImageBody(&rgb);
    ReleaseBaseImageBody(&mask);
}

}  // namespace
}  // namespace vorn
