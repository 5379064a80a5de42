// Images nobody on this project wrote: the PngSuite conformance images
// against their expected pixels, and the same images converted to BMP by an
// outside editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/temp_dir.h"
#include "tests/support/testdata.h"

namespace vorn {
namespace {

namespace fsys = std::filesystem;
using test::LoadedImage;

// The numbers of a JSON array of integers.
std::vector<int> ReadNumbers(const std::string& path) {
    const std::string text = test::ReadFile(path);
    std::vector<int> numbers;
    int value = -1;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            numbers.push_back(value);
            value = -1;
        }
    }
    return numbers;
}

// Expected 8-bit RGBA of an image. For 16-bit images the PNG loader keeps
// the high byte of each sample, so the 16-bit values are taken and shifted;
// the editor that made the BMP files rounded instead, as the "_to8" files do.
std::vector<int> Expected(const fsys::path& json, const std::string& stem, bool rounded = false) {
    const fsys::path to8 = json / (stem + "_to8.json");
    if (rounded && fsys::exists(to8)) return ReadNumbers(to8.string());
    std::vector<int> values = ReadNumbers((json / (stem + ".json")).string());
    if (stem.size() >= 2 && stem.compare(stem.size() - 2, 2, "16") == 0)
        for (int& v : values) v >>= 8;
    return values;
}

std::vector<std::string> Names(const fsys::path& folder, const char* extension) {
    std::vector<std::string> names;
    for (const auto& e : fsys::directory_iterator(folder))
        if (e.path().extension() == extension) names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Compares every pixel's red, green and blue (and alpha where the image
// keeps it); reports the first difference. Fully transparent pixels have no
// colour to compare when skipTransparent is set.
void ExpectPixels(const BaseImage& image, const std::vector<int>& rgba, bool compareAlpha,
                  bool skipTransparent = false) {
    ASSERT_EQ(rgba.size(), size_t(image.Width) * image.Height * 4);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const int* e = &rgba[(size_t(y) * image.Width + x) * 4];
            if (skipTransparent && e[3] == 0) continue;
            int r, g, b, a;
            ASSERT_EQ(GetBaseImagePixel(&image, x, y, &r, &g, &b, &a), 0);
            ASSERT_EQ(r, e[0]) << x << "," << y;
            ASSERT_EQ(g, e[1]) << x << "," << y;
            ASSERT_EQ(b, e[2]) << x << "," << y;
            if (compareAlpha) {
                ASSERT_EQ(a, e[3]) << x << "," << y;
            }
        }
}

TEST(PngSuite, EveryImageMatchesItsExpectedPixels) {
    VORN_REQUIRE_TESTDATA(data);
    const fsys::path root = fsys::path(data) / "pngsuite";
    int checked = 0, refused = 0;
    for (const std::string& stem : Names(root / "png", ".png")) {
        SCOPED_TRACE(stem);
        const std::string path = (root / "png" / (stem + ".png")).string();
        LoadedImage image;
        image.result = LoadImageFromFileOrMemory(path.c_str(), nullptr, 0, 0, &image.image);
        if (stem[0] == 'x') {
            // Deliberately broken: no loader takes them.
            EXPECT_EQ(image.result, -1);
            EXPECT_EQ(image->Pixels, nullptr);
            ++refused;
            continue;
        }
        ASSERT_EQ(image.result, 0);
        ExpectPixels(image.image, Expected(root / "json", stem), image->Format.AlphaWidth > 0);
        ++checked;
    }
    EXPECT_EQ(refused, 14);
    EXPECT_GE(checked, 150);
}

TEST(PngSuite, BmpConversionsMatchTheirPngTwins) {
    VORN_REQUIRE_TESTDATA(data);
    const fsys::path root = fsys::path(data) / "pngsuite";
    int checked = 0;
    for (const std::string& stem : Names(root / "bmp", ".bmp")) {
        SCOPED_TRACE(stem);
        const std::string path = (root / "bmp" / (stem + ".bmp")).string();
        LoadedImage image;
        image.result = LoadImageFromFileOrMemory(path.c_str(), nullptr, 0, 0, &image.image);
        ASSERT_EQ(image.result, 0);
        // 32-bit bit-field files come out as 24-bit RGB: no alpha kept. The
        // editor that made them wrote fully transparent pixels sometimes as
        // black, sometimes in their colour.
        EXPECT_EQ(image->Format.ColorBitDepth, 24);
        ExpectPixels(image.image, Expected(root / "json", stem, true), false, true);
        ++checked;
    }
    EXPECT_GE(checked, 150);
}

}  // namespace
}  // namespace vorn
