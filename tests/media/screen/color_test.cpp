// Colour packing by the screen's format, the palette and the lookup tables.
#include <gtest/gtest.h>

#include "media/screen/screen.h"
#include "media/softrender/soft_render.h"

namespace vorn {
namespace {

// The screen state is global, so it is reset on both sides of each test to keep one test's format
// or palette out of the next.
class ScreenColor : public testing::Test {
  protected:
    void SetUp() override { ResetScreenState(); }
    void TearDown() override { ResetScreenState(); }
    // Writes the format straight into the state without starting a screen. Each depth other than
    // 16 gets the 32-bit pixel format.
    static void UseFormat(int bits, bool softRender = false, int requested = 0) {
        ScreenState& s = Screen();
        s.bits = bits;
        s.softRender = softRender;
        s.requestedBits = requested;
        s.pixelFormat = bits == 16 ? ddraw::PixelFormat::kR5G6B5 : ddraw::PixelFormat::kX8R8G8B8;
        LogColorFormatInfo();
    }
};

// The masks count as well as the depth: the 888 masks at 24 bits, or red and blue swapped at 32
// bits, are both kScreenColorOther.
TEST_F(ScreenColor, ColourTypeOfFormats) {
    struct Case {
        int bits;
        uint32_t r, g, b;
        int type;
    } cases[] = {
        {16, 0xF800, 0x7E0, 0x1F, kScreenColor565}, {16, 0x7C00, 0x3E0, 0x1F, kScreenColor555},
        {32, 0xFF0000, 0xFF00, 0xFF, kScreenColor888}, {24, 0xFF0000, 0xFF00, 0xFF, kScreenColorOther},
        {32, 0xFF, 0xFF00, 0xFF0000, kScreenColorOther},
    };
    for (const Case& c : cases) {
        ColorFormat f{};
        ASSERT_EQ(CreateColorFormatFromMaskBody(&f, c.bits, c.r, c.g, c.b, 0), 0);
        EXPECT_EQ(ScreenColorTypeOf(f), c.type) << c.bits << " " << std::hex << c.r;
    }
}

// Packing to 565 drops low bits, so a round trip can change a colour. 128 becomes 16 of 31 in red
// and blue and 32 of 63 in green, code 0x8410; scaled back and truncated, 16 * 255 / 31 = 131 and
// 32 * 255 / 63 = 129.
TEST_F(ScreenColor, CodesPackAndUnpackByTheScreenFormat) {
    struct Case {
        int bits;
        bool soft;
        int requested;
        int r, g, b;
        uint32_t code;
        int backR, backG, backB;
    } cases[] = {
        // Spare bits of a 32-bit screen are set.
        {32, false, 0, 255, 0, 0, 0xFFFF0000, 255, 0, 0},
        {32, false, 0, 18, 52, 86, 0xFF123456, 18, 52, 86},
        {16, false, 0, 255, 255, 255, 0xFFFF, 255, 255, 255},
        {16, false, 0, 255, 0, 0, 0xF800, 255, 0, 0},
        {16, false, 0, 128, 128, 128, 0x8410, 131, 129, 131},
        // Software rendering packs in the MemImg format of the requested depth.
        {32, true, 16, 255, 0, 0, 0xF800, 255, 0, 0},
        {32, true, 32, 0, 0, 255, 0x000000FF, 0, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << (c.soft ? " soft " : " ") << c.requested);
        UseFormat(c.bits, c.soft, c.requested);
        uint32_t code = GetColorCodeBody(c.r, c.g, c.b);
        // The software 32-bit row lists its code without spare bits, so they are added here from
        // the format's own mask; the other rows hold the full code.
        uint32_t spare = c.soft && c.requested == 32
                             ? GetMemImgColorFormat(kMemImgXrgb32, 0, 0)->SpareMask
                             : 0;
        EXPECT_EQ(code, c.code | spare);
        int r = -1, g = -1, b = -1;
        // Unpacks the listed code, without the added spare bits; the channels start at -1 so that
        // one left unwritten fails.
        ASSERT_EQ(GetColorRGB(c.code, &r, &g, &b), 0);
        EXPECT_EQ(r, c.backR);
        EXPECT_EQ(g, c.backG);
        EXPECT_EQ(b, c.backB);
    }
}

// A code is a palette index here: (0, 0, 139) is entry 16, 0x00008B, and the indexes end at 255.
TEST_F(ScreenColor, EightBitScreensUseThePalette) {
    ScreenState& s = Screen();
    s.bits = 8;
    std::copy(DefaultScreenPalette(), DefaultScreenPalette() + 256, s.palette);
    EXPECT_EQ(GetColorCodeBody(0, 0, 0), 0u);
    EXPECT_EQ(GetColorCodeBody(255, 255, 255), 255u);
    EXPECT_EQ(GetColorCodeBody(0, 0, 139), 16u);
    int r, g, b;
    ASSERT_EQ(GetColorRGB(160, &r, &g, &b), 0);
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 128);
    EXPECT_EQ(GetColorRGB(256, &r, &g, &b), -1) << "outside the palette";
}

TEST(ScreenPalette, DefaultRunsFromDarkToLight) {
    const uint32_t* p = DefaultScreenPalette();
    const std::pair<int, uint32_t> anchors[] = {
        {0, 0x000000}, {1, 0x0E0000}, {16, 0x00008B}, {160, 0x808080}, {255, 0xFFFFFF}};
    for (auto [i, c] : anchors) EXPECT_EQ(p[i], c) << i;
    // Each row of sixteen is brighter on average than the row before.
    int previous = -1;
    // Every row sums the same 48 channel values, so comparing sums compares averages. Starting
    // from -1 lets even an all-black first row pass.
    for (int row = 0; row < 16; ++row) {
        int sum = 0;
        for (int i = row * 16; i < row * 16 + 16; ++i)
            sum += int((p[i] >> 16) & 255) + int((p[i] >> 8) & 255) + int(p[i] & 255);
        EXPECT_GT(sum, previous) << row;
        previous = sum;
    }
}

TEST(ScreenTables, EachEntryFollowsItsRule) {
    // This test has no fixture, so it resets the shared state itself, before and after.
    ResetScreenState();
    BuildScreenLookupTables();
    EXPECT_EQ(Screen().tablesBuilt, 1);
    const SoftRenderTables& t = GetSoftRenderTables();
    // a * b / 255, truncated: 200 * 100 / 255 = 78.4 gives 78, and 1 * 254 falls just short of 1
    // and gives 0.
    const int mul[][3] = {{0, 0, 0}, {255, 255, 255}, {128, 255, 128}, {128, 128, 64},
                          {1, 254, 0}, {200, 100, 78}};
    for (const auto& c : mul) EXPECT_EQ(t.Mul[c[0]][c[1]], c[2]) << c[0] << "*" << c[1];
    // Signed: truncation toward zero, addressed from the row's middle.
    const int smul[][3] = {{100, -3, -1}, {100, 3, 1}, {255, -255, -255}, {128, -1, 0},
                           {200, -100, -78}, {0, -255, 0}};
    // The second factor runs from -255 to 255, so adding 255 makes it an index from 0 to 510. 128
    // * -1 / 255 is about -0.5 and must give 0, where rounding down would give -1.
    for (const auto& c : smul)
        EXPECT_EQ(t.SignedMul[c[0]][255 + c[1]], c[2]) << c[0] << "*" << c[1];
    // Weight, first colour, second colour, result, on a scale of 0 to 63: weight 63 keeps only the
    // first and 0 only the second. Weight 31 between 0 and 63 gives (0 * 31 + 63 * 32) / 63 = 32.
    const int blend[][4] = {{63, 10, 50, 10}, {0, 10, 50, 50}, {32, 63, 0, 32}, {31, 0, 63, 32}};
    for (const auto& c : blend) EXPECT_EQ(t.Blend6[c[0]][c[1]][c[2]], c[3]) << c[0];
    ResetScreenState();
}

}  // namespace
}  // namespace vorn
