/*
 * Checks imgdump by calling DumpImage on small or specially built pictures and comparing its
 * result, its report and its error text. A result of 0 means the picture was read and, where an
 * output path was given, written as PNG; 1 means it was refused or could not be written. An empty
 * output path asks for the description alone. The refusal tests compare whole error lines, because
 * the tool has to give the same reason as the player's own loaders.
 */
#include "tools/imgdump/imgdump.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>

#include "media/base/load_report.h"
#include "media/image/base_image.h"
#include "tests/support/image_writers.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

// Makes a picture of two pixels side by side, each given as 0xRRGGBB; the layout's defaults make
// it a 24-bit BMP.
std::string Bmp(uint32_t a, uint32_t b) {
    test::BmpLayout s;
    s.width = 2;
    s.height = 1;
    s.pixels = {a, b};
    return test::BuildBmp(s);
}

TEST(Imgdump, DescribesAndWritesTheImageWithItsAlphaImage) {
    test::TempDir dir;
    const std::string in = dir.Write("pic.bmp", Bmp(0x102030, 0x405060));
    // The alpha image is found by its name, the picture's with "_a" before the extension. Its red
    // channel becomes the alpha: FF for the left pixel and 80 for the right.
    dir.Write("pic_a.bmp", Bmp(0xFF0000, 0x800000));
    const std::string out = dir.path() + "/out.png";
    std::ostringstream report;
    ASSERT_EQ(imgdump::DumpImage(in, out, report, report), 0);
    EXPECT_NE(report.str().find("BMP, 24-bit"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("2 x 1"), std::string::npos);
    EXPECT_NE(report.str().find("pic_a.bmp: alpha image"), std::string::npos);

    BaseImage png{};
    // The null pointer and zero length mean there is no memory copy, so the picture is loaded from
    // the file just written.
    ASSERT_EQ(LoadImageFromFileOrMemory(out.c_str(), nullptr, 0, 0, &png), 0);
    int r, g, b, a;
    // Pixel (1, 0) is the right one. Its colour must come from the picture, 405060, and its alpha
    // from the other file, 80.
    GetBaseImagePixel(&png, 1, 0, &r, &g, &b, &a);
    EXPECT_EQ(r << 16 | g << 8 | b, 0x405060);
    EXPECT_EQ(a, 0x80);  // the alpha image's red
    ReleaseBaseImageBody(&png);
}

TEST(Imgdump, ReportsFilesItCannotReadOrWrite) {
    test::TempDir dir;
    const std::string in = dir.Write("solo.bmp", Bmp(1, 2));
    const std::string junk = dir.Write("junk.bin", "not an image");
    std::ostringstream report;
    EXPECT_EQ(imgdump::DumpImage(in, "", report, report), 0);
    EXPECT_NE(report.str().find("no alpha image"), std::string::npos);
    EXPECT_EQ(imgdump::DumpImage(junk, "", report, report), 1);
    // The picture itself is readable; the missing folder is what fails, as DumpImage does not
    // create it.
    EXPECT_EQ(imgdump::DumpImage(in, dir.path() + "/no/such/folder/out.png", report, report), 1);
    EXPECT_NE(report.str().find("cannot be written"), std::string::npos) << report.str();
}

// A file the loaders refuse gets the reason the player prints for it.
TEST(Imgdump, RefusedFilesGetThePlayersReason) {
    test::TempDir dir;
    const std::string whole = dir.path() + "/whole.png";
    std::ostringstream ignored;
    // The tool's own output serves as the intact PNG from which the cut case below is made.
    ASSERT_EQ(imgdump::DumpImage(dir.Write("pic.bmp", Bmp(1, 2)), whole, ignored, ignored), 0);
    const std::string png = test::ReadFile(whole);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut.png", png.substr(0, png.size() / 2), "not a picture the player reads (PNG data it cannot decode)"},
        {"junk.bin", "not an image", "not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA data)"},
        {"empty.png", "", "an empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        // Views the case's own bytes without copying them; the array outlives the span.
        const std::span<const uint8_t> head(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        // The expected words are first checked against the player's function, then against the
        // tool's output, so a change of wording in either one shows up.
        ASSERT_EQ(RefusedDataReason(LoadedKind::kPicture, head), c.reason);
        std::ostringstream report, errors;
        EXPECT_EQ(imgdump::DumpImage(path, "", report, errors), 1);
        EXPECT_EQ(errors.str(), "imgdump: " + path + ": " + c.reason + "\n");
    }
}

// Valid files at the edge of a bound, each refused in words that name the
// bound it met. The large ones are compact (a blank PNG deflated at its best,
// a flat JPEG) or holes on disk after their headers.
TEST(Imgdump, RefusedPicturesNameTheBoundTheyMet) {
    test::TempDir dir;
    // 8193 x 8192 pixels at 4 bytes are 268,468,224 bytes, just 32,768 over 256 MB: one column too
    // many. The product is kept in 64 bits because it is also used for file sizes.
    const uint64_t w = 8193, h = 8192, pixels = w * h;
    test::BmpLayout bmp;
    bmp.width = int(w);
    bmp.height = int(h);
    bmp.bitCount = 32;
    // A DDS starts with 128 bytes of magic and header. The pixel of a tiny valid file is cut off
    // and the size is written over its own: height at byte 12 and width at byte 16, lowest byte
    // first, so 8193 becomes 01 20 00 00.
    std::string dds = test::BuildDds({.width = 1, .height = 1, .masks = {0xFF0000, 0xFF00, 0xFF, 0}, .pixels = {0}});
    dds.resize(128);
    for (int i = 0; i < 4; ++i) {
        dds[12 + size_t(i)] = char(h >> (8 * i));
        dds[16 + size_t(i)] = char(w >> (8 * i));
    }
    // As wide as 2^29 pixels, one row: rows of more bytes than an int holds.
    const uint32_t wide = uint32_t(1) << 29;
    std::string wideDds = dds;
    for (int i = 0; i < 4; ++i) {
        wideDds[12 + size_t(i)] = char(1 >> (8 * i));
        wideDds[16 + size_t(i)] = char(wide >> (8 * i));
    }
    // One pixel past the 4095 limit. The whole picture needs just 32,768 bytes, so it is the width
    // and not the memory bound that refuses it.
    test::TgaLayout tga;
    tga.width = 4096;
    tga.height = 2;
    tga.pixels.assign(4096 * 2, 0x203040);
    // The bound counts 4 bytes a pixel whatever the file stores: the 9460 x 9460 JPEG comes to
    // 357,966,400 bytes.
    const std::string over = " picture, more than the 256 MB a picture may take at 4 bytes a pixel";
    const struct {
        // The sized BMP, DDS and BGRA files are as long as their headers plus pixels require, so
        // they cannot be refused as cut short. The wide DDS and BGRA have no pixel data at all,
        // which shows that the size is judged before the data is missed.
        std::string path, reason;
    } cases[] = {
        {dir.Write("rgba.png", test::BuildBlankPng(8193, 8192, 8, 6)), "an 8193 x 8192 PNG" + over},
        {dir.Write("grey.jpg", test::BuildFlatJpeg(9460, 9460, 0x80)), "a 9460 x 9460 JPEG" + over},
        {dir.WriteSized("argb.bmp", test::BuildBmpHeaders(bmp, uint32_t(pixels * 4)), 54 + pixels * 4),
         "an 8193 x 8192 BMP" + over},
        {dir.WriteSized("argb.dds", dds, 128 + pixels * 4), "an 8193 x 8192 DDS" + over},
        {dir.WriteSized("argb.bgra", test::BuildBgra8(int(w), int(h), {}), 16 + pixels * 4),
         "an 8193 x 8192 BGRA" + over},
        {dir.Write("wide.dds", wideDds), "a 536870912 x 1 DDS" + over},
        {dir.Write("wide.bgra", test::BuildBgra8(int(wide), 1, {})), "a 536870912 x 1 BGRA" + over},
        {dir.Write("wide.tga", test::BuildTga(tga)),
         "a 4096 x 2 TGA picture, wider or taller than the 4095 pixels a TGA may be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::ostringstream report, errors;
        EXPECT_EQ(imgdump::DumpImage(c.path, "", report, errors), 1);
        EXPECT_EQ(errors.str(), "imgdump: " + c.path + ": " + c.reason + "\n");
    }
    // A flat arithmetic-coded JPEG takes a few hundred bytes at any size.
    const std::string flat = dir.Write("flat.jpg", test::BuildFlatJpeg(3000, 3000, 0x80, true));
    std::ostringstream report, errors;
    EXPECT_EQ(imgdump::DumpImage(flat, "", report, errors), 0) << errors.str();
    EXPECT_NE(report.str().find("JPEG, 8-bit palette, 3000 x 3000"), std::string::npos) << report.str();
}

// A flat 2048 x 2048 JPEG whose last scan comes 10,000 times more (each a
// pass over all its blocks in a few bytes) is refused where its repeats pass
// what its data could code, in the words the player uses.
TEST(Imgdump, AJpegOfRepeatedScansIsRefusedForThem) {
    test::TempDir dir;
    // This one row is handed out for every line of the picture, so it has to stay alive until
    // BuildJpeg returns.
    const std::string row(2048, '\x80');
    const std::string path = dir.Write(
        "scans.jpg", test::RepeatLastScan(test::BuildJpeg({.width = 2048, .height = 2048, .progressive = true},
                                                          [&](int) { return reinterpret_cast<const uint8_t*>(row.data()); }),
                                          10000));
    std::ostringstream report, errors;
    EXPECT_EQ(imgdump::DumpImage(path, "", report, errors), 1);
    // The number of the scan where reading stops is left open: the text is checked up to it and
    // again after it.
    const std::string lead = "imgdump: " + path +
                             ": a 2048 x 2048 JPEG picture, more scans repeated than its data could code (refused at scan ";
    EXPECT_TRUE(errors.str().starts_with(lead)) << errors.str();
    EXPECT_TRUE(errors.str().ends_with(")\n")) << errors.str();
}

}  // namespace
}  // namespace vorn
