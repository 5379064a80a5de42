#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/image_writers.h"

namespace vorn {
namespace {

using test::LoadBytes;
using test::LoadedImage;
using test::TgaLayout;

uint32_t Mask(int bits) { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

std::vector<uint32_t> Values(size_t n, uint32_t mask, uint32_t seed) {
    std::vector<uint32_t> v;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245 + 12345;
        // Every third pixel repeats, so run-length packets of both kinds occur.
        v.push_back(i % 3 == 2 ? v.back() : (seed ^ seed >> 13) & mask);
    }
    return v;
}

// The raw pixel value stored in the image at (x, y).
uint32_t Raw(const BaseImage& image, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, image.Pixels.get() + size_t(y) * image.Pitch + size_t(x) * image.Format.PixelBytes,
                image.Format.PixelBytes);
    return v;
}

TEST(TgaLoader, EveryTypeDepthAndOrientation) {
    for (int type : {1, 2, 9, 10})
        for (int bits : {16, 24, 32})
            for (int orientation = 0; orientation < 4; ++orientation) {
                TgaLayout s;
                s.width = 7;
                s.height = 5;
                s.type = type;
                s.pixelBits = bits;
                s.bottomUp = !(orientation & 1);
                s.rightToLeft = orientation & 2;
                s.id = "id";
                s.footer = orientation == 3;
                const bool mapped = type == 1 || type == 9;
                if (mapped) {
                    s.mapFirst = 3;
                    s.map = Values(200, Mask(bits), 7);
                    s.pixels = Values(35, 0xFF, 3);
                    for (uint32_t& p : s.pixels) p = 3 + p % 200;
                } else {
                    s.pixels = Values(35, Mask(bits), 5);
                }
                SCOPED_TRACE(testing::Message() << "type " << type << " bits " << bits
                                                << " orientation " << orientation);
                LoadedImage image;
                LoadBytes(image, test::BuildTga(s), LoadTgaImage);
                ASSERT_EQ(image.result, 0);
                ASSERT_EQ(image->Width, 7);
                ASSERT_EQ(image->Format.ColorBitDepth, bits);
                ASSERT_EQ(image->Pitch, 7 * bits / 8);
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 7; ++x) {
                        uint32_t want = s.pixels[size_t(y) * 7 + x];
                        if (mapped) want = s.map[want - 3];
                        ASSERT_EQ(Raw(image.image, x, y), want) << x << "," << y;
                    }
            }
}

TEST(TgaLoader, FormatsOfEachDepth) {
    for (int bits : {16, 24, 32}) {
        TgaLayout s;
        s.width = s.height = 1;
        s.pixelBits = bits;
        s.pixels = {bits == 16 ? 0x7C1Fu : bits == 24 ? 0xFF00FFu : 0x80FF00FFu};
        LoadedImage image;
        LoadBytes(image, test::BuildTga(s), LoadTgaImage);
        ASSERT_EQ(image.result, 0);
        EXPECT_EQ(test::Rgb(image.image, 0, 0), 0xFF00FFu) << bits;
        const ColorFormat& f = image->Format;
        if (bits == 16) {
            EXPECT_EQ(f.RedMask, 0x7C00u);
            EXPECT_EQ(f.AlphaWidth, 0);
            EXPECT_EQ(f.SpareMask, 0x8000u);
        }
        if (bits == 32) {
            EXPECT_EQ(test::Argb(image.image, 0, 0), 0x80FF00FFu);
        }
    }
}

TEST(TgaLoader, SizeLimits) {
    for (int width : {4095, 4096}) {
        TgaLayout s;
        s.width = width;
        s.height = 1;
        s.type = 10;
        s.pixels.assign(size_t(width), 0x123456);
        LoadedImage image;
        LoadBytes(image, test::BuildTga(s), LoadTgaImage);
        EXPECT_EQ(image.result, width == 4095 ? 0 : -1) << width;
    }
}

TEST(TgaLoader, ColourMapIsBoundedTo256Entries) {
    // Entries 250 to 269: those past 255 are skipped, the pixels that name
    // them still load (from the cleared map, as black).
    TgaLayout s;
    s.type = 1;
    s.pixelBits = 24;
    s.width = 3;
    s.height = 1;
    s.mapFirst = 250;
    for (uint32_t i = 0; i < 20; ++i) s.map.push_back(0x010101 * (i + 1));
    s.pixels = {250, 255, 0};
    LoadedImage image;
    LoadBytes(image, test::BuildTga(s), LoadTgaImage);
    ASSERT_EQ(image.result, 0);
    EXPECT_EQ(Raw(image.image, 0, 0), 0x010101u);
    EXPECT_EQ(Raw(image.image, 1, 0), 0x060606u);
    EXPECT_EQ(Raw(image.image, 2, 0), 0u);

    // A true-colour file's map is skipped whatever its entry size.
    TgaLayout t;
    t.width = 2;
    t.height = 1;
    t.map = {1, 2, 3};
    t.mapEntryBitsOverride = 15;
    t.pixels = {0xAABBCC, 0x112233};
    LoadedImage skipped;
    LoadBytes(skipped, test::BuildTga(t), LoadTgaImage);
    ASSERT_EQ(skipped.result, 0);
    EXPECT_EQ(Raw(skipped.image, 1, 0), 0x112233u);
}

TEST(TgaLoader, RunLengthDataIsClippedToTheImage) {
    // One run packet of 128 pixels for a 2 x 2 image: the rest is dropped.
    std::string bytes = test::BuildTga([] {
        TgaLayout s;
        s.width = s.height = 2;
        s.pixels = {0, 0, 0, 0};
        return s;
    }());
    bytes[2] = 10;
    bytes.resize(18);
    bytes += std::string("\xFF\x11\x22\x33", 4);
    LoadedImage image;
    LoadBytes(image, bytes, LoadTgaImage);
    ASSERT_EQ(image.result, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Raw(image.image, i % 2, i / 2), 0x332211u);
}

TEST(TgaLoader, RowsCutShortAreRefusedBeforeAllocating) {
    TgaLayout s;
    s.width = s.height = 256;
    s.pixels.assign(256 * 256, 0x445566);
    LoadedImage image;
    LoadBytes(image, test::BuildTga(s), LoadTgaImage);
    ASSERT_EQ(image.result, 0);
    s.truncateData = 256 * 255 * 3;
    test::ExpectRefusedBeforeAllocating(LoadTgaImage, {"one row short", test::BuildTga(s)}, 256 * 256 * 3);
}

TEST(TgaLoader, SidesPastTheLargestAreRefusedWithAllTheirPixels) {
    // 4095 is the largest side; a file of 4096 carries every pixel, so only
    // the side is wrong with it, and the refusal names it.
    for (auto [width, height] : {std::pair{4095, 2}, std::pair{2, 4095}, std::pair{4096, 2}, std::pair{2, 4096}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TgaLayout s;
        s.width = width;
        s.height = height;
        s.pixels.assign(size_t(width) * height, 0x445566);
        if (width == 4096 || height == 4096) {
            const std::string reason = "a " + std::to_string(width) + " x " + std::to_string(height) +
                                       " TGA picture, wider or taller than the 4095 pixels a TGA may be";
            test::ExpectRefused(LoadTgaImage, {{"past the side", test::BuildTga(s), reason.c_str()}});
            continue;
        }
        LoadedImage image;
        LoadBytes(image, test::BuildTga(s), LoadTgaImage);
        EXPECT_EQ(image.result, 0);
        EXPECT_EQ(CheckMemory(), 0);
    }
}

TEST(TgaLoader, DamagedFilesAreRefused) {
    TgaLayout base;
    base.width = 4;
    base.height = 3;
    base.pixels.assign(12, 0x445566);
    auto with = [&](auto change) {
        TgaLayout s = base;
        change(s);
        return test::BuildTga(s);
    };
    auto patched = [&](size_t at, uint8_t value) {
        std::string b = test::BuildTga(base);
        b[at] = char(value);
        return b;
    };
    test::ExpectRefused(LoadTgaImage, {
        {"short header", test::BuildTga(base).substr(0, 17)},
        {"type 0", patched(2, 0)},
        {"type 3", patched(2, 3)},
        {"type 11", patched(2, 11)},
        {"type 12", patched(2, 12)},
        {"x origin", patched(8, 1)},
        {"y origin", patched(11, 1)},
        {"zero width", patched(12, 0)},
        {"zero height", patched(14, 0)},
        {"height 4096", [&] { std::string b = patched(14, 0); b[15] = 0x10; return b; }()},
        {"pixel depth 8", patched(16, 8)},
        {"pixel depth 15", patched(16, 15)},
        {"mapped without a map", [&] { std::string b = patched(2, 1); b[16] = 8; return b; }()},
        {"mapped with 16-bit indices", [&] {
             std::string b = with([](TgaLayout& s) { s.type = 1; s.map = {1, 2}; s.pixels.assign(12, 1); });
             b[16] = 16;
             return b;
         }()},
        {"plain data cut short", with([](TgaLayout& s) { s.truncateData = 35; })},
        {"coded data cut short", with([](TgaLayout& s) { s.type = 10; s.pixels[5] = 1; s.truncateData = 8; })},
        {"colour map cut short", with([](TgaLayout& s) { s.type = 1; s.pixelBits = 24; s.map.assign(100, 1); s.pixels.assign(12, 0); s.truncateData = 0; }).substr(0, 100)},
    });
}

}  // namespace
}  // namespace vorn
