// A JPEG's scans are weighed against its data. Every scan is a pass over
// the blocks of its components, however few bytes it holds; one that codes
// again what earlier scans coded adds nothing, and such scans may pass over
// no more blocks than the file has bytes, beyond those of a 2048 x 2048
// picture: past that the file is refused at the scan that passes them,
// before it is decoded. Every scan script an encoder writes codes something
// new in each scan, and loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "media/base/load_report.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"
#include "tests/media/image/image_test_util.h"
#include "tests/support/jpeg_writer.h"

namespace vorn {
namespace {

using test::JpegLayout;
using test::LoadBytes;
using test::LoadedImage;

// Samples that vary in every direction, so that every band has data.
std::string Busy(JpegLayout layout) {
    const size_t rowBytes = size_t(layout.width) * size_t(layout.components);
    std::vector<uint8_t> row(rowBytes);
    return test::BuildJpeg(layout, [&](int y) {
        for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t((i * 7 + size_t(y) * 5 + (i ^ size_t(y)) % 23) & 0xFF);
        return row.data();
    });
}

std::string Flat(JpegLayout layout, uint8_t value) {
    const std::vector<uint8_t> row(size_t(layout.width) * size_t(layout.components), value);
    return test::BuildJpeg(layout, [&](int) { return row.data(); });
}

JpegLayout Grey(int side) { return {.width = side, .height = side}; }

JpegLayout Colour(int width, int height) {
    return {.width = width, .height = height, .components = 3, .input = JCS_RGB, .stored = JCS_YCbCr};
}

JpegLayout Progressive(JpegLayout layout) {
    layout.progressive = true;
    return layout;
}

JpegLayout Arithmetic(JpegLayout layout) {
    layout.arithmetic = true;
    return layout;
}

size_t ScansOf(const std::string& jpeg) { return test::SplitJpegScans(jpeg).scans.size(); }

// The scan a refusal for repeated scans names; 0 for any other reason.
int RefusedAtScan(const std::string& reason, const std::string& picture) {
    const std::string lead = picture + " JPEG picture, more scans repeated than its data could code (refused at scan ";
    if (!reason.starts_with(lead) || !reason.ends_with(")")) return 0;
    return std::stoi(reason.substr(lead.size()));
}

// The file of 2048 x 2048 flat grey with its last scan 10,000 times took
// 47 seconds to load, each repeat a pass over 65536 blocks. Each file here
// is refused at the scan where its repeats pass the file's bytes and the
// free blocks; a scan's set-up counts too, so that the small repeats of an
// 8 x 8 picture (one block each) are refused though their blocks are not.
TEST(JpegScans, ScansRepeatedPastTheDataAreRefusedWhereTheyPassIt) {
    JpegLayout sequential = Colour(1024, 1024);
    sequential.sampling[0] = sequential.sampling[1] = 1;
    for (int c = 0; c < 3; ++c) sequential.scans.push_back({1, {c}, 0, DCTSIZE2 - 1, 0, 0});
    test::JpegScanParts firstAgain = test::SplitJpegScans(Flat(Progressive(Grey(1024)), 0x40));
    for (int i = 0; i < 200; ++i) firstAgain.scans.push_back(firstAgain.scans.front());
    test::JpegScanParts secondAgain = test::SplitJpegScans(Flat(sequential, 0x60));
    for (int i = 0; i < 100; ++i) secondAgain.scans.insert(secondAgain.scans.begin() + 2, secondAgain.scans[1]);
    const struct {
        const char* name;
        std::string file;
        const char* picture;
        int plainScans;   // those before the repeats
        uint64_t blocks;  // of each repeat; 0: too few for its blocks to pass the bound
    } cases[] = {
        {"flat 2048 x 2048, its last scan 10000 times more",
         test::RepeatLastScan(Flat(Progressive(Grey(2048)), 0x80), 10000), "a 2048 x 2048", 6, 65536},
        {"the same arithmetic-coded", test::RepeatLastScan(Flat(Arithmetic(Progressive(Grey(2048))), 0x80), 10000),
         "a 2048 x 2048", 6, 65536},
        {"flat 1024 x 1024, its first scan again 200 times", firstAgain.Joined(), "a 1024 x 1024", 6, 16384},
        {"flat sequential colour, the second component's scan 100 times more", secondAgain.Joined(),
         "a 1024 x 1024", 2, 16384},
        {"8 x 8, its last scan 20000 times more", test::RepeatLastScan(Flat(Progressive(Grey(8)), 0x80), 20000),
         "an 8 x 8", 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage image;
        LoadBytes(image, c.file, LoadJpegImage);
        EXPECT_EQ(image.result, -1);
        const std::string reason = TakeLoadRefusal();
        const int scan = RefusedAtScan(reason, c.picture);
        EXPECT_GT(scan, c.plainScans) << reason;
        EXPECT_LT(scan, int(ScansOf(c.file))) << reason;
        EXPECT_EQ(CheckMemory(), 0);
        if (c.blocks == 0) continue;
        const int paid = int((uint64_t(2048 * 2048 / 64) + c.file.size()) / c.blocks);
        EXPECT_GE(scan, c.plainScans + paid * 9 / 10) << reason;
        EXPECT_LE(scan, c.plainScans + paid + 1) << reason;
    }
}

// A few repeats of a scan, within what the file's bytes and the free
// blocks pay, load.
TEST(JpegScans, AFewRepeatedScansLoad) {
    const struct {
        const char* name;
        std::string file;
        int side;
    } cases[] = {
        {"256 x 256, its last scan 3 times more", test::RepeatLastScan(Busy(Progressive(Grey(256))), 3), 256},
        {"flat 2048 x 2048, its last scan once more", test::RepeatLastScan(Flat(Progressive(Grey(2048)), 0x80), 1),
         2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage image;
        LoadBytes(image, c.file, LoadJpegImage);
        EXPECT_EQ(image.result, 0) << TakeLoadRefusal();
        EXPECT_EQ(image->Width, c.side);
    }
}

// The layout with a scan script of its own.
JpegLayout Scripted(JpegLayout layout, std::vector<jpeg_scan_info> scans) {
    layout.scans = std::move(scans);
    return layout;
}

// DC of every component in one scan for each bit, then every AC
// coefficient alone.
std::vector<jpeg_scan_info> InterleavedDcScript(int components) {
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{components, {0, 1, 2, 3}, 0, 0, 0, 10};
    scans.push_back(dc);
    for (int bit = 10; bit > 0; --bit) scans.push_back({components, {0, 1, 2, 3}, 0, 0, bit, bit - 1});
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < DCTSIZE2; ++k) scans.push_back({1, {c}, k, k, 0, 0});
    return scans;
}

// Files libjpeg's encoder writes, of every kind the loader takes: its
// progression and the longest scripts it takes (each coefficient of each
// component alone, from bit 10 down), sequential files of a scan for each
// component, at many sizes and qualities, samplings, restart intervals and
// both codings. None is refused, and the flat ones decode to their value.
// The flat arithmetic-coded ones take a few kilobytes for thousands of
// passes over 32768 blocks and more: a scan taken for a repeat would be
// refused.
TEST(JpegScans, EveryScriptAnEncoderWritesLoads) {
    auto sampled = [](JpegLayout layout, int h, int v) {
        layout.sampling[0] = h;
        layout.sampling[1] = v;
        return layout;
    };
    auto restarted = [](JpegLayout layout, unsigned interval) {
        layout.restartInterval = interval;
        return layout;
    };
    auto quality = [](JpegLayout layout, int q) {
        layout.quality = q;
        return layout;
    };
    JpegLayout cmyk{.width = 97, .height = 61, .components = 4, .input = JCS_CMYK, .stored = JCS_CMYK};
    JpegLayout ycck = cmyk;
    ycck.stored = JCS_YCCK;
    JpegLayout rgb = Colour(80, 48);
    rgb.stored = JCS_RGB;
    JpegLayout sequential = sampled(Colour(333, 111), 2, 1);
    for (int c = 0; c < 3; ++c) sequential.scans.push_back({1, {c}, 0, DCTSIZE2 - 1, 0, 0});
    JpegLayout optimized = Grey(300);
    optimized.optimizeHuffman = true;
    const struct {
        const char* name;
        JpegLayout layout;
        int flat = -1;  // the value of a flat picture; -1: busy
    } cases[] = {
        {"grey 1 x 1", Progressive(Grey(1))},
        {"grey 2048 x 2048", Progressive(Grey(2048))},
        {"grey 4097 x 3", Progressive({.width = 4097, .height = 3})},
        {"grey 3 x 4097", Progressive({.width = 3, .height = 4097})},
        {"colour 4:2:0 640 x 480 at quality 10", quality(Progressive(Colour(640, 480)), 10)},
        {"colour 4:2:0 641 x 479 at quality 100", quality(Progressive(Colour(641, 479)), 100)},
        {"colour 4:4:4 1000 x 700", sampled(Progressive(Colour(1000, 700)), 1, 1)},
        {"colour 4:2:2 517 x 303", sampled(Progressive(Colour(517, 303)), 2, 1)},
        {"colour 4:4:0 303 x 517", sampled(Progressive(Colour(303, 517)), 1, 2)},
        {"colour 4:1:1 1023 x 65", sampled(Progressive(Colour(1023, 65)), 4, 1)},
        {"colour 4 x 2 sampled 129 x 131", sampled(Progressive(Colour(129, 131)), 4, 2)},
        {"RGB", Progressive(rgb)},
        {"CMYK", Progressive(cmyk)},
        {"YCCK", Progressive(ycck)},
        {"restart every MCU", restarted(Progressive(Colour(200, 120)), 1)},
        {"restart every 7 MCUs, arithmetic-coded", restarted(Arithmetic(Progressive(Colour(200, 120))), 7)},
        {"arithmetic-coded colour 4:2:0", Arithmetic(Progressive(Colour(700, 500)))},
        {"sequential, a scan for each component", sequential},
        {"sequential, optimized tables", optimized},
        {"grey, every bit of every coefficient", Scripted(Grey(120), test::EveryBitScript(1, 10))},
        {"colour 4:2:0, every bit of every coefficient", Scripted(Colour(90, 70), test::EveryBitScript(3, 10))},
        {"CMYK, every bit of every coefficient", Scripted(cmyk, test::EveryBitScript(4, 10))},
        {"colour, DC interleaved bit by bit", Scripted(Colour(96, 64), InterleavedDcScript(3))},
        {"arithmetic-coded colour, every bit, restarts",
         restarted(Arithmetic(Scripted(Colour(64, 40), test::EveryBitScript(3, 10))), 3)},
        {"flat 2048 x 2048, arithmetic-coded, DC bit by bit and each coefficient alone",
         Arithmetic(Scripted(Grey(2048), InterleavedDcScript(1))), 0x37},
        {"flat 2048 x 1024, arithmetic-coded, every bit of every coefficient",
         Arithmetic(Scripted({.width = 2048, .height = 1024}, test::EveryBitScript(1, 10))), 0xC8},
        {"flat colour 1024 x 1024 4:4:4, arithmetic-coded, DC interleaved bit by bit",
         Arithmetic(Scripted(sampled(Colour(1024, 1024), 1, 1), InterleavedDcScript(3))), 0x80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = c.flat < 0 ? Busy(c.layout) : Flat(c.layout, uint8_t(c.flat));
        LoadedImage image;
        LoadBytes(image, file, LoadJpegImage);
        ASSERT_EQ(image.result, 0) << TakeLoadRefusal() << " (" << ScansOf(file) << " scans)";
        EXPECT_EQ(image->Width, c.layout.width);
        EXPECT_EQ(image->Height, c.layout.height);
        if (c.flat < 0) continue;
        for (int at : {0, c.layout.height / 2, c.layout.height - 1})
            EXPECT_EQ(test::Rgb(image.image, at * c.layout.width / c.layout.height, at), uint32_t(c.flat) * 0x010101u);
    }
}

// The decoder takes a coefficient's first scan at bit 13 at most, where the
// encoder stops at 10: 14 scans for each coefficient, 896 for a component,
// each of them new. A file of them, its first scans moved to bit 13 and
// three more refinements put before each bit 10 one, loads; its bytes pay
// for few passes over its 4096 blocks beyond the free ones, so a scan of
// them taken for a repeat (192 of them beyond bit 10) would be refused. A
// 15th scan of a coefficient is one.
TEST(JpegScans, EveryBitTheDecoderTakesIsAScanOfItsOwn) {
    test::JpegScanParts parts =
        test::SplitJpegScans(Flat(Arithmetic(Scripted(Grey(512), test::EveryBitScript(1, 10))), 0x80));
    ASSERT_EQ(parts.scans.size(), size_t(DCTSIZE2 * 11));
    std::vector<std::string> scans;
    for (size_t k = 0; k < DCTSIZE2; ++k) {
        std::string first = parts.scans[k * 11];
        test::SetScanBits(first, 0, 13);
        scans.push_back(first);
        for (int bit = 13; bit > 10; --bit) {
            std::string refine = parts.scans[k * 11 + 1];
            test::SetScanBits(refine, bit, bit - 1);
            scans.push_back(refine);
        }
        for (size_t i = 1; i < 11; ++i) scans.push_back(parts.scans[k * 11 + i]);
    }
    parts.scans = scans;
    const std::string all = parts.Joined();
    ASSERT_LT(all.size(), size_t(40000));
    LoadedImage image;
    LoadBytes(image, all, LoadJpegImage);
    EXPECT_EQ(image.result, 0) << TakeLoadRefusal();
    EXPECT_EQ(test::Rgb(image.image, 300, 200), 0x808080u);

    const int bits = DCTSIZE2 * 14;
    for (int i = 0; i < 40; ++i) parts.scans.push_back(parts.scans[1]);
    LoadedImage again;
    LoadBytes(again, parts.Joined(), LoadJpegImage);
    EXPECT_EQ(again.result, -1);
    const int scan = RefusedAtScan(TakeLoadRefusal(), "a 512 x 512");
    EXPECT_GT(scan, bits + 1);
    EXPECT_LE(scan, bits + 40);
}

}  // namespace
}  // namespace vorn
