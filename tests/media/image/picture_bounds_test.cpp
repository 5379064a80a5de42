// The bounds a valid picture can meet: what a picture may take, counted at
// 4 bytes a pixel whatever its file holds, and the data a JPEG's coding
// needs. Each refusal names the bound it met.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/image_writers.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/png_writer.h"

namespace vorn {
namespace {

using test::LoadBytes;
using test::LoadedImage;

class ScopedImageByteLimit {
  public:
    explicit ScopedImageByteLimit(size_t bytes) : old_(SetImageByteLimit(bytes)) {}
    ~ScopedImageByteLimit() { SetImageByteLimit(old_); }
    ScopedImageByteLimit(const ScopedImageByteLimit&) = delete;
    ScopedImageByteLimit& operator=(const ScopedImageByteLimit&) = delete;

  private:
    size_t old_;
};

// With 1 MB a picture may take, 512 x 512 is the largest square: every
// format at 513 x 512 is refused for it, though its rows take less than
// 4 bytes a pixel (1 for the grey ones, 3 for 24-bit RGB), and loads at
// 512 x 512.
TEST(PictureBounds, EveryFormatCountsFourBytesAPixelAndNamesTheBound) {
    const ScopedImageByteLimit limit(size_t(1) << 20);
    auto zeros = [](int w, int h) { return std::vector<uint32_t>(size_t(w) * size_t(h), 0); };
    auto bmp = [&](int bits, uint32_t compression) {
        return [=](int w, int h) {
            test::BmpLayout s;
            s.width = w;
            s.height = h;
            s.bitCount = bits;
            s.compression = compression;
            if (bits == 8) s.palette.assign(256, 0x808080);
            s.pixels = zeros(w, h);
            return test::BuildBmp(s);
        };
    };
    const struct {
        const char* name;
        const char* format;
        ImageLoaderFunc loader;
        std::function<std::string(int, int)> build;
    } cases[] = {
        {"PNG RGB", "PNG", LoadPngImage, [](int w, int h) { return test::BuildBlankPng(w, h, 8, 2); }},
        {"PNG 1-bit grey", "PNG", LoadPngImage, [](int w, int h) { return test::BuildBlankPng(w, h, 1, 0); }},
        {"JPEG grey", "JPEG", LoadJpegImage, [](int w, int h) { return test::BuildFlatJpeg(w, h, 0x40); }},
        {"BMP 24-bit", "BMP", LoadBmpImage, bmp(24, 0)},
        {"BMP 32-bit", "BMP", LoadBmpImage, bmp(32, 0)},
        {"BMP run-length", "BMP", LoadBmpImage, bmp(8, 1)},
        {"BGRA", "BGRA", LoadBgraImage, [&](int w, int h) { return test::BuildBgra8(w, h, zeros(w, h)); }},
        {"DDS 16-bit", "DDS", LoadDdsImage,
         [&](int w, int h) {
             test::DdsLayout s;
             s.width = w;
             s.height = h;
             s.bitCount = 16;
             s.masks[0] = 0xF800;
             s.masks[1] = 0x07E0;
             s.masks[2] = 0x001F;
             s.pixels = zeros(w, h);
             return test::BuildDds(s);
         }},
        {"TGA 24-bit", "TGA", LoadTgaImage,
         [&](int w, int h) {
             test::TgaLayout s;
             s.width = w;
             s.height = h;
             s.pixels = zeros(w, h);
             return test::BuildTga(s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reason =
            std::string("a 513 x 512 ") + c.format + " picture, more than the 1 MB a picture may take at 4 bytes a pixel";
        test::ExpectRefused(c.loader, {{c.name, c.build(513, 512), reason.c_str()}});
        LoadedImage edge;
        LoadBytes(edge, c.build(512, 512));
        EXPECT_EQ(edge.result, 0);
        EXPECT_EQ(edge->Width, 512);
    }
    // Rows a file pads beyond 4 bytes a pixel count as they are.
    test::DdsLayout padded;
    padded.width = 16;
    padded.height = 300;
    padded.bitCount = 32;
    padded.masks[0] = 0xFF0000;
    padded.masks[1] = 0xFF00;
    padded.masks[2] = 0xFF;
    padded.pitch = 4096;
    padded.pixels = zeros(16, 300);
    test::ExpectRefused(LoadDdsImage, {{"DDS rows of 4 KB", test::BuildDds(padded),
                                        "a 16 x 300 DDS picture, more than the 1 MB a picture may take"}});
    padded.height = 256;
    LoadedImage fits;
    LoadBytes(fits, test::BuildDds(padded), LoadDdsImage);
    EXPECT_EQ(fits.result, 0);
}

// An arithmetic-coded scan takes much less than a bit for a flat block; a
// flat picture of any size that libjpeg decodes loads, and one whose scan
// holds no data at all is still refused.
TEST(PictureBounds, ArithmeticCodedJpegIsWeighedAtItsOwnCoding) {
    const std::string flat = test::BuildFlatJpeg(3000, 3000, 0x40, true);
    ASSERT_LT(flat.size(), 1024u);
    LoadedImage image;
    LoadBytes(image, flat);
    ASSERT_EQ(image.result, 0) << TakeLoadRefusal();
    ASSERT_EQ(image->Width, 3000);
    ASSERT_EQ(image->Height, 3000);
    for (int at : {0, 1500, 2999}) EXPECT_EQ(test::Rgb(image.image, at, at), 0x404040u) << at;

    const size_t sos = flat.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    const size_t scan = sos + 2 + (size_t(uint8_t(flat[sos + 2])) << 8 | uint8_t(flat[sos + 3]));
    test::ExpectRefused(LoadJpegImage, {{"its scan header and nothing after", flat.substr(0, scan),
                                         "a 3000 x 3000 JPEG picture, larger than its data could code"}});
}

}  // namespace
}  // namespace vorn
