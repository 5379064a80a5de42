// Pixel values where the scaled blit's rules differ from the unscaled
// blit's, and the draws it refuses or leaves empty.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// The 565 kinds must stay last, since Is16 compares against the first of them.
enum Kind { kColour, kAlpha, kPalette, kColour565, kAlpha565, kPalette565 };

// Source word S (palette entry 7 = S for palette sources; for a 565 source
// with alpha, the colour in bits 0-15 and alpha in bits 16-23) over
// destination word D.
struct ScaledExample {
    const char* name;
    Kind kind;
    // As the rows use them, mode 0 copies, 1 blends, 2 adds, 3 subtracts and 4 multiplies.
    int mode, param;
    // 0xFFFFFF leaves colours alone. At 0xFFFFFE a palette entry 0x12345678 over 0xAABBCCDD gives
    // 0xAA345677: blue drops by one and the fourth byte stays the destination's.
    uint32_t bright;
    int mmx, trans;
    uint32_t s, d;
    // Empty means that no graph is passed at all, which differs from a graph of zeros.
    std::optional<uint8_t> graph;
    uint32_t expected;
};

// Alpha without trans weighs by a/256, so alpha 255 turns 255 into 255 * 255 / 256 = 254 (0xFE),
// while with trans it copies. In 565 the weight acts on the 5- or 6-bit field: green 63 at 3 gives
// 189 / 256 = 0, at 5 gives 315 / 256 = 1. The packed subtract at 255 lets a carry run into the
// next channel: 0x80 - 0x10 is 0x70 in blue but 0x71 in green and red, where the saturating one
// gives 0x70 in all three.
const ScaledExample kExamples[] = {
    // name, kind, mode, param, bright, mmx, trans, S, D, graph, expected
    {"alpha copy blends without trans", kAlpha, 0, 0, 0xFFFFFF, 1, 0, 0x80FF8000, 0x11000000, {},
     0x117F4000},
    {"alpha 255 is not the source", kAlpha, 0, 0, 0xFFFFFF, 1, 0, 0xFFFFFFFF, 0x00000000, {},
     0x00FEFEFE},
    {"alpha 0 keeps the destination", kAlpha, 0, 0, 0xFFFFFF, 1, 0, 0x00123456, 0x11223344, {},
     0x11223344},
    {"alpha 255 with trans copies", kAlpha, 0, 0, 0xFFFFFF, 1, 1, 0xFFFFFFFF, 0x00000000, {},
     0xFFFFFFFF},
    {"alpha 128 with trans", kAlpha, 0, 0, 0xFFFFFF, 1, 1, 0x80FF8000, 0x11000000, {}, 0x117F4000},
    {"mode 1 at 255 is the copy", kAlpha, 1, 255, 0xFFFFFF, 1, 0, 0x80FF8000, 0x11000000, {},
     0x117F4000},
    {"no halving at 128", kColour, 1, 128, 0xFFFFFF, 1, 0, 0x00030303, 0xFF010101, {}, 0xFF020202},
    {"no halving at 128, palette", kPalette, 1, 128, 0xFFFFFF, 1, 0, 0x00030303, 0xFF010101, {},
     0xFF020202},
    {"blend 254 is p/256", kColour, 1, 254, 0xFFFFFF, 1, 0, 0x000000FF, 0x00000000, {}, 0x000000FD},
    {"add 255 general, MMX set", kColour, 2, 255, 0xFFFFFF, 1, 0, 0x00010101, 0x00FFFFFF, {},
     0x00FFFFFF},
    {"add 255 general, MMX clear", kColour, 2, 255, 0xFFFFFF, 0, 0, 0x00010101, 0x00FFFFFF, {},
     0x00FFFFFF},
    {"add 255 low bits", kColour, 2, 255, 0xFFFFFF, 0, 0, 0x00000101, 0x00000101, {}, 0x00000102},
    {"add 255 of zero clears the fourth byte", kColour, 2, 255, 0xFFFFFF, 1, 0, 0x00000000,
     0xFF112233, {}, 0x00112233},
    {"add 255 red carry", kPalette, 2, 255, 0xFFFFFF, 1, 0, 0x00800000, 0x00800000, {}, 0x01FF0000},
    {"sub 255 packed", kColour, 3, 255, 0xFFFFFF, 0, 0, 0x90101010, 0x80808080, {}, 0x00717170},
    {"sub 255 saturating", kColour, 3, 255, 0xFFFFFF, 1, 0, 0x90101010, 0x80808080, {}, 0x00707070},
    {"sub 255 packed low bits", kPalette, 3, 255, 0xFFFFFF, 0, 1, 0x00000101, 0x80808181, {},
     0x00818180},
    {"sub 255 saturating fourth", kPalette, 3, 255, 0xFFFFFF, 1, 1, 0x00000101, 0x80808181, {},
     0x80808080},
    {"sub 254 general", kColour, 3, 254, 0xFFFFFF, 1, 0, 0x90101010, 0x80808080, {}, 0x00737371},
    {"alpha 255 sub general with MMX", kAlpha, 3, 255, 0xFFFFFF, 1, 1, 0xFF101010, 0x80808080, {},
     0x00717170},
    {"alpha 0 multiply skipped", kAlpha, 4, 100, 0xFFFFFF, 1, 1, 0x00FFFFFF, 0x11223344, {},
     0x11223344},
    {"alpha 0 multiply with graph skipped", kAlpha, 4, 100, 0xFFFFFF, 1, 1, 0x00FFFFFF, 0x11223344,
     200, 0x11223344},
    {"alpha 0 multiply without trans", kAlpha, 4, 100, 0xFFFFFF, 1, 0, 0x00FFFFFF, 0x11223344, {},
     0x11000000},
    {"palette entry copied whole", kPalette, 0, 0, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {},
     0x12345678},
    {"palette with bright", kPalette, 0, 0, 0xFFFFFE, 1, 0, 0x12345678, 0xAABBCCDD, {},
     0xAA345677},
    {"palette sub at 0", kPalette, 3, 0, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0xAABBCCDD},
    {"565 add 255 general", kColour565, 2, 255, 0xFFFFFF, 1, 0, 0x0800, 0xF800, {}, 0xF800},
    {"565 add 255 low bit", kColour565, 2, 255, 0xFFFFFF, 1, 0, 0x0020, 0x0020, {}, 0x0020},
    {"565 add 255 palette", kPalette565, 2, 255, 0xFFFFFF, 1, 0, 0x0800, 0xF800, {}, 0xF800},
    {"565 sub 255 of zero", kColour565, 3, 255, 0xFFFFFF, 1, 0, 0x0000, 0x0020, {}, 0x0800},
    {"565 sub 255 every pixel alike", kColour565, 3, 255, 0xFFFFFF, 1, 0, 0x0800, 0xF800, {},
     0xF800},
    {"565 blend 100", kColour565, 1, 100, 0xFFFFFF, 1, 0, 0xF800, 0x001F, {}, 0x6013},
    {"565 blend 100, palette", kPalette565, 1, 100, 0xFFFFFF, 1, 0, 0xF800, 0x001F, {}, 0x6013},
    {"565 no halving", kColour565, 1, 128, 0xFFFFFF, 1, 0, 0xFFFF, 0xFFFF, {}, 0xFFFF},
    {"565 blend 128 red", kColour565, 1, 128, 0xFFFFFF, 1, 0, 0xF800, 0x0000, {}, 0x7800},
    {"565 blend 252 red", kColour565, 1, 252, 0xFFFFFF, 1, 0, 0xF800, 0x0000, {}, 0xF000},
    {"565 blend 254 red", kColour565, 1, 254, 0xFFFFFF, 1, 0, 0xF800, 0x0000, {}, 0xF000},
    {"565 blend 3 green", kColour565, 1, 3, 0xFFFFFF, 1, 0, 0x07E0, 0x0000, {}, 0x0000},
    {"565 blend 5 green", kColour565, 1, 5, 0xFFFFFF, 1, 0, 0x07E0, 0x0000, {}, 0x0020},
    {"565 alpha 255 without trans", kAlpha565, 0, 0, 0xFFFFFF, 1, 0, 0xFF001F, 0x0000, {}, 0x001E},
    {"565 alpha 0 without trans", kAlpha565, 0, 0, 0xFFFFFF, 1, 0, 0x00001F, 0x1234, {}, 0x1234},
    {"565 alpha 255 with trans", kAlpha565, 0, 0, 0xFFFFFF, 1, 1, 0xFF001F, 0x0000, {}, 0x001F},
    {"565 alpha 0 multiply skipped", kAlpha565, 4, 9, 0xFFFFFF, 1, 1, 0x00FFFF, 0x1234, {}, 0x1234},
    {"565 alpha 0 multiply with graph skipped", kAlpha565, 4, 9, 0xFFFFFF, 1, 1, 0x00FFFF, 0x1234,
     77, 0x1234},
    {"565 alpha 0 multiply without trans", kAlpha565, 4, 9, 0xFFFFFF, 1, 0, 0x00FFFF, 0x1234, {},
     0x0000},
    {"565 sub at 0", kColour565, 3, 0, 0xFFFFFF, 1, 0, 0x1234, 0x4321, {}, 0x4321},
};

bool Is16(Kind k) {
    return k >= kColour565;
}

// Draws the example from a 3x2 source into 7x5 pixels (an odd ratio, so
// samples cover one or more pixels) at every level; all pixels must agree.
uint32_t DrawExample(const ScaledExample& e, int level) {
    const bool palette = e.kind == kPalette || e.kind == kPalette565;
    const bool alpha = e.kind == kAlpha || e.kind == kAlpha565;
    const int format = Is16(e.kind) ? kMemImg565 : kMemImgXrgb32;
    // No example uses 0x5A5A as its source word or index, so the key skips nothing, and trans
    // matters only through the alpha rules.
    SourceImage source(3, 2, format, palette, alpha, 0x5A5A);
    SourceImage graph(3, 2, kMemImgByte, false, false, 0);
    DestImage dest(7, 5, format);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) {
            // For a palette source the pixel is the index 7, and the example's word goes into that
            // entry below.
            source.Set(u, v, palette ? 7 : e.s);
            // Written in every case but passed only when the example has a graph. The rows that do
            // expect the destination unchanged, so they do not depend on the coverage table.
            graph.Set(u, v, e.graph.value_or(0));
        }
    // Both palettes are filled so that one setup serves the 32-bit and the 565 kinds; the 565
    // entry keeps the low 16 bits.
    source.Palette()[7] = e.s;
    source.Palette16()[7] = uint16_t(e.s);
    dest.Fill(e.d);
    SoftDrawState state;
    state.BlendMode = e.mode;
    state.BlendParam = e.param;
    state.Bright = e.bright;
    state.MmxFlag = e.mmx;
    const Rect rect{0, 0, 7, 5};
    // The level is set outside the draw state and outlasts the call, so it is put back to the
    // highest one after the draw.
    SetBlitLevel(level);
    EXPECT_EQ(DrawMemImgExtend(state, dest.Image(), source.Image(), &rect, e.trans,
                               e.graph ? graph.Image() : nullptr),
              kDrawDone);
    SetBlitLevel(GetBlitMaxLevel());
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    // All source pixels are alike, so any difference among the 35 results means that a loop treats
    // some positions, such as the end of a row, by another rule.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(dest.Get(x, y), dest.Get(0, 0)) << x << "," << y;
    return dest.Get(0, 0);
}

TEST(DrawMemImgExtend, PixelRuleValues) {
    // The streamed message runs only on failure, so the second DrawExample call costs nothing when
    // the values agree.
    for (const ScaledExample& e : kExamples)
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level)
            EXPECT_EQ(DrawExample(e, level), e.expected)
                << e.name << " level " << level << std::hex << " got " << DrawExample(e, level);
}

// The full-strength subtract steps B, the general one A: 8 columns into 4.
TEST(DrawMemImgExtend, FullStrengthSubtractStepsB) {
    // 255 takes the full-strength loop; 254 is the nearest parameter that takes the general one.
    for (int param : {255, 254}) {
        SourceImage source(8, 1, kMemImgXrgb32, false, false, 0);
        // Blue is 16 times the column, so the amount taken from the destination tells which column
        // was sampled.
        for (int u = 0; u < 8; ++u) source.Set(u, 0, uint32_t(16 * u));
        DestImage dest(4, 1);
        dest.Fill(0x000000FF);
        SoftDrawState state;
        state.BlendMode = kBlendSub;
        state.BlendParam = param;
        const Rect rect{0, 0, 4, 1};
        ASSERT_EQ(DrawMemImgExtend(state, dest.Image(), source.Image(), &rect, 0, nullptr),
                  kDrawDone);
        std::vector<int> shown;
        // Turns the loss of blue back into a column. Adding 15 rounds up, because the general
        // subtract may take slightly less than 16 per column: for column 2 a loss of 31 gives 46 /
        // 16 = 2, and a loss of 32 gives 47 / 16 = 2.
        for (int x = 0; x < 4; ++x) shown.push_back(int(255 - (dest.Get(x, 0) & 0xFF) + 15) / 16);
        // Halving 8 columns shows 0, 1, 3, 5 when stepping B and 0, 2, 4, 6 when stepping A, so
        // the two sequences part from the second pixel on.
        EXPECT_EQ(shown, param == 255 ? std::vector<int>({0, 1, 3, 5}) : std::vector<int>({0, 2, 4, 6}))
            << param;
    }
}

// A palette key is an index: a sample of the key's index is skipped with
// every pixel it covers; another index of the same colour is drawn.
TEST(DrawMemImgExtend, PaletteKeyIsTheIndex) {
    // The key is index 5.
    SourceImage source(2, 1, kMemImgXrgb32, true, false, 5);
    source.Set(0, 0, 5);
    source.Set(1, 0, 6);
    // With equal colours, a test on the colour instead of the index would treat both samples alike
    // and fail below.
    source.Palette()[5] = source.Palette()[6] = 0x00123456;
    DestImage dest(6, 1);
    dest.Fill(0x00ABCDEF);
    const Rect rect{0, 0, 6, 1};
    SoftDrawState state;
    ASSERT_EQ(DrawMemImgExtend(state, dest.Image(), source.Image(), &rect, 1, nullptr), kDrawDone);
    // Two samples over six pixels cover three each: 0 to 2 are skipped, 3 to 5 drawn.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.Get(x, 0), x < 3 ? 0x00ABCDEFu : 0x00123456u) << x;
}

// The blend graph is read at the sampled source pixel, mirrored with it.
TEST(DrawMemImgExtend, BlendGraphFollowsTheMirroredSource) {
    SourceImage source(2, 1, kMemImgXrgb32, false, false, 0);
    SourceImage graph(3, 2, kMemImgByte, false, false, 0);  // larger than the source
    // Both columns have the same colour, so a difference in the result can come only from the
    // graph.
    source.Set(0, 0, 0x000000FF);
    source.Set(1, 0, 0x000000FF);
    graph.Set(0, 0, 255);
    graph.Set(1, 0, 0);
    // Must not show up. Mirroring by the graph's own width of 3 instead of the source's 2 would
    // read this byte for the first pixel.
    graph.Set(2, 0, 77);
    DestImage dest(4, 1);
    dest.Fill(0);
    SoftDrawState state;
    BuildBlendGraphBorderTable(state.BlendGraphBorder, 128, 255);  // coverage = byte
    // Left is greater than right, which mirrors the draw; each source column covers two pixels.
    const Rect rect{4, 0, 0, 1};
    ASSERT_EQ(DrawMemImgExtend(state, dest.Image(), source.Image(), &rect, 0, graph.Image()),
              kDrawDone);
    EXPECT_EQ(dest.Get(0, 0), 0x00000000u);  // source column 1, coverage 0
    EXPECT_EQ(dest.Get(1, 0), 0x00000000u);
    // Full coverage is still a weight of 255 / 256, so 255 * 255 / 256 leaves 254, or 0xFE.
    EXPECT_EQ(dest.Get(2, 0), 0x000000FEu);  // source column 0, coverage 255
    EXPECT_EQ(dest.Get(3, 0), 0x000000FEu);
}

// The source's own size, not mirrored, is the unscaled blit (with its
// halving at 128); mirrored, the scaled one.
TEST(DrawMemImgExtend, OwnSizeIsTheUnscaledBlit) {
    SourceImage source(2, 1, kMemImgXrgb32, false, false, 0);
    source.Set(0, 0, 0x00030303);
    source.Set(1, 0, 0x00030303);
    SoftDrawState state;
    state.BlendMode = kBlendAlpha;
    state.BlendParam = 128;
    for (bool mirrored : {false, true}) {
        DestImage dest(2, 1);
        dest.Fill(0xFF010101);
        // Both rectangles cover the same two pixels; only the order of left and right decides
        // which blit runs.
        const Rect rect = mirrored ? Rect{2, 0, 0, 1} : Rect{0, 0, 2, 1};
        ASSERT_EQ(DrawMemImgExtend(state, dest.Image(), source.Image(), &rect, 0, nullptr),
                  kDrawDone);
        // The unscaled blit halves each side first, 3 / 2 + 1 / 2 = 1 + 0 = 1, and clears the
        // fourth byte. The scaled one blends to (3 + 1) / 2 = 2 and keeps the destination's 0xFF
        // there.
        EXPECT_EQ(dest.Get(1, 0), mirrored ? 0xFF020202u : 0x00010101u) << mirrored;
    }
}

}  // namespace
}  // namespace vorn
