/*
 * Checks how base images are created, read, written, mirrored and loaded. Fixtures are built as
 * byte strings and reach the loaders through a memory stream, a caller's buffer or a file in a
 * TempDir; Argb and Rgb then read the pixels back for comparison. Plain BaseImage records have to
 * be released by the test, while LoadedImage releases its own at the end of the scope. Allocation
 * counts and stream slots reveal anything left behind, and sentinel values in a record show
 * whether a failed call wrote to it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/media.h"
#include "media/file/file.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/image_writers.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Argb;
using test::LoadedImage;
using test::Rgb;

TEST(BaseImage, CreatorsSetFormatAndPitch) {
    // Pitch is in bytes and 24-bit rows are rounded up to a multiple of four: width 5 needs 15
    // bytes and gets 16, width 4 needs exactly 12. 32-bit rows are width * 4 and need no padding.
    struct Case {
        int (*create)(int, int, BaseImage*);
        int width, bits, pitch, alphaWidth;
    } cases[] = {
        {CreateRGB24BaseImage, 5, 24, 16, 0},
        {CreateRGB24BaseImage, 4, 24, 12, 0},
        {CreateARGB32BaseImage, 5, 32, 20, 8},
        {CreateXRGB32BaseImageBody, 3, 32, 12, 0},
        {CreateXRGB32BaseImage, 3, 32, 12, 0},  // the entry
    };
    for (const Case& c : cases) {
        // A record still holding an image: its pixels are given back, not leaked.
        BaseImage image{};
        ASSERT_EQ(CreateARGB32BaseImage(7, 7, &image), 0);
        // Taken while the 7x7 image is alive. The creator must free that block and allocate one of
        // its own, so the count comes out equal; a leak would make it one higher.
        const int blocks = GetAllocCount();
        ASSERT_EQ(c.create(c.width, 2, &image), 0);
        EXPECT_EQ(GetAllocCount(), blocks);
        EXPECT_EQ(image.Width, c.width);
        EXPECT_EQ(image.Height, 2);
        EXPECT_EQ(image.Pitch, c.pitch);
        EXPECT_EQ(image.Format.ColorBitDepth, c.bits);
        EXPECT_EQ(image.Format.AlphaWidth, c.alphaWidth);
        EXPECT_EQ(image.Pixels[0], 0);
        EXPECT_EQ(ReleaseBaseImage(&image), 0);
        EXPECT_EQ(image.Pixels, nullptr);
        EXPECT_EQ(image.Width, 0);
    }
    BaseImage image{};
    EXPECT_EQ(CreateRGB24BaseImage(0, 5, &image), -1);
    EXPECT_EQ(CreateARGB32BaseImage(5, -1, &image), -1);
    // Sizes whose byte counts do not fit are refused, not wrapped.
    EXPECT_EQ(CreateARGB32BaseImage(0x40000000, 4, &image), -1);
    // Here a row of 262144 bytes still fits and only the total, 2^34, exceeds 32 bits. In the case
    // before, the row alone is already 2^32 bytes.
    EXPECT_EQ(CreateXRGB32BaseImage(65536, 65536, &image), -1);
    EXPECT_EQ(image.Pixels, nullptr);
}

TEST(BaseImage, PixelsRoundTripInEveryDepth) {
    BaseImage rgb{}, argb{}, rgb565{}, pal{};
    ASSERT_EQ(CreateRGB24BaseImage(3, 2, &rgb), 0);
    ASSERT_EQ(CreateARGB32BaseImage(3, 2, &argb), 0);
    ASSERT_EQ(CreateRGB24BaseImage(3, 2, &rgb565), 0);  // its rows hold 16-bit pixels too
    // Only the format is replaced; the pitch stays at 12 bytes, enough for three 16-bit pixels.
    CreateColorFormatFromMaskBody(&rgb565.Format, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_EQ(SetBaseImagePixel(&rgb, 2, 1, 10, 20, 30, 0), 0);
    EXPECT_EQ(Rgb(rgb, 2, 1), 0x0A141Eu);
    EXPECT_EQ(GetBaseImagePixelPacked(&rgb, 2, 1), 0x0A141Eu);
    ASSERT_EQ(SetBaseImagePixel(&argb, 0, 0, 1, 2, 3, 4), 0);
    EXPECT_EQ(Argb(argb, 0, 0), 0x04010203u);
    EXPECT_EQ(GetBaseImagePixelPacked(&argb, 0, 0), 0x04010203u);
    ASSERT_EQ(SetBaseImagePixel(&rgb565, 1, 0, 255, 0, 255, 0), 0);
    // The 5-bit red and blue maximum, 31, is widened to 255 here, while the packed read below
    // keeps it as 0x1F.
    EXPECT_EQ(Rgb(rgb565, 1, 0), 0xFF00FFu);
    EXPECT_EQ(GetBaseImagePixelPacked(&rgb565, 1, 0), 0x1F001Fu);  // raw channel values

    ASSERT_EQ(FillBaseImage(&argb, 9, 8, 7, 6), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Argb(argb, x, y), 0x06090807u);

    // A palette image: pixels index the palette; filling leaves it alone.
    std::vector<uint8_t> indices = {0, 1, 2, 0, 0, 0, 0, 0};
    // Built by hand with one padding byte per row, so row 1 starts at index 4 of the pixel data.
    pal.Width = 3;
    pal.Height = 2;
    pal.Pitch = 4;
    pal.Pixels = test::CopyPixels(indices);
    SetupPalette8ColorFormat(&pal.Format);
    pal.Format.Palette[1] = 0x80112233;
    pal.Format.Palette[2] = 0x00445566;
    EXPECT_EQ(Argb(pal, 1, 0), 0x80112233u);
    EXPECT_EQ(GetBaseImagePixelPacked(&pal, 2, 0), 0x445566u);
    // Reports success although nothing changes, so the result does not tell a caller whether a
    // palette image was filled.
    EXPECT_EQ(FillBaseImage(&pal, 1, 2, 3, 4), 0);
    EXPECT_EQ(pal.Pixels[1], 1);
    // Nearest palette entry when writing.
    EXPECT_EQ(SetBaseImagePixel(&pal, 0, 1, 0x44, 0x55, 0x60, 0), 0);
    // The colour asked for, 0x445560, differs from entry 2 only by 6 in blue, so index 2 is stored
    // at the start of row 1.
    EXPECT_EQ(pal.Pixels[4], 2);

    // Positions outside the image are refused.
    int r = 77;
    EXPECT_EQ(GetBaseImagePixel(&rgb, 3, 0, &r, nullptr, nullptr, nullptr), -1);
    // A refused read leaves the outputs alone, so a caller that ignores the result keeps its old
    // values.
    EXPECT_EQ(r, 77);
    EXPECT_EQ(SetBaseImagePixel(&rgb, -1, 0, 1, 1, 1, 1), -1);
    // The packed read has no error code: 0 stands for a refused position as well as for black, so
    // callers must check the range themselves.
    EXPECT_EQ(GetBaseImagePixelPacked(&rgb, 0, 2), 0u);
    BaseImage empty{};
    EXPECT_EQ(GetBaseImagePixelPacked(&empty, 0, 0), 0u);
    EXPECT_EQ(FillBaseImage(&empty, 0, 0, 0, 0), -1);
    ReleaseBaseImageBody(&rgb);
    ReleaseBaseImageBody(&argb);
    ReleaseBaseImageBody(&rgb565);
    ReleaseBaseImageBody(&pal);
}

TEST(BaseImage, ReverseMirrorsEveryRow) {
    BaseImage rgb{};
    ASSERT_EQ(CreateRGB24BaseImage(3, 2, &rgb), 0);
    // Red holds x + 1 and green holds the row, so a pixel that moved to the wrong column or row
    // shows. A row of 1, 2, 3 must come back as 3, 2, 1.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) SetBaseImagePixel(&rgb, x, y, x + 1, y, 9, 0);
    // Three 24-bit pixels take 9 of the 12 bytes in a row, so bytes 9 to 11 are padding. Mirroring
    // by pitch instead of width would pull them into the image.
    const uint8_t padding[3] = {rgb.Pixels[9], rgb.Pixels[10], rgb.Pixels[11]};
    ASSERT_EQ(ReverseBaseImageH(&rgb), 0);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(Rgb(rgb, 0, y), 0x030009u | uint32_t(y) << 8);
        EXPECT_EQ(Rgb(rgb, 1, y), 0x020009u | uint32_t(y) << 8);
        EXPECT_EQ(Rgb(rgb, 2, y), 0x010009u | uint32_t(y) << 8);
    }
    EXPECT_EQ(0, std::memcmp(padding, rgb.Pixels.get() + 9, 3));  // row padding untouched
    ReleaseBaseImageBody(&rgb);
    BaseImage empty{};
    EXPECT_EQ(ReverseBaseImageH(&empty), -1);
}

TEST(BaseImage, AlphaFileNameComesFromTheLastComponent) {
    // The suffix goes before the last dot of the last component, or at the end if that component
    // has no dot; dots in folder names do not count. The last name is split into two literals
    // because C++ would otherwise read the letter a as a further hex digit of \x5C.
    const struct {
        const char* name;
        const char* alpha;
    } cases[] = {
        {"chara.png", "chara_a.png"},
        {"chara", "chara_a"},
        {"a.b.bmp", "a.b_a.bmp"},
        {"Data\\a.b\\pic", "Data\\a.b\\pic_a"},
        {"Data/a.b/pic.tga", "Data/a.b/pic_a.tga"},
        {"Data\\pic.", "Data\\pic_a."},
        // 0x95 0x5C is one double-byte character, not a separator.
        {"x.y\\\x95\x5C.png", "x.y\\\x95\x5C_a.png"},
        {"\x95\x5C" "a", "\x95\x5C" "a_a"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeAlphaFileName(c.name), c.alpha) << c.name;
}

TEST(BaseImage, LoaderTableStartsEveryLoaderFromTheBeginning) {
    // Fixtures for the later slots, read from a stream left at its end:
    // each is found only if its loader starts from position 0 after the
    // others read and refused.
    test::DdsLayout dds;
    dds.width = dds.height = 1;
    dds.bitCount = 32;
    dds.masks[0] = 0xFF0000;
    dds.masks[1] = 0xFF00;
    dds.masks[2] = 0xFF;
    dds.pixels = {0x00ABCDEF};
    test::TgaLayout tga;
    tga.width = tga.height = 1;
    tga.pixels = {0xABCDEF};
    const std::string fixtures[] = {test::BuildDds(dds), test::BuildTga(tga),
                                    test::BuildBgra8(1, 1, {0xFFABCDEF})};
    for (const std::string& bytes : fixtures) {
        ImageStream s{*GetMemStreamOps(), MemStreamOpen(bytes.data(), bytes.size())};
        // Without this the stream would already stand at 0, and a loader that forgot to rewind
        // could still pass.
        s.ops.seek(s.stream, 0, 2);
        LoadedImage image;
        image.result = LoadImageWithLoaders(s, &image.image);
        MemStreamClose(s.stream);
        ASSERT_EQ(image.result, 0);
        EXPECT_EQ(Rgb(image.image, 0, 0), 0xABCDEFu);
    }
    const std::string junk = "not an image at all, but long enough to be read for a while....";
    // The empty string covers a read that fails at once, the junk a read that succeeds with the
    // wrong contents; both must run through the whole table and be refused.
    for (const std::string& bytes : {std::string(), junk}) {
        LoadedImage none;
        test::LoadBytes(none, bytes);
        EXPECT_EQ(none.result, -1);
    }
    EXPECT_EQ(GetImageLoader(0), &LoadBmpImage);
    EXPECT_EQ(GetImageLoader(5), &LoadDdsImage);
    // Slot 5 is the last loader, and null just past it marks the end of the table.
    EXPECT_EQ(GetImageLoader(6), nullptr);
}

// A BMP that is one colour: the 24-bit loader's fixture for the file and
// memory paths.
std::string SolidBmp(int width, int height, uint32_t rgb) {
    test::BmpLayout layout;
    layout.width = width;
    layout.height = height;
    // The cast comes first so that the product is computed as size_t and not as int.
    layout.pixels.assign(size_t(width) * height, rgb);
    return test::BuildBmp(layout);
}

TEST(BaseImage, LoadsFromFilesAndMemoryAndClosesTheMemoryStream) {
    test::TempDir dir;
    const std::string bytes = SolidBmp(3, 2, 0x123456);
    const std::string path = dir.Write("pic.bmp", bytes);
    LoadedImage fromFile, fromMemory;
    // The fourth argument picks the source: 0 reads the named file, 1 reads the buffer.
    fromFile.result = LoadImageFromFileOrMemory(path.c_str(), nullptr, 0, 0, &fromFile.image);
    ASSERT_EQ(fromFile.result, 0);
    EXPECT_EQ(Rgb(fromFile.image, 2, 1), 0x123456u);
    fromMemory.result =
        LoadImageFromFileOrMemory(nullptr, bytes.data(), bytes.size(), 1, &fromMemory.image);
    ASSERT_EQ(fromMemory.result, 0);
    EXPECT_EQ(Rgb(fromMemory.image, 0, 0), 0x123456u);

    // The next memory stream takes the slot the load gave back, on success
    // and on failure alike.
    const std::string junk(40, 'x');
    for (const std::string& data : {bytes, junk}) {
        // Opened and closed at once just to learn which slot is free next. If the load left its
        // stream open, that slot would be taken and the handle after it would differ in the low 16
        // bits, the only part compared.
        StreamHandle before = MemStreamOpen(junk.data(), 1);
        MemStreamClose(before);
        BaseImage image{};
        const int result = LoadImageFromFileOrMemory(nullptr, data.data(), data.size(), 1, &image);
        EXPECT_EQ(result, data == bytes ? 0 : -1);
        ReleaseBaseImageBody(&image);
        StreamHandle after = MemStreamOpen(junk.data(), 1);
        EXPECT_EQ(after & 0xFFFF, before & 0xFFFF) << "a memory stream was left open";
        MemStreamClose(after);
    }

    BaseImage untouched{};
    // A sentinel: the three failing calls below must not write to the record. They cover a missing
    // file, a null name and a null buffer.
    untouched.Height = 77;
    EXPECT_EQ(LoadImageFromFileOrMemory((dir.path() + "/missing.bmp").c_str(), nullptr, 0, 0,
                                        &untouched),
              -1);
    EXPECT_EQ(LoadImageFromFileOrMemory(nullptr, nullptr, 0, 0, &untouched), -1);
    EXPECT_EQ(LoadImageFromFileOrMemory(nullptr, nullptr, 0, 1, &untouched), -1);
    EXPECT_EQ(untouched.Height, 77);
}

TEST(BaseImage, SeparateAlphaImage) {
    test::TempDir dir;
    const std::string image = SolidBmp(2, 2, 0x00FF00), alpha = SolidBmp(2, 2, 0x808080);
    dir.Write("Data/a.b/chara.bmp", image);
    dir.Write("Data/a.b/chara_a.bmp", alpha);
    dir.Write("Data/a.b/solo.bmp", image);
    // Beside the folder's own "a_a.b" name: the wrong derivation would find it.
    dir.Write("Data/a_a.b/pic", alpha);
    dir.Write("Data/a.b/pic", image);
    const std::string base = dir.path() + "/Data/a.b/";

    // The expected result is 0 when both images load, 1 when only the main image does and -1 when
    // the main image fails. A missing alpha image is therefore not an error, and callers have to
    // tell 0 from 1 before using the second record.
    struct Case {
        std::string file;
        int fromMemory;
        const std::string* alphaMemory;
        int alphaFromMemory;
        int expect;
    } cases[] = {
        {base + "chara.bmp", 0, nullptr, 0, 0},
        {base + "solo.bmp", 0, nullptr, 0, 1},
        {base + "pic", 0, nullptr, 0, 1},
        {base + "solo.bmp", 0, &alpha, 1, 0},
        {base + "chara.bmp", 0, nullptr, 1, 1},  // flag 1 without memory
        {base + "chara.bmp", 0, &alpha, 2, 1},   // any other flag value
        {"", 1, &alpha, 1, 0},                   // both from memory
        {"", 1, nullptr, 0, 1},                  // from memory: no name to derive
        {base + "missing.bmp", 0, nullptr, 0, -1},
    };
    // chara.bmp has its alpha file on disk, yet flags 1 without memory and 2 both give 1: only
    // flag 0 looks for the derived file name. solo.bmp has no such file and gets its alpha from
    // memory.
    for (const Case& c : cases) {
        LoadedImage main, side;
        // The second record may be written only when the result is 0; in the other cases the 99
        // must survive.
        side.image.Width = 99;
        const std::string* mem = c.fromMemory ? &image : nullptr;
        const int result = LoadGraphImageWithAlphaFile(
            c.file.c_str(), mem ? mem->data() : nullptr, mem ? mem->size() : 0, c.fromMemory,
            c.alphaMemory ? c.alphaMemory->data() : nullptr,
            c.alphaMemory ? c.alphaMemory->size() : 0, c.alphaFromMemory, &main.image, &side.image);
        EXPECT_EQ(result, c.expect) << c.file << " " << c.alphaFromMemory;
        if (result >= 0) {
            EXPECT_EQ(Rgb(main.image, 1, 1), 0x00FF00u);
        }
        if (result == 0) {
            EXPECT_EQ(Rgb(side.image, 0, 0), 0x808080u);
        } else {
            EXPECT_EQ(side.image.Width, 99);
        }
    }
}

TEST(BaseImage, ImageByteLimitRefusesLargeImages) {
    // The limit outlives this test, so the old value is kept and put back at the end.
    const size_t old = SetImageByteLimit(1024);
    BaseImage image{};
    EXPECT_EQ(CreateARGB32BaseImage(16, 16, &image), 0);  // exactly 1024 bytes
    ReleaseBaseImageBody(&image);
    // One more row makes 16 * 17 * 4 = 1088 bytes, so the limit itself is allowed and anything
    // above it is refused.
    EXPECT_EQ(CreateARGB32BaseImage(16, 17, &image), -1);
    LoadedImage big;
    // The loaders obey the limit too: 40 rows of 120 bytes make 4800.
    test::LoadBytes(big, SolidBmp(40, 40, 1));
    EXPECT_EQ(big.result, -1);
    // Returns the value being replaced, which confirms that 1024 was in force, and restores the
    // old limit so that later tests can create larger images.
    EXPECT_EQ(SetImageByteLimit(old), 1024u);
}

}  // namespace
}  // namespace vorn
