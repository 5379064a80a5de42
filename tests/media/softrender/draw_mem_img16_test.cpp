// The 16-bit and palette-565 pixel rules on worked values, and the 565 word
// operations against their per-channel effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "media/softrender/soft_render.h"
#include "media/softrender/word_ops.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// No channel is masked, so r and b must stay within 31 and g within 63 or they spill into a
// neighbour. Rgb565(15, 31, 15) is 0x7800 | 0x03E0 | 0x000F, that is 0x7BEF.
constexpr uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return r << 11 | g << 5 | b;
}

TEST(WordOps565, MatchTheirChannelEffects) {
    // The fixed seed makes mt19937 give the same values on every platform, so a failure can be
    // repeated.
    std::mt19937 rng(565);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t d = rng() & 0xFFFF, a = rng() & 0xFFFF;
        ASSERT_EQ(Add565(d, a), test::RefAdd565(d, a, true)) << std::hex << d << " " << a;
        ASSERT_EQ(LoneAdd565(d, a), test::RefAdd565(d, a, false)) << std::hex << d << " " << a;
        ASSERT_EQ(Sub565(d, a), test::RefSub565(d, a)) << std::hex << d << " " << a;
        const uint32_t wd = rng(), wa = rng();
        ASSERT_EQ(PairAdd565(wd, wa), test::RefPairAdd565(wd, wa)) << std::hex << wd << " " << wa;
        ASSERT_EQ(PairSub565(wd, wa), test::RefPairSub565(wd, wa)) << std::hex << wd << " " << wa;
        // Halving two pixels at once is halving each.
        const uint32_t h = Halve565(wd, wa);
        // Together these two checks show that no bit of one pixel leaks into the other: the lower
        // half may not depend on the upper inputs, nor the upper half on the lower.
        ASSERT_EQ(h & 0xFFFF, Halve565(wd & 0xFFFF, wa & 0xFFFF));
        ASSERT_EQ(h >> 16, Halve565(wd >> 16, wa >> 16));
    }
}

// Halving 0xFFFF with itself gives 0xF7DE, since each channel drops its lowest bit before the two
// halves are added: 15 + 15 = 30 for red and blue, 31 + 31 = 62 for green. Subtracting zero is not
// neutral either: 0xFFFF becomes 0xFFDF, green 63 to 62, and 0 becomes red 1.
TEST(WordOps565, Values) {
    struct Case {
        uint32_t (*op)(uint32_t, uint32_t);
        uint32_t d, a, expected;
    } cases[] = {
        {Add565, 0xFFFF, 0x0001, 0xFFFF},
        {Add565, 0x0001, 0x0001, 0x0002},
        {Add565, 0x0020, 0x0000, 0x0020},
        {Add565, 0x0020, 0x0020, 0x0020},  // green 1 + 1 keeps the OR of the lowest bits
        {Add565, Rgb565(0, 63, 0), Rgb565(0, 1, 0), Rgb565(0, 63, 0)},
        {Sub565, 0x0020, 0x0000, 0x0800},
        {Sub565, 0xFFFF, 0x0000, 0xFFDF},
        {Sub565, 0x0000, 0x0000, Rgb565(1, 0, 0)},
        {Halve565, 0xFFFF, 0xFFFF, 0xF7DE},
        {LoneAdd565, 0xF800, 0x0800, 0xF000},
        {LoneAdd565, 0x0020, 0x0020, 0x0000},
        // the left pixel's red overflow sets the right pixel's lowest blue bit
        {PairAdd565, 0x0000F800, 0x00001000, 0x0001F800},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(c.d, c.a), c.expected) << std::hex << c.d;
}

enum Kind { kColour, kAlpha, kPalette };

// One 16-bit rule example over a row of `sources` (palette entries for
// palette sources, drawn through indices 0, 1, ...), with destination row
// `dests`, drawn at every level; returns the row.
struct Row16 {
    // The cases below fill these members by position, so their order is part of how each case
    // reads; a member moved or inserted shifts the values after it.
    Kind kind = kColour;
    int mode = 0, param = 0;
    uint32_t bright = 0xFFFFFF;
    int trans = 0;
    // Compared with the 16-bit word of the source pixel, or with its index for a palette source.
    // An alpha source draws its key colour all the same.
    uint32_t key = 0;
    int x = 0;  // where the source lands; the draw area starts at 0
    std::vector<uint32_t> sources, dests;
};

std::vector<uint32_t> DrawRow(const Row16& r, int level) {
    const int w = int(r.sources.size());
    SourceImage source(w, 1, kMemImg565, r.kind == kPalette, r.kind == kAlpha, r.key);
    for (int u = 0; u < w; ++u) {
        if (r.kind == kPalette) {
            source.Set(u, 0, uint32_t(u));
            source.Palette16()[u] = uint16_t(r.sources[size_t(u)]);
        } else {
            source.Set(u, 0, r.sources[size_t(u)]);
        }
    }
    source.Image()->PaletteColorCount = w;
    DestImage dest(int(r.dests.size()), 1, kMemImg565);
    for (size_t x = 0; x < r.dests.size(); ++x) dest.Pixels().Set(int(x), 0, r.dests[x]);
    SoftDrawState state;
    state.BlendMode = r.mode;
    state.BlendParam = r.param;
    state.Bright = r.bright;
    // The level stays in force for later draws, so it goes back to the maximum right after this
    // one. The checks use EXPECT because ASSERT cannot be used in a function that returns a value.
    SetBlitLevel(level);
    EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), r.x, 0, r.trans, nullptr), kDrawDone);
    SetBlitLevel(GetBlitMaxLevel());
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    std::vector<uint32_t> out;
    for (size_t x = 0; x < r.dests.size(); ++x) out.push_back(dest.Get(int(x), 0));
    // Bright and the parameter may change what is drawn but not the source's own palette, so its
    // entries must read back as they were set.
    if (r.kind == kPalette) {
        for (int u = 0; u < w; ++u) EXPECT_EQ(source.Palette16()[u], r.sources[size_t(u)]);
    }
    return out;
}

// At 255 the add works on pairs counted from the first drawn pixel. With x = -1 the source pixels
// 0x1000 and 0 form a pair: red 31 + 2 overflows, red stays 31 and the carry lands in the right
// pixel as 0x0001. When 0x1000 sits in the right half of a pair, the carry is dropped. A pixel
// left without a partner is added alone, so green 1 + 1 gives 0.
TEST(DrawMemImg16, WorkedValues) {
    // Red over blue at 100 shows two roundings. The first fits 25 parts of 64: red is 31 * 25 / 64
    // = 12 and blue 31 * 39 / 64 = 18. With bright 0xFFFFFE the same draw gives blue 19.
    const uint32_t red = 0xF800, blue = 0x001F;
    struct Case {
        const char* name;
        Row16 row;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"halving at 128, white over white",
         {kColour, 1, 128, 0xFFFFFF, 0, 0, 0, {0xFFFF}, {0xFFFF}},
         {0xF7DE}},
        {"parameter 3 quantised to nothing",
         {kColour, 1, 3, 0xFFFFFF, 0, 0, 0, {0xFFFF}, {0x1234}},
         {0x1234}},
        {"parameter 252 quantised to the source",
         {kColour, 1, 252, 0xFFFFFF, 0, 0, 0, {0xFFFF}, {0x1234}},
         {0xFFFF}},
        {"Blend6 at 100", {kColour, 1, 100, 0xFFFFFF, 0, 0, 0, {red}, {blue}}, {Rgb565(12, 0, 18)}},
        {"SignedMul at 100",
         {kColour, 1, 100, 0xFFFFFE, 0, 0, 0, {red}, {blue}},
         {Rgb565(12, 0, 19)}},
        {"add at 254 keeps the lowest bit",
         {kColour, 2, 254, 0xFFFFFF, 0, 0, 0, {0x0800}, {0xF800}},
         {0xF800}},
        {"add at 255 alone", {kColour, 2, 255, 0xFFFFFF, 0, 0, 0, {0x0800}, {0xF800}}, {0xF000}},
        {"add at 255 in a pair",
         {kColour, 2, 255, 0xFFFFFF, 0, 0, 0, {0x0800, 0}, {0xF800, 0}},
         {0xF000, 0}},
        {"add at 255, bright not white",
         {kColour, 2, 255, 0xFFFFFE, 0, 0, 0, {0x0800}, {0xF800}},
         {0xF800}},
        {"green 1 plus green 1 at 255",
         {kColour, 2, 255, 0xFFFFFF, 0, 0, 0, {0x0020}, {0x0020}},
         {0x0000}},
        {"pair carries red into its right pixel",
         {kColour, 2, 255, 0xFFFFFF, 0, 0, 0, {0x1000, 0x0000}, {0xF800, 0x0000}},
         {0xF800, 0x0001}},
        {"no carry into the next pair",
         {kColour, 2, 255, 0xFFFFFF, 0, 0, 0, {0, 0x1000, 0}, {0, 0xF800, 0}},
         {0, 0xF800, 0}},
        {"pairs counted from the clipped edge",
         {kColour, 2, 255, 0xFFFFFF, 0, 0, -1, {0, 0x1000, 0}, {0xF800, 0}},
         {0xF800, 0x0001}},
        {"keyed middle pixel leaves lone adds",
         {kColour,
          2,
          255,
          0xFFFFFF,
          1,
          0x1000,
          0,
          {0x1000, 0x1000, 0x0020},
          {0xF800, 0x0000, 0x0020}},
         {0xF800, 0x0000, 0x0000}},
        {"pair subtract",
         {kColour, 3, 255, 0xFFFFFF, 0, 0, 0, {0x0000, 0x0000}, {0x0020, 0xFFFF}},
         {0x0800, 0xFFDF}},
        {"multiply at parameter 0",
         {kColour, 4, 0, 0xFFFFFF, 0, 0, 0, {Rgb565(16, 32, 16)}, {Rgb565(31, 63, 31)}},
         {Rgb565(15, 31, 15)}},
        {"alpha 0 under multiply turns black",
         {kAlpha, 4, 0, 0xFFFFFF, 1, 0, 0, {0x0000FFFF}, {0xFFFF}},
         {0x0000}},
        {"alpha 0 skipped under copy",
         {kAlpha, 0, 0, 0xFFFFFF, 1, 0, 0, {0x0000FFFF}, {0x1234}},
         {0x1234}},
        {"alpha ignored without transparency",
         {kAlpha, 0, 0, 0xFFFFFF, 0, 0, 0, {0x0000FFFF}, {0x1234}},
         {0xFFFF}},
        {"alpha source keeps its key colour",
         {kAlpha, 0, 0, 0xFFFFFF, 1, 0xFFFF, 0, {0x00FFFFFF}, {0}},
         {0xFFFF}},
        {"palette bright 0x808080",
         {kPalette, 0, 0, 0x808080, 0, 0, 0, {0xFFFF}, {0}},
         {Rgb565(15, 31, 15)}},
        {"palette key by index, not colour",
         {kPalette, 0, 0, 0xFFFFFF, 1, 1, 0, {0x1111, 0x1111, 0x2222}, {0, 0, 0}},
         {0x1111, 0, 0x2222}},
        {"palette halving", {kPalette, 1, 128, 0xFFFFFF, 0, 0, 0, {0xFFFF}, {0xFFFF}}, {0xF7DE}},
        {"palette lone add around a key",
         {kPalette, 2, 255, 0xFFFFFF, 1, 1, 0, {0x0800, 0x0800, 0x0800}, {0xF800, 0xF800, 0xF800}},
         {0xF000, 0xF800, 0xF000}},
        {"subtract at 0 draws nothing",
         {kPalette, 3, 0, 0xFFFFFF, 0, 0, 0, {0xFFFF}, {0x1234}},
         {0x1234}},
        {"blend mode 5 draws nothing",
         {kColour, 5, 100, 0xFFFFFF, 0, 0, 0, {0xFFFF}, {0x1234}},
         {0x1234}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
            const std::vector<uint32_t> got = DrawRow(c.row, level);
            // expected is indexed up to the length of dests, so every case must list one value for
            // each destination pixel.
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], c.expected[i])
                    << "level " << level << " pixel " << i << std::hex << " got " << got[i];
        }
    }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Images whose rows follow each other without gaps are copied in one run;
// the picture is the same as row by row.
TEST(DrawMemImg16, GaplessImagesCopyWhole) {
    for (int format : {kMemImg565, kMemImgXrgb32}) {
        MemImg source{}, dest{};
        ASSERT_EQ(CreateMemImg(&source, 8, 5, -1, 0, format, 0, 0, 0), 0);
        ASSERT_EQ(CreateMemImg(&dest, 8, 5, -1, 0, format, 0, 0, 0), 0);
        // The test means something only if a row fills the pitch exactly, so this is asserted and
        // not assumed.
        ASSERT_EQ(source.Pitch, 8 * source.Format->PixelBytes);
        // 7 is odd, so the values repeat only after 256 bytes, and the images here hold 80 or 160:
        // a row copied to the wrong place cannot match.
        for (int i = 0; i < source.Pitch * 5; ++i) source.Pixels[i] = uint8_t(i * 7 + 1);
        SoftDrawState state;
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
            // Cleared for each level, since the result of the level before would otherwise pass
            // the comparison by itself.
            std::memset(dest.Pixels, 0, size_t(dest.Pitch) * 5);
            SetBlitLevel(level);
            EXPECT_EQ(DrawMemImg(state, &dest, &source, 0, 0, 0, nullptr), kDrawDone);
            EXPECT_EQ(std::memcmp(dest.Pixels, source.Pixels, size_t(dest.Pitch) * 5), 0);
        }
        SetBlitLevel(GetBlitMaxLevel());
        ReleaseMemImg(&source);
        ReleaseMemImg(&dest);
    }
}

}  // namespace
}  // namespace vorn
