/*
 * Draws small images with DrawMemImg and checks the pixels against hand-worked colour rules, then
 * covers clipping, refused arguments, copies within one image and the choice of rule for a draw.
 * An example runs first through ReferencePixel and then through DrawExample at each blit level, so
 * the reference and the renderer are held to the same values. Most draws take their settings from
 * a SoftDrawState passed in, but the blit level and SoftRenderDrawState are shared between tests.
 * Tests that change the level leave it at the maximum, and the one that changes the shared
 * settings puts them back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "media/softrender/blit_case.h"
#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/reference_blit.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

enum Kind { kColour, kAlpha, kPalette };

// One pixel rule example: source word S (or palette entry 7 = S for palette
// sources) over destination word D, with coverage g when graph is set.
struct PixelExample {
    const char* name;
    Kind kind;
    // Mode 0 copies, 1 blends, 2 adds, 3 subtracts and 4 multiplies. Modes 5 and -1 draw nothing,
    // and neither do blend, add and subtract at parameter 0, while multiply still draws there.
    int mode, param;
    // Scales each source channel: blue 0x78 with 0xFE gives 120 * 254 >> 8 = 119, or 0x77. The top
    // byte is ignored. With white a copy takes the whole source word; with 0xFFFFFE it keeps the
    // destination's fourth byte.
    uint32_t bright;
    // At parameter 255 mmx picks between packed and saturating add or subtract: 0x00010101 added
    // to 0x00FFFFFF gives 0x00FEFFFF with 0 and 0x00FFFFFF with 1. trans counts as on for 2 as
    // well as for 1.
    int mmx, trans;
    uint32_t s, d;
    // Empty means that no blend graph is passed, which is not the same as coverage 0. Coverage 128
    // on red 255 over black gives 255 * 128 >> 8 = 127.
    std::optional<uint8_t> graph;
    // Compared with the whole source word, fourth byte included, or with the index for a palette
    // source; alpha sources ignore it.
    uint32_t key;
    uint32_t expected;
};

// Draws the example over a row long enough for the vector loops and their
// row ends, at every level, and returns the first pixel; all pixels of the
// row must agree.
uint32_t DrawExample(const PixelExample& e, int level) {
    // 19 is odd, so a loop that takes 2, 4, 8 or 16 pixels at a time leaves some over for the row
    // end.
    constexpr int kWidth = 19;
    SourceImage source(kWidth, 1, kMemImgXrgb32, e.kind == kPalette, e.kind == kAlpha, e.key);
    SourceImage graph(kWidth, 1, kMemImgByte, false, false, 0);
    DestImage dest(kWidth, 1);
    for (int x = 0; x < kWidth; ++x) {
        if (e.kind == kPalette) {
            source.Set(x, 0, 7);
            source.Palette()[7] = e.s;
        } else {
            source.Set(x, 0, e.s);
        }
        graph.Set(x, 0, e.graph.value_or(0));
    }
    dest.Fill(e.d);
    SoftDrawState state;
    state.BlendMode = e.mode;
    state.BlendParam = e.param;
    state.Bright = e.bright;
    state.MmxFlag = e.mmx;
    SetBlitLevel(level);
    EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), 0, 0, e.trans,
                         e.graph ? graph.Image() : nullptr),
              kDrawDone);
    SetBlitLevel(GetBlitMaxLevel());
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    for (int x = 1; x < kWidth; ++x) EXPECT_EQ(dest.Get(x, 0), dest.Get(0, 0)) << x;
    return dest.Get(0, 0);
}

// Some of the products behind the expected values: blending at 254 weighs by 254 / 256, so 255
// becomes 253 (0xFD). Coverage 128 with parameter 200 combines to 128 * 200 >> 8 = 100, and 255 *
// 100 >> 8 = 99 (0x63). Halving drops each lowest bit first, so 3 and 1 give 1 + 0 = 1, where the
// blend with bright gives (3 + 1) / 2 = 2 in green. A packed add can carry out of red: 0xFE + 0x02
// leaves red at 0xFF and puts 1 in the fourth byte.
const PixelExample kExamples[] = {
    // name, kind, mode, param, bright, mmx, trans, S, D, graph, key, expected
    {"copy whole word", kColour, 0, 0, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0, 0x12345678},
    {"copy bright blue 0xFE", kColour, 0, 0, 0xFFFFFE, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0xAA345677},
    {"bright top byte ignored", kColour, 0, 0, 0xFFFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0x12345678},
    {"mode 1 at 255 copies", kColour, 1, 255, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0x12345678},
    {"blend 254 is p/256", kColour, 1, 254, 0xFFFFFF, 1, 0, 0x000000FF, 0x00000000, {}, 0,
     0x000000FD},
    {"halving at 128", kColour, 1, 128, 0xFFFFFF, 1, 0, 0x00030303, 0xFF010101, {}, 0, 0x00010101},
    {"blend 127 keeps fourth byte", kColour, 1, 127, 0xFFFFFF, 1, 0, 0x00030303, 0xFF010101, {},
     0, 0xFF010101},
    {"no halving with bright", kColour, 1, 128, 0xFEFFFF, 1, 0, 0x00030303, 0xFF010101, {}, 0,
     0xFF010202},
    {"add 255 packed", kColour, 2, 255, 0xFFFFFF, 0, 0, 0x00010101, 0x00FFFFFF, {}, 0, 0x00FEFFFF},
    {"add 255 saturating", kColour, 2, 255, 0xFFFFFF, 1, 0, 0x00010101, 0x00FFFFFF, {}, 0,
     0x00FFFFFF},
    {"add 255 packed green", kColour, 2, 255, 0xFFFFFF, 0, 0, 0x00000101, 0x00000101, {}, 0,
     0x00000002},
    {"add 255 saturating green", kColour, 2, 255, 0xFFFFFF, 1, 0, 0x00000101, 0x00000101, {}, 0,
     0x00000202},
    {"add 255 red carry to fourth", kColour, 2, 255, 0xFFFFFF, 0, 0, 0x00020000, 0x00FE0000, {},
     0, 0x01FF0000},
    {"add 1 of zero clears fourth", kColour, 2, 1, 0xFFFFFF, 1, 0, 0x00000000, 0xFF112233, {}, 0,
     0x00112233},
    {"sub 255 packed", kColour, 3, 255, 0xFFFFFF, 0, 0, 0x90101010, 0x80808080, {}, 0, 0x00717170},
    {"sub 255 saturating", kColour, 3, 255, 0xFFFFFF, 1, 0, 0x90101010, 0x80808080, {}, 0,
     0x00707070},
    {"sub 255 packed low bits", kColour, 3, 255, 0xFFFFFF, 0, 0, 0x00000101, 0x80808181, {}, 0,
     0x00818180},
    {"sub 255 saturating fourth", kColour, 3, 255, 0xFFFFFF, 1, 0, 0x00000101, 0x80808181, {}, 0,
     0x80808080},
    {"multiply at parameter 0", kColour, 4, 0, 0xFFFFFF, 1, 0, 0x00808080, 0x44FFFFFF, {}, 0,
     0x447F7F7F},
    {"key skipped", kColour, 0, 0, 0xFFFFFF, 1, 1, 0x00FF00FF, 0x11223344, {}, 0x00FF00FF,
     0x11223344},
    {"key compares the fourth byte", kColour, 0, 0, 0xFFFFFF, 1, 1, 0x01FF00FF, 0x11223344, {},
     0x00FF00FF, 0x01FF00FF},
    {"trans 2 is on", kColour, 2, 100, 0xFFFFFF, 1, 2, 0x00FF00FF, 0x11223344, {}, 0x00FF00FF,
     0x11223344},
    {"key with trans off is drawn", kColour, 0, 0, 0xFFFFFF, 1, 0, 0x00FF00FF, 0x11223344, {},
     0x00FF00FF, 0x00FF00FF},
    {"graph copy", kColour, 0, 0, 0xFFFFFF, 1, 0, 0x00FF0000, 0x55000000, 128, 0, 0x557F0000},
    {"graph blend 16", kColour, 1, 200, 0xFFFFFF, 1, 0, 0x00FF0000, 0x55000000, 128, 0,
     0x55630000},
    {"graph add", kColour, 2, 255, 0xFFFFFF, 1, 0, 0x00FF0000, 0x55000000, 128, 0, 0x007F0000},
    {"alpha key plays no part", kAlpha, 0, 0, 0xFFFFFF, 1, 1, 0x80FF0000, 0x00000000, {},
     0x80FF0000, 0x007F0000},
    {"alpha 0 skipped", kAlpha, 0, 0, 0xFFFFFF, 1, 1, 0x00FF0000, 0x11223344, {}, 0, 0x11223344},
    {"alpha 255 copies whole", kAlpha, 0, 0, 0xFFFFFF, 1, 1, 0xFF123456, 0x11223344, {}, 0,
     0xFF123456},
    {"alpha ignored without trans", kAlpha, 0, 0, 0xFFFFFF, 1, 0, 0x00123456, 0x11223344, {}, 0,
     0x00123456},
    {"alpha 0 with bright keeps colour", kAlpha, 0, 0, 0xFFFFFE, 1, 0, 0x00123456, 0x11223344,
     {}, 0, 0x11223344},
    {"alpha 255 with bright is lerp 255", kAlpha, 0, 0, 0xFFFFFE, 1, 0, 0xFF0000FF, 0x22000000,
     {}, 0, 0x220000FD},
    {"alpha 255 with bright and trans", kAlpha, 0, 0, 0xFFFFFE, 1, 1, 0xFF0000FF, 0x22000000, {},
     0, 0x220000FE},
    {"alpha multiply turns black", kAlpha, 4, 100, 0xFFFFFF, 1, 1, 0x00FFFFFF, 0x11223344, {}, 0,
     0x11000000},
    {"alpha blend 16", kAlpha, 1, 128, 0xFFFFFF, 1, 1, 0x80FF0000, 0x00000000, {}, 0, 0x003F0000},
    {"alpha add shifted", kAlpha, 2, 255, 0xFFFFFF, 1, 1, 0x80FF0000, 0x00000000, {}, 0,
     0x007F0000},
    {"alpha 255 add uses table", kAlpha, 2, 200, 0xFFFFFF, 1, 1, 0xFF640000, 0x00000000, {}, 0,
     0x004E0000},
    {"palette entry copied whole", kPalette, 0, 0, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0x12345678},
    {"palette key index skipped", kPalette, 0, 0, 0xFFFFFF, 1, 1, 0x12345678, 0xAABBCCDD, {}, 7,
     0xAABBCCDD},
    {"palette sub zero param", kPalette, 3, 0, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0xAABBCCDD},
    {"palette halving", kPalette, 1, 128, 0xFFFFFF, 1, 0, 0x00030303, 0xFF010101, {}, 0,
     0x00010101},
    {"palette add saturating", kPalette, 2, 255, 0xFFFFFF, 1, 0, 0x00010101, 0x00FFFFFF, {}, 0,
     0x00FFFFFF},
    {"mode 5 draws nothing", kColour, 5, 100, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0xAABBCCDD},
    {"mode -1 draws nothing", kColour, -1, 100, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0xAABBCCDD},
    {"blend at 0 draws nothing", kColour, 1, 0, 0xFFFFFF, 1, 0, 0x12345678, 0xAABBCCDD, {}, 0,
     0xAABBCCDD},
    {"add at 0 draws nothing", kAlpha, 2, 0, 0xFFFFFF, 1, 0, 0xFF345678, 0xAABBCCDD, 9, 0,
     0xAABBCCDD},
};

// Checks the reference as well as the renderer against fixed numbers, because the draw area test
// below takes the reference's word for what is right; an error common to both would otherwise go
// unseen.
TEST(DrawMemImg, PixelRuleValues) {
    for (const PixelExample& e : kExamples) {
        SCOPED_TRACE(e.name);
        // The oracle agrees with the hand values...
        test::RefPixelCase c;
        c.mode = e.mode;
        c.param = e.param;
        c.bright = e.bright;
        c.mmx = e.mmx;
        c.trans = e.trans;
        c.alpha = e.kind == kAlpha;
        c.palette = e.kind == kPalette;
        c.graph = e.graph.has_value();
        c.key = e.key;
        // An empty result means the pixel is not drawn, so the destination word is then the
        // outcome. The index 7 is the one DrawExample writes, which is why a palette key of 7
        // hides the pixel.
        EXPECT_EQ(test::ReferencePixel(c, e.s, 7, e.d, e.graph.value_or(0)).value_or(e.d),
                  e.expected)
            << std::hex << "oracle";
        // ...and so does every level of the renderer.
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level)
            EXPECT_EQ(DrawExample(e, level), e.expected) << std::hex << "level " << level;
    }
}

// The source is placed three columns left of the destination and the draw area starts at row 1, so
// source columns 3 to 9 and rows 1 to 3 are what remains, landing in columns 0 to 6.
TEST(DrawMemImg, ClipsToTheDrawAreaAndAlignsTheBlendGraphWithTheSource) {
    SourceImage source(10, 4, kMemImgXrgb32, false, false, 0);
    SourceImage graph(10, 4, kMemImgByte, false, false, 0);
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 10; ++u) {
            source.Set(u, v, 0x00FF0000);
            // Coverage grows by 25 a column, up to 225 at column 9, so a graph not shifted along
            // with the source gives wrong reds.
            graph.Set(u, v, uint32_t(u * 25));
        }
    DestImage dest(12, 6);
    SoftDrawState state;
    // Right and bottom lie outside the area: 12 and 6 are the size of the destination, not its
    // last column and row.
    state.DrawArea = {0, 1, 12, 6};
    ASSERT_EQ(DrawMemImg(state, dest.Image(), source.Image(), -3, 0, 0, graph.Image()), kDrawDone);
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    // Column 0 shows source column 3 with coverage 75: 255 * 75 >> 8 = 74, so 0x004A0000. Column 6
    // has coverage 225 and red 224.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            // Source column x + 3 with coverage (x + 3) * 25 over black.
            uint32_t expected = (y >= 1 && y < 4 && x < 7) ? ((255 * (x + 3) * 25) >> 8) << 16 : 0;
            EXPECT_EQ(dest.Get(x, y), expected) << x << "," << y;
        }
}

TEST(DrawMemImg, NothingToDraw) {
    SourceImage source(4, 4, kMemImgXrgb32, false, false, 0);
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u) source.Set(u, v, 0x00ABCDEF);
    struct Case {
        const char* name;
        Rect area;
        // The positions sit right at the edges: four columns from -2 end at column 1, just before
        // an area that starts at 2. INT_MAX - 1 plus the width of 4 does not fit an int, so a clip
        // that formed this sum in int would overflow. A draw that hits nothing still counts as
        // done, not refused.
        int x, y;
    } cases[] = {
        {"right of the area", {0, 0, 8, 8}, 8, 0},
        {"below the area", {0, 0, 8, 8}, 0, 8},
        {"left of the area", {2, 0, 8, 8}, -2, 0},
        {"empty area", {3, 0, 3, 8}, 0, 0},
        {"far outside", {0, 0, 8, 8}, INT_MAX - 1, INT_MAX - 1},
        {"far before", {0, 0, 8, 8}, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestImage dest(8, 8);
        dest.Fill(0x11111111);
        SoftDrawState state;
        state.DrawArea = c.area;
        EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), c.x, c.y, 0, nullptr),
                  kDrawDone);
        EXPECT_TRUE(dest.Pixels().GuardIntact());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(dest.Get(x, y), 0x11111111u);
    }
}

TEST(DrawMemImg, RefusedCombinationsLeaveTheDestinationUntouched) {
    SourceImage colour(4, 4, kMemImgXrgb32, false, false, 0);
    SourceImage s565(4, 4, kMemImg565, false, false, 0);
    SourceImage byte(4, 4, kMemImgByte, false, false, 0);
    SourceImage smallGraph(3, 4, kMemImgByte, false, false, 0);
    SourceImage shortGraph(4, 3, kMemImgByte, false, false, 0);
    SourceImage wideGraph(4, 4, kMemImgXrgb32, false, false, 0);
    SourceImage paletteDest(4, 4, kMemImgXrgb32, true, false, 0);
    SourceImage alphaDest(4, 4, kMemImgXrgb32, false, true, 0);
    SourceImage dest565(4, 4, kMemImg565, false, false, 0);
    SourceImage alpha565Dest(4, 4, kMemImg565, false, true, 0);
    SourceImage byteDest(4, 4, kMemImgByte, false, false, 0);
    SourceImage noPalette(4, 4, kMemImgXrgb32, true, false, 0);
    noPalette.Image()->Palette = nullptr;
    // Damaged records over colour's pixels: views of the whole of it.
    MemImg badMagic{}, shortPitch{}, wrongBytes{};
    // The views share colour's pixels and start as valid images, so each record is refused for the
    // single member changed afterwards.
    for (MemImg* m : {&badMagic, &shortPitch, &wrongBytes})
        ASSERT_NE(CreateSubMemImg(m, colour.Image(), 0, 0, 4, 4), nullptr);
    badMagic.Magic = 0;
    // A row of four 32-bit pixels needs 16 bytes.
    shortPitch.Pitch = 12;
    wrongBytes.Format = GetMemImgColorFormat(kMemImgXrgb32, 0, 1);
    // The colour differs from key 0 and from the fill, so transparency cannot hide a pixel that
    // was drawn after all.
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u) colour.Set(u, v, 0x00ABCDEF);

    DestImage dest(4, 4);
    struct Case {
        const char* name;
        MemImg* dest;
        const MemImg* source;
        const MemImg* graph;
    } cases[] = {
        {"null destination", nullptr, colour.Image(), nullptr},
        {"null source", dest.Image(), nullptr, nullptr},
        {"source not valid", dest.Image(), &badMagic, nullptr},
        {"pitch shorter than a row", dest.Image(), &shortPitch, nullptr},
        {"bytes per pixel of another format", dest.Image(), &wrongBytes, nullptr},
        {"16-bit source on 32-bit", dest.Image(), s565.Image(), nullptr},
        {"palette destination", paletteDest.Image(), colour.Image(), nullptr},
        {"alpha destination", alphaDest.Image(), colour.Image(), nullptr},
        {"32-bit source on 16-bit", dest565.Image(), colour.Image(), nullptr},
        {"16-bit alpha destination", alpha565Dest.Image(), s565.Image(), nullptr},
        {"single-value images", byteDest.Image(), byte.Image(), nullptr},
        {"palette source without palette", dest.Image(), noPalette.Image(), nullptr},
        {"blend graph too narrow", dest.Image(), colour.Image(), smallGraph.Image()},
        {"blend graph too short", dest.Image(), colour.Image(), shortGraph.Image()},
        {"blend graph not one byte", dest.Image(), colour.Image(), wideGraph.Image()},
        {"blend graph not valid", dest.Image(), colour.Image(), &badMagic},
    };
    SoftDrawState state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dest.Fill(0x22222222);
        EXPECT_EQ(DrawMemImg(state, c.dest, c.source, 0, 0, 1, c.graph), kDrawRefused);
        EXPECT_TRUE(dest.Pixels().GuardIntact());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(dest.Get(x, y), 0x22222222u);
    }
}

// The graph has to cover only the part of the source that is drawn.
TEST(DrawMemImg, BlendGraphCoveringTheClippedPartIsEnough) {
    SourceImage source(8, 2, kMemImgXrgb32, false, false, 0);
    SourceImage graph(5, 2, kMemImgByte, false, false, 0);
    for (int u = 0; u < 5; ++u) graph.Set(u, 0, 255), graph.Set(u, 1, 255);
    for (int u = 0; u < 8; ++u) source.Set(u, 0, 0x00FFFFFF), source.Set(u, 1, 0x00FFFFFF);
    DestImage dest(6, 2);
    SoftDrawState state;
    state.DrawArea = {0, 0, 5, 2};
    EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), 0, 0, 0, graph.Image()), kDrawDone);
    // Full coverage still weighs by 255 / 256: 255 * 255 >> 8 = 254, or 0xFE in each channel.
    EXPECT_EQ(dest.Get(4, 1), 0x00FEFEFEu);
    EXPECT_EQ(dest.Get(5, 1), 0u);
    // One column more now reaches source column 5, which the graph lacks. The whole draw is
    // refused, and not just the uncovered column left out.
    state.DrawArea = {0, 0, 6, 2};
    EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), 0, 0, 0, graph.Image()),
              kDrawRefused);
    EXPECT_EQ(dest.Get(5, 1), 0u);
}

// A draw area reaching past the destination is cut to it.
TEST(DrawMemImg, DrawAreaBeyondTheDestinationIsClippedToIt) {
    SourceImage source(30, 20, kMemImgXrgb32, false, true, 0);
    // Only the low byte varies: the largest value is 29 * 8 + 19 = 251, so nothing carries into
    // green and the alpha of 0x80 stays constant.
    for (int v = 0; v < 20; ++v)
        for (int u = 0; u < 30; ++u) source.Set(u, v, 0x80000000u | uint32_t(u * 8 + v));
    for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
        SetBlitLevel(level);
        DestImage dest(16, 9), expected(16, 9);
        dest.Fill(0x01020304);
        expected.Fill(0x01020304);
        SoftDrawState state;
        state.BlendMode = kBlendAlpha;
        state.BlendParam = 90;
        state.DrawArea = {-100, -100, 1000, 1000};
        EXPECT_EQ(DrawMemImg(state, dest.Image(), source.Image(), -5, -6, 1, nullptr), kDrawDone);
        // The reference gets the area already cut to the destination, so it shows what the draw
        // above must have cut for itself.
        state.DrawArea = {0, 0, 16, 9};
        test::ReferenceDrawMemImg(state, expected.Image(), source.Image(), -5, -6, 1, nullptr);
        EXPECT_TRUE(dest.Pixels().GuardIntact());
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(dest.Get(x, y), expected.Get(x, y));
    }
    SetBlitLevel(GetBlitMaxLevel());
}

// A view of the destination drawn onto it, at every level: each row is read
// before it is overwritten, rows from the top; parts apart from each other
// copy as from another image. Pixel (x, y) holds 0xYX at first.
TEST(DrawMemImg, CopyOfAViewOfTheDestination) {
    // Moving right by two must give 00 01 00 01 02 03 04 05; going pixel by pixel from the left
    // would read back new pixels and repeat 00 01 to the end. Rows are different: moving down by
    // one, row 0 goes to row 1, and row 1 is then read with that new content for row 2.
    struct Case {
        const char* what;
        int viewX, viewY, viewW, viewH, x, y;
        const char* rows[4];  // each pixel after the draw, as 0xYX
    } cases[] = {
        {"right by two in the same rows", 0, 0, 6, 3, 2, 0,
         {"00 01 00 01 02 03 04 05", "10 11 10 11 12 13 14 15", "20 21 20 21 22 23 24 25",
          "30 31 32 33 34 35 36 37"}},
        {"down by one: the row drawn second is the first again", 0, 0, 8, 2, 0, 1,
         {"00 01 02 03 04 05 06 07", "00 01 02 03 04 05 06 07", "00 01 02 03 04 05 06 07",
          "30 31 32 33 34 35 36 37"}},
        {"up by one", 0, 1, 8, 3, 0, 0,
         {"10 11 12 13 14 15 16 17", "20 21 22 23 24 25 26 27", "30 31 32 33 34 35 36 37",
          "30 31 32 33 34 35 36 37"}},
        {"top left corner onto the bottom right, apart", 0, 0, 4, 2, 4, 2,
         {"00 01 02 03 04 05 06 07", "10 11 12 13 14 15 16 17", "20 21 22 23 00 01 02 03",
          "30 31 32 33 10 11 12 13"}},
        {"bottom right corner onto the top left, apart", 4, 2, 4, 2, 0, 0,
         {"24 25 26 27 04 05 06 07", "34 35 36 37 14 15 16 17", "20 21 22 23 24 25 26 27",
          "30 31 32 33 34 35 36 37"}},
    };
    for (const Case& c : cases)
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
            SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
            // Built anew for each level, since the draw overwrites part of its own source.
            DestImage dest(8, 4);
            // y * 16 + x puts the row in the first hex digit and the column in the second: row 2,
            // column 5 is 0x25.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x) dest.Pixels().Set(x, y, uint32_t(y * 16 + x));
            MemImg view;
            ASSERT_NE(CreateSubMemImg(&view, dest.Image(), c.viewX, c.viewY, c.viewW, c.viewH),
                      nullptr);
            SetBlitLevel(level);
            EXPECT_EQ(DrawMemImg(SoftDrawState(), dest.Image(), &view, c.x, c.y, 0, nullptr),
                      kDrawDone);
            SetBlitLevel(GetBlitMaxLevel());
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Each pixel takes three characters, two digits and a space, so column 5
                    // starts at character 15.
                    const std::string want(c.rows[y] + 3 * x, 2);
                    EXPECT_EQ(dest.Get(x, y), std::stoul(want, nullptr, 16)) << x << "," << y;
                }
            EXPECT_TRUE(dest.Pixels().GuardIntact());
        }
}

// Uses the DrawMemImg that takes no state and reads the shared settings instead. Changing MmxFlag
// between two draws must change the second result, so the settings may not be kept from an earlier
// call.
TEST(DrawMemImg, GlobalStateIsReadAtEachCall) {
    SourceImage source(9, 1, kMemImgXrgb32, false, false, 0);
    for (int u = 0; u < 9; ++u) source.Set(u, 0, 0x00010101);
    // A copy of the settings by value, put back at the end; the checks between are EXPECT so that
    // a failure still reaches that line.
    SoftDrawState saved = SoftRenderDrawState();
    SoftRenderDrawState().BlendMode = kBlendAdd;
    SoftRenderDrawState().BlendParam = 255;
    for (int mmx : {0, 1}) {
        SoftRenderDrawState().MmxFlag = mmx;
        DestImage dest(9, 1);
        dest.Fill(0x00FFFFFF);
        EXPECT_EQ(DrawMemImg(dest.Image(), source.Image(), 0, 0, 0, nullptr), kDrawDone);
        EXPECT_EQ(dest.Get(8, 0), mmx ? 0x00FFFFFFu : 0x00FEFFFFu);
    }
    SoftRenderDrawState() = saved;
}

// Levels out of range are brought to the nearest one that can be used, and SetBlitLevel returns
// the level it settled on.
TEST(DrawMemImg, LevelsAreLoweredToWhatTheProcessorRuns) {
    EXPECT_EQ(SetBlitLevel(99), GetBlitMaxLevel());
    EXPECT_EQ(SetBlitLevel(-3), kBlitPlain);
    EXPECT_EQ(GetBlitLevel(), kBlitPlain);
    EXPECT_EQ(GetBlitFunction(GetBlitMaxLevel() + 1, BlitCaseKey{}), nullptr);
    // Last, so that the tests after this one run at the maximum again.
    EXPECT_EQ(SetBlitLevel(GetBlitMaxLevel()), GetBlitMaxLevel());
}

// Settles which rule a draw would use, without drawing. Blend at 255 becomes a copy and at 128 a
// halving, but bright 0x7FFFFF, a graph or an alpha source turns the halving back into a blend.
// Parameters outside the range act like its ends: 300 copies like 255, and -4 draws nothing in add
// mode, like 0.
TEST(DrawMemImg, CaseSelection) {
    SourceImage colour(1, 1, kMemImgXrgb32, false, false, 0);
    SourceImage alpha(1, 1, kMemImgXrgb32, false, true, 0);
    SourceImage palette(1, 1, kMemImgXrgb32, true, false, 0);
    SourceImage c565(1, 1, kMemImg565, false, false, 0);
    SourceImage alpha565(1, 1, kMemImg565, false, true, 0);
    SourceImage palette565(1, 1, kMemImg565, true, false, 0);
    struct Case {
        const MemImg* source;
        int mode, param;
        uint32_t bright;
        int mmx, trans;
        bool graph;
        bool draws;
        // After the source kind and the rule come three flags: blend graph, bright other than
        // white, and transparency. Those left out are false.
        BlitCaseKey key;
    } cases[] = {
        {colour.Image(), 0, 0, 0xFFFFFF, 1, 0, false, true, {kSourceColor32, kRuleCopy}},
        {colour.Image(), 1, 255, 0xFFFFFF, 1, 1, false, true,
         {kSourceColor32, kRuleCopy, false, false, true}},
        {colour.Image(), 1, 128, 0xFFFFFF, 1, 0, false, true, {kSourceColor32, kRuleHalve}},
        {colour.Image(), 1, 128, 0x7FFFFF, 1, 0, false, true,
         {kSourceColor32, kRuleBlend, false, true, false}},
        {alpha.Image(), 1, 128, 0xFFFFFF, 1, 0, false, true, {kSourceAlpha32, kRuleBlend}},
        {palette.Image(), 2, 255, 0xFFFFFF, 0, 0, false, true, {kSourcePalette32, kRuleAddWhole}},
        {palette.Image(), 2, 255, 0xFFFFFF, 1, 0, false, true, {kSourcePalette32, kRuleAddSat}},
        {colour.Image(), 3, 255, 0xFFFFFF, 0, 0, false, true, {kSourceColor32, kRuleSubWhole}},
        {colour.Image(), 3, 255, 0xFFFFFF, 1, 0, true, true,
         {kSourceColor32, kRuleSub, true, false, false}},
        {colour.Image(), 3, 254, 0xFFFFFF, 1, 0, false, true, {kSourceColor32, kRuleSub}},
        {colour.Image(), 4, 0, 0xFFFFFF, 1, 0, false, true, {kSourceColor32, kRuleMul}},
        {colour.Image(), 2, 0, 0xFFFFFF, 1, 0, false, false, {}},
        {colour.Image(), 5, 9, 0xFFFFFF, 1, 0, false, false, {}},
        {colour.Image(), 1, 300, 0xFFFFFF, 1, 0, false, true, {kSourceColor32, kRuleCopy}},
        {colour.Image(), 2, -4, 0xFFFFFF, 1, 0, false, false, {}},
        // The MMX flag has no say over the 565 pair add and subtract.
        {c565.Image(), 2, 255, 0xFFFFFF, 1, 1, false, true,
         {kSource565, kRuleAddWhole, false, false, true}},
        {palette565.Image(), 3, 255, 0xFFFFFF, 1, 0, false, true, {kSourcePalette565, kRuleSubWhole}},
        {palette565.Image(), 1, 128, 0xFFFFFF, 0, 0, false, true, {kSourcePalette565, kRuleHalve}},
        {alpha565.Image(), 2, 255, 0xFFFFFF, 1, 0, false, true, {kSourceAlpha565, kRuleAdd}},
        {c565.Image(), 1, 128, 0xFFFFFF, 1, 0, true, true, {kSource565, kRuleBlend, true}},
        {c565.Image(), 3, 0, 0xFFFFFF, 1, 0, false, false, {}},
    };
    for (const Case& c : cases) {
        SoftDrawState state;
        state.BlendMode = c.mode;
        state.BlendParam = c.param;
        state.Bright = c.bright;
        state.MmxFlag = c.mmx;
        BlitCaseKey key;
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " param " << c.param);
        ASSERT_EQ(SelectBlitCase(state, c.source, c.trans, c.graph, &key), c.draws);
        // The key is checked only when something is drawn, as the other rows leave it empty. Keys
        // are compared by their BlitCaseIndex, not member by member.
        if (c.draws) {
            EXPECT_EQ(BlitCaseIndex(key), BlitCaseIndex(c.key));
        }
    }
}

}  // namespace
}  // namespace vorn
