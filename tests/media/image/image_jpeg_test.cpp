/*
 * Checks the JPEG loader and writer against pictures whose samples are computed, so the expected
 * colour of a pixel is known without a reference file. Fixture fills a JpegFixture, WriteJpeg has
 * it encoded, and ExpectClose compares the decoded image with Expected within a tolerance, as JPEG
 * is lossy. The tests of cut and oversized files edit the encoded bytes, finding markers by their
 * two-byte codes, and use LargestAllocation to see that a refusal comes before big memory is
 * taken.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::LoadBytes;
using test::LoadedImage;
using test::Rgb;

// A JPEG made by libjpeg itself from samples of `components` channels.
struct JpegFixture {
    int width = 24, height = 16;
    int components = 3;
    // input is how the samples are laid out, stored the colour space inside the file; libjpeg
    // converts where the two differ.
    J_COLOR_SPACE input = JCS_RGB;
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool progressive = false;
    int quality = 100;
    std::vector<uint8_t> samples;
};

std::string WriteJpeg(const JpegFixture& f) {
    // The callback hands out pointers into f.samples, which must hold width * height * components
    // bytes, interleaved, top row first. A test that changes width or height has to refill them.
    return test::BuildJpeg({.width = f.width,
                            .height = f.height,
                            .components = f.components,
                            .input = f.input,
                            .stored = f.stored,
                            .progressive = f.progressive,
                            .quality = f.quality},
                           [&](int y) { return &f.samples[size_t(y) * f.width * f.components]; });
}

// Smooth gradients, which JPEG keeps closely.
JpegFixture Fixture(int components, J_COLOR_SPACE input, J_COLOR_SPACE stored) {
    JpegFixture f;
    f.components = components;
    f.input = input;
    f.stored = stored;
    // The largest value, at x 23, y 15 and channel 3, is 20 + 92 + 45 + 60 = 217, so no sample
    // wraps and the gradient has no sharp edge.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < components; ++c)
                f.samples.push_back(uint8_t(20 + x * 4 + y * 3 + c * 20));
    return f;
}

// The expected 0xRRGGBB of a pixel of the fixture.
uint32_t Expected(const JpegFixture& f, int x, int y) {
    const uint8_t* s = &f.samples[(size_t(y) * f.width + x) * f.components];
    if (f.components == 1) return s[0] * 0x010101u;
    if (f.components == 3) return uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2];
    // Inverted inks, as Adobe's files store them.
    auto ink = [&](int c) { return uint32_t((s[c] * s[3] + 127) / 255); };
    // The fourth sample scales the other three. At pixel (0,0) the samples are 20, 40, 60 and 80,
    // and the first ink is (20 * 80 + 127) / 255 = 6; the 127 makes the division round to nearest.
    return ink(0) << 16 | ink(1) << 8 | ink(2);
}

int Distance(uint32_t a, uint32_t b) {
    // The result is the largest difference in one channel, not a sum: 0x102030 against 0x122C30
    // gives 12.
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return d;
}

void ExpectClose(const JpegFixture& f, const BaseImage& image, int tolerance) {
    // The sizes are asserted first because the loops then read each pixel of the fixture's size. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(image.Width, f.width);
    ASSERT_EQ(image.Height, f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_LE(Distance(Rgb(image, x, y), Expected(f, x, y)), tolerance) << x << "," << y;
}

TEST(JpegLoader, GreyColourAndInkFiles) {
    struct Case {
        const char* name;
        int components;
        J_COLOR_SPACE input, stored;
        bool progressive;
        int bytes;  // per pixel of the result
    } cases[] = {
        {"grey", 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, 1},
        {"YCbCr", 3, JCS_RGB, JCS_YCbCr, false, 3},
        {"YCbCr progressive", 3, JCS_RGB, JCS_YCbCr, true, 3},
        {"RGB", 3, JCS_RGB, JCS_RGB, false, 3},
        {"CMYK", 4, JCS_CMYK, JCS_CMYK, false, 3},
        {"YCCK", 4, JCS_CMYK, JCS_YCCK, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegFixture f = Fixture(c.components, c.input, c.stored);
        f.progressive = c.progressive;
        LoadedImage image;
        LoadBytes(image, WriteJpeg(f), LoadJpegImage);
        ASSERT_EQ(image.result, 0);
        // CMYK and YCCK files come out at three bytes a pixel, with the fourth channel already
        // multiplied in.
        EXPECT_EQ(image->Format.PixelBytes, c.bytes);
        EXPECT_EQ(image->Pitch, f.width * c.bytes);
        ExpectClose(f, image.image, 6);
        LoadedImage viaTable;
        LoadBytes(viaTable, WriteJpeg(f));
        EXPECT_EQ(viaTable.result, 0);
    }
}

TEST(JpegLoader, TruncatedFileEndsAsIfItsEndMarkerWereThere) {
    JpegFixture f = Fixture(3, JCS_RGB, JCS_YCbCr);
    f.height = 64;
    // Fixture made samples for 16 rows only, so the taller picture needs its own. Steps of 7 that
    // wrap at 256 make busy data that compresses poorly.
    f.samples.clear();
    for (int i = 0; i < f.width * f.height; ++i)
        for (int c = 0; c < 3; ++c) f.samples.push_back(uint8_t(i * 7 + c * 50));
    const std::string whole = WriteJpeg(f);
    LoadedImage full, cut;
    LoadBytes(full, whole, LoadJpegImage);
    LoadBytes(cut, whole.substr(0, whole.size() * 2 / 3), LoadJpegImage);
    ASSERT_EQ(full.result, 0);
    ASSERT_EQ(cut.result, 0);
    // The first rows decode alike; the missing end is filled, not read.
    for (int x = 0; x < f.width; ++x) EXPECT_EQ(Rgb(cut.image, x, 0), Rgb(full.image, x, 0));
    EXPECT_EQ(cut->Height, f.height);
}

TEST(JpegLoader, DamagedAndUnsupportedFilesAreRefused) {
    const std::string good = WriteJpeg(Fixture(3, JCS_RGB, JCS_YCbCr));
    // JCS_UNKNOWN makes libjpeg store the two channels without conversion, so the file is well
    // formed and only its channel count is at issue.
    JpegFixture two = Fixture(2, JCS_UNKNOWN, JCS_UNKNOWN);
    test::ExpectRefused(LoadJpegImage, {
        {"start marker only", good.substr(0, 2)},
        {"cut inside the header", good.substr(0, 40)},
        {"not a JPEG", "\xFF\xD9 not a jpeg"},
        {"two components", WriteJpeg(two)},
    });
}

TEST(JpegLoader, HugeSizesAreRefusedBeforeAllocating) {
    std::string bytes = WriteJpeg(Fixture(3, JCS_RGB, JCS_YCbCr));
    const size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // 60000 x 60000: 10 GB of pixels from a few hundred bytes.
    bytes[sof + 5] = char(0xEA);
    bytes[sof + 6] = char(0x60);
    bytes[sof + 7] = char(0xEA);
    bytes[sof + 8] = char(0x60);
    LoadedImage image;
    test::LargestAllocation largest;
    LoadBytes(image, bytes, LoadJpegImage);
    EXPECT_EQ(image.result, -1);
    EXPECT_LT(largest.Largest(), size_t(1) << 20);
}

// The bytes up to the end of the first scan's header: a file cut there.
std::string UpToFirstScan(const std::string& jpeg) {
    const size_t sos = jpeg.find("\xFF\xDA");
    if (sos == std::string::npos || sos + 4 > jpeg.size()) return {};
    // The length counts itself and the scan header but not the marker, hence the extra 2: one
    // component gives a length of 8, so ten bytes are kept from the marker on. The casts to
    // uint8_t stop bytes from 0x80 up from turning negative where char is signed.
    return jpeg.substr(0, sos + 2 + (size_t(uint8_t(jpeg[sos + 2])) << 8 | uint8_t(jpeg[sos + 3])));
}

// Every block takes a bit of data at least. A cut file decodes grey to its
// end while its picture is small or its data could still code it; past
// that, it is refused before its pixels or coefficients are allocated.
TEST(JpegLoader, PicturesLargerThanTheirDataCouldCodeAreRefusedBeforeAllocating) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        JpegFixture f = Fixture(1, JCS_GRAYSCALE, JCS_GRAYSCALE);
        f.progressive = progressive;
        // 8000 x 8000 in the frame header, cut after the scan header.
        std::string huge = UpToFirstScan(WriteJpeg(f));
        const size_t sof = huge.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        // 5 and 7 are the offsets of height and width, and 8000 is 0x1F40. That makes 1000 x 1000
        // blocks, which need 125000 bytes even at one bit each.
        for (int i : {5, 7}) {
            huge[sof + size_t(i)] = char(8000 >> 8);
            huge[sof + size_t(i) + 1] = char(8000 & 0xFF);
        }
        {
            test::LargestAllocation largest;
            test::ExpectRefused(LoadJpegImage, {{"8000 x 8000 cut after its scan header", huge,
                                                 "an 8000 x 8000 JPEG picture, larger than its data could code"}});
            EXPECT_LT(largest.Largest(), size_t(1) << 20);
        }
        // The small fixture cut there still decodes, grey.
        LoadedImage small;
        LoadBytes(small, UpToFirstScan(WriteJpeg(f)), LoadJpegImage);
        ASSERT_EQ(small.result, 0);
        // A block without coefficients decodes to the middle level, 128; (23,15) is the last
        // pixel.
        EXPECT_EQ(Rgb(small.image, 23, 15), 0x808080u);
        // 2400 x 2400 is past what a cut may leave grey: a third of its data
        // loads, none is refused.
        f.width = f.height = 2400;
        f.samples.resize(size_t(f.width) * f.height);
        // The level rises by one every 10 columns and every 20 rows, and wraps past 255 towards
        // the lower right. The 300 x 300 blocks need at least 11250 bytes at a bit each.
        for (size_t i = 0; i < f.samples.size(); ++i) f.samples[i] = uint8_t(i % 2400 / 10 + i / 2400 / 20);
        const std::string large = WriteJpeg(f);
        LoadedImage third;
        LoadBytes(third, large.substr(0, large.size() / 3), LoadJpegImage);
        ASSERT_EQ(third.result, 0);
        EXPECT_EQ(third->Width, 2400);
        EXPECT_LE(Distance(Rgb(third.image, 0, 0), Expected(f, 0, 0)), 6);
        test::ExpectRefused(LoadJpegImage, {{"2400 x 2400 cut after its scan header", UpToFirstScan(large),
                                             "a 2400 x 2400 JPEG picture, larger than its data could code"}});
    }
}

TEST(JpegWriter, WritesColourAtTheGivenQuality) {
    test::TempDir dir;
    BaseImage argb{};
    ASSERT_EQ(CreateARGB32BaseImage(24, 16, &argb), 0);
    JpegFixture f = Fixture(3, JCS_RGB, JCS_YCbCr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const uint32_t c = Expected(f, x, y);
            SetBaseImagePixel(&argb, x, y, int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF), 0);
        }
    const std::string high = dir.path() + "/high.jpg", low = dir.path() + "/low.jpg";
    ASSERT_EQ(SaveJpegImage(high.c_str(), &argb, 95, 0), 0);
    ASSERT_EQ(SaveJpegImage(low.c_str(), &argb, -20, 0), 0);  // clamped to 0
    EXPECT_GT(test::ReadFile(high).size(), test::ReadFile(low).size());
    LoadedImage back;
    back.result = LoadImageFromFileOrMemory(high.c_str(), nullptr, 0, 0, &back.image);
    ASSERT_EQ(back.result, 0);
    EXPECT_EQ(back->Format.ColorBitDepth, 24);
    // The tolerance is 8 here against 6 above, since quality 95 loses more than the fixtures' 100.
    ExpectClose(f, back.image, 8);
    EXPECT_EQ(SaveJpegImage((dir.path() + "/missing/x.jpg").c_str(), &argb, 80, 0), -1);
    ReleaseBaseImageBody(&argb);
}

}  // namespace
}  // namespace vorn
