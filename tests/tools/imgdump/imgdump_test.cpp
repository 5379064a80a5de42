#include "tools/imgdump/imgdump.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>

#include "media/base/load_report.h"
#include "media/image/base_image.h"
#include "tests/support/image_writers.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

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
    dir.Write("pic_a.bmp", Bmp(0xFF0000, 0x800000));
    const std::string out = dir.path() + "/out.png";
    std::ostringstream report;
    ASSERT_EQ(imgdump::DumpImage(in, out, report, report), 0);
    EXPECT_NE(report.str().find("BMP, 24-bit"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("2 x 1"), std::string::npos);
    EXPECT_NE(report.str().find("pic_a.bmp: alpha image"), std::string::npos);

    BaseImage png{};
    ASSERT_EQ(LoadImageFromFileOrMemory(out.c_str(), nullptr, 0, 0, &png), 0);
    int r, g, b, a;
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
    EXPECT_EQ(imgdump::DumpImage(in, dir.path() + "/no/such/folder/out.png", report, report), 1);
    EXPECT_NE(report.str().find("cannot be written"), std::string::npos) << report.str();
}

// A file the loaders refuse gets the reason the player prints for it.
TEST(Imgdump, RefusedFilesGetThePlayersReason) {
    test::TempDir dir;
    const std::string whole = dir.path() + "/whole.png";
    std::ostringstream ignored;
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
        const std::span<const uint8_t> head(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        ASSERT_EQ(RefusedDataReason(LoadedKind::kPicture, head), c.reason);
        std::ostringstream report, errors;
        EXPECT_EQ(imgdump::DumpImage(path, "", report, errors), 1);
        EXPECT_EQ(errors.str(), "imgdump: " + path + ": " + c.reason + "\n");
    }
}

}  // namespace
}  // namespace vorn
