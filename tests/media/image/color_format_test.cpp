/*
 * Checks how colour format records are built, how single colours are packed into and read out of
 * them, and how ConvertColorBlt moves rectangles of pixels between formats. The transfer tests
 * draw source pixels on one Canvas, call Blt with an Opts that switches on the feature under test,
 * and compare the destination pixels with values worked out by hand. SourceFormat and DestFormat
 * supply palettes whose indices disagree on purpose, so that copying an index and matching a
 * colour give different answers. The vector loop test changes process-wide loop settings and takes
 * the plain loops as its reference.
 */
#include "media/image/color_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "media/base/cpu.h"
#include "tests/media/image/pixel_canvas.h"

namespace vorn {
namespace {

using test::Canvas;
using test::MakeFormat;

// Options of one transfer; the rectangle defaults to the whole source.
struct Opts {
    // These are plain ints passed on unchanged. Mirror, key and alpha options interact: skipKey,
    // for example, has no effect once mirror is set or the source's alpha is carried over.
    int mirror = 0, keyToAlpha = 0;
    // The meaning depends on the flag that reads it. With skipKey it is a raw source pixel, so 4
    // means palette index 4; with keyToAlpha it is a 24-bit colour such as 0xFE00FE, whatever the
    // source depth.
    uint32_t key = 0;
    int dither = 0, clearColor = 0, alphaFromRed = 0, skipKey = 0, remap = 0;
    // Borrowed for the length of the call, and null when there is no alpha image. Set alphaFormat
    // together with it, since Blt passes the two on independently and does not check that they
    // agree.
    Canvas* alpha = nullptr;
    const ColorFormat* alphaFormat = nullptr;
    // Top left corner of the result in the destination. The size comes from the source rectangle,
    // so the destination canvas must have room for that many pixels from here on.
    int destX = 0, destY = 0;
    // Must be cleared for rect to be read; a rect set on its own is ignored. The right and bottom
    // edges are exclusive, so {1, 2, 4, 4} covers 3 by 2 pixels.
    bool wholeSource = true;
    Rect rect{};
};

// Returns the result of ConvertColorBlt unchanged: -1 for an empty rectangle, the highest index
// met for a plain palette index copy, and 0 in the other cases tested here.
int Blt(Canvas& dst, const ColorFormat& df, Canvas& src, const ColorFormat& sf, Opts o = {}) {
    Rect r = o.wholeSource ? Rect{0, 0, src.Width(), src.Height()} : o.rect;
    // The flags at the end are all plain numbers, so two of them in the wrong order would still
    // compile. Keep this list in step with the declaration.
    return ConvertColorBlt(dst.Pixels(), dst.Pitch(), &df, src.Pixels(), src.Pitch(), &sf,
                           o.alpha ? o.alpha->Pixels() : nullptr, o.alpha ? o.alpha->Pitch() : 0,
                           o.alphaFormat, o.destX, o.destY, &r, o.mirror, o.keyToAlpha, o.key,
                           o.dither, o.clearColor, o.alphaFromRed, o.skipKey, o.remap);
}

TEST(ColorFormat, FixedFormats) {
    struct Case {
        void (*setup)(ColorFormat*);
        int depth, bytes;
        // For the two 8-bit formats the masks describe the 32-bit palette entries, not the
        // one-byte pixel. That is why a depth of 8 goes with a spare mask of 0xFF000000.
        uint32_t alphaMask, spareMask;
        int alphaWidth, alphaShift, spareShift, spareWidth;
    } cases[] = {
        {SetupPalette8ColorFormat, 8, 1, 0, 0xFF000000, 0, 0, 24, 8},
        {SetupGrayPaletteFormat, 8, 1, 0, 0xFF000000, 0, 0, 24, 8},
        {SetupRGB24ColorFormat, 24, 3, 0, 0, 0, 0, 0, 0},
        {SetupXRGB32ColorFormat, 32, 4, 0, 0xFF000000, 0, 0, 24, 8},
        {SetupARGB32ColorFormat, 32, 4, 0xFF000000, 0, 8, 24, 0, 0},
    };
    for (auto& c : cases) {
        ColorFormat f;
        // A pattern that is no valid result: a field the setup function forgets to write keeps
        // 0x77777777 and fails its check, where a zeroed record would hide the omission.
        std::memset(&f, 0x77, sizeof f);
        c.setup(&f);
        EXPECT_EQ(f.ColorBitDepth, c.depth);
        EXPECT_EQ(f.PixelBytes, c.bytes);
        EXPECT_EQ(f.RedMask, 0xFF0000u);
        EXPECT_EQ(f.GreenMask, 0xFF00u);
        EXPECT_EQ(f.BlueMask, 0xFFu);
        EXPECT_EQ(f.AlphaMask, c.alphaMask);
        EXPECT_EQ(f.SpareMask, c.spareMask);
        EXPECT_EQ(f.RedWidth + f.GreenWidth + f.BlueWidth, 24);
        // Folds three shifts into one number: 16 * 100 + 8 * 10 + 0 = 1680.
        EXPECT_EQ(f.RedShift * 100 + f.GreenShift * 10 + f.BlueShift, 1680);
        EXPECT_EQ(f.AlphaWidth, c.alphaWidth);
        EXPECT_EQ(f.AlphaShift, c.alphaShift);
        EXPECT_EQ(f.SpareShift, c.spareShift);
        EXPECT_EQ(f.SpareWidth, c.spareWidth);
    }
    ColorFormat palette;
    std::memset(&palette, 0x77, sizeof palette);
    SetupPalette8ColorFormat(&palette);
    EXPECT_EQ(palette.Palette[9], 0x77777777u) << "the palette is left alone";
    // Unlike the plain palette setup, this one writes the entries too. Entry i holds i in red,
    // green and blue with a zero top byte, so index 0x80 gives 0x808080.
    SetupGrayPaletteFormat(&palette);
    EXPECT_EQ(palette.Palette[0], 0u);
    EXPECT_EQ(palette.Palette[0x80], 0x808080u);
    EXPECT_EQ(palette.Palette[255], 0xFFFFFFu);
}

// Width and shift come from the run of set bits in each mask, and the spare mask is what the
// channels leave over within the depth. For 5-5-5 the masks join to 0x7FFF, which leaves 0x8000:
// shift 15, width 1.
TEST(ColorFormat, FromMasks) {
    struct Case {
        int depth;
        uint32_t r, g, b, a;
        // In the order red, green, blue, alpha. A zero mask gives width 0 and shift 0, so a shift
        // of 0 alone does not tell a missing channel from one at the bottom of the pixel.
        int widths[4], shifts[4];
        uint32_t spare;
        int spareShift, spareWidth;
    } cases[] = {
        {16, 0xF800, 0x7E0, 0x1F, 0, {5, 6, 5, 0}, {11, 5, 0, 0}, 0, 0, 0},
        {16, 0x7C00, 0x3E0, 0x1F, 0, {5, 5, 5, 0}, {10, 5, 0, 0}, 0x8000, 15, 1},
        {16, 0x0F00, 0xF0, 0xF, 0xF000, {4, 4, 4, 4}, {8, 4, 0, 12}, 0, 0, 0},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, {8, 8, 8, 0}, {16, 8, 0, 0}, 0xFF000000, 24, 8},
        {32, 0, 0, 0, 0xFFFFFFFF, {0, 0, 0, 32}, {0, 0, 0, 0}, 0, 0, 0},
        // A mask with a gap: the width counts the bits up to the gap.
        {16, 0x0F0F, 0, 0, 0, {4, 0, 0, 0}, {0, 0, 0, 0}, 0xF0F0, 4, 4},
    };
    for (auto& c : cases) {
        ColorFormat f{};
        ASSERT_EQ(CreateColorFormatFromMaskBody(&f, c.depth, c.r, c.g, c.b, c.a), 0);
        EXPECT_EQ(f.ColorBitDepth, c.depth);
        EXPECT_EQ(f.PixelBytes, c.depth / 8);
        int widths[4] = {f.RedWidth, f.GreenWidth, f.BlueWidth, f.AlphaWidth};
        int shifts[4] = {f.RedShift, f.GreenShift, f.BlueShift, f.AlphaShift};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(widths[i], c.widths[i]) << c.r << " channel " << i;
            EXPECT_EQ(shifts[i], c.shifts[i]) << c.r << " channel " << i;
        }
        EXPECT_EQ(f.SpareMask, c.spare);
        EXPECT_EQ(f.SpareShift, c.spareShift);
        EXPECT_EQ(f.SpareWidth, c.spareWidth);
    }

    // Depths no pixel can have leave the record alone.
    for (int depth : {0, -8, 33, 64}) {
        ColorFormat f{};
        // A marker value: the routine has to reject the depth before it stores anything, or the 99
        // would be gone.
        f.ColorBitDepth = 99;
        EXPECT_EQ(CreateColorFormatFromMaskBody(&f, depth, 0xFF, 0, 0, 0), -1) << depth;
        EXPECT_EQ(f.ColorBitDepth, 99);
    }

    // The surface description: the bit count is read from its low byte.
    PixelFormatDesc desc{32, kPixelFormatRgb, 0, 0x1110, 0xF800, 0x7E0, 0x1F, 0};
    ColorFormat f{};
    // The bit count field is 0x1110, whose low byte 0x10 gives depth 16. Reading the whole field
    // would give 4368, a depth that is turned down.
    ASSERT_EQ(SetupColorFormatFromSurfaceDesc(&desc, &f), 0);
    EXPECT_EQ(f.ColorBitDepth, 16);
    EXPECT_EQ(f.GreenWidth, 6);

    // The update derives the spare bits from the channels already in the record. Here 1 + 5 + 5 +
    // 5 bits fill the pixel and nothing is left, while 5-5-5 below leaves bit 15.
    ColorFormat g = MakeFormat(test::k1555);
    g.SpareMask = 0;
    UpdateColorFormatNoneMask(&g);
    EXPECT_EQ(g.SpareMask, 0u) << "widths fill all 16 bits";
    g = MakeFormat(test::k555);
    g.SpareMask = 0;
    UpdateColorFormatNoneMask(&g);
    EXPECT_EQ(g.SpareMask, 0x8000u);
}

TEST(ColorFormat, SameFormat) {
    ColorFormat a = MakeFormat(test::kX32), b = MakeFormat(test::kX32);
    // Two records of the same layout may differ in derived or palette data and still count as
    // equal. A caller that cares about the colours of a palette has to compare the entries itself.
    b.SpareMask = 0;
    b.Palette[3] = 1;
    EXPECT_EQ(IsSameColorFormat(&a, &b), 1) << "only depth and masks count";
    ColorFormat withAlpha = MakeFormat(test::kA32);
    EXPECT_EQ(IsSameColorFormat(&a, &withAlpha), 0);
    // The colour masks of these two agree; the top bit is spare in one and alpha in the other.
    // Treating them as equal would turn a conversion that must set alpha into a plain copy.
    ColorFormat c = MakeFormat(test::k555), d = MakeFormat(test::k1555);
    EXPECT_EQ(IsSameColorFormat(&c, &d), 0);
}

TEST(ColorFormat, PackColour) {
    // Packing keeps the top bits of each value and drops the rest. For 5-5-5, 0x9C, 0x4A and 0x2F
    // become 19, 9 and 5, which join to 0x4D25; the spare bit is then set, giving 0xCD25. In
    // 1-5-5-5 that bit is alpha instead, so it is 0 for 0x7F and 1 for 0x80.
    struct Case {
        int id;
        // Signed and wider than a byte so that the last row can go out of range. 300 clamps to
        // 0xFF rather than wrapping to 0x2C, and -5 clamps to 0.
        int r, g, b, a;
        uint32_t code;
    } cases[] = {
        {test::kX32, 1, 2, 3, 77, 0xFF010203},  // spare bits packed as ones
        {test::kA32, 1, 2, 3, 0x80, 0x80010203},
        {test::k565, 0xFF, 0x80, 0x07, 0, 0xFC00},
        {test::k555, 0x9C, 0x4A, 0x2F, 0, 0xCD25},
        {test::k1555, 0x9C, 0x4A, 0x2F, 0x7F, 0x4D25},
        {test::k1555, 0x9C, 0x4A, 0x2F, 0x80, 0xCD25},
        {test::k24, 0x12, 0x34, 0x56, 0, 0x123456},
        {test::kM565A, 0xFF, 0xFF, 0xFF, 0x40, 0xFF40FFFF},
        // Arguments outside 0..255 never reach a neighbouring channel.
        {test::kA32, 300, -5, 0x10, 0, 0x00FF0010},
    };
    for (auto& c : cases) {
        ColorFormat f = MakeFormat(c.id);
        EXPECT_EQ(GetColorFormatCode(&f, c.r, c.g, c.b, c.a), c.code) << test::FormatName(c.id);
    }

    // A 16-bit single channel is wider than the 8-bit argument: shifted up.
    ColorFormat word{};
    CreateColorFormatFromMaskBody(&word, 16, 0xFFFF, 0, 0, 0);
    // The low byte stays zero; the value is not repeated to fill the channel. A transfer into a
    // 16-bit single channel behaves differently and turns 0xC0 into 0xC0C0.
    EXPECT_EQ(GetColorFormatCode(&word, 0xAB, 0, 0, 0), 0xAB00u);
}

// For a palette format the returned code is an index, found by the smallest colour distance. Ties
// go to the lowest index, which keeps the result stable when a palette holds duplicates.
TEST(ColorFormat, NearestPaletteEntry) {
    ColorFormat f = MakeFormat(test::kP8);
    std::memset(f.Palette, 0, sizeof f.Palette);
    // A neutral filler, so that the unused entries take part in the search without lying closer
    // than the intended match in the first three cases.
    for (int i = 0; i < 256; ++i) f.Palette[i] = 0x00404040;
    f.Palette[3] = 0x00102030;
    f.Palette[7] = 0x00102030;
    f.Palette[9] = 0x00FF0000;
    // One step of red away from entries 3 and 7. It has to win for red 0x11 although it comes much
    // later, so the search cannot stop at the first close entry.
    f.Palette[200] = 0x00112030;
    struct Case {
        int r, g, b;
        uint32_t index;
    } cases[] = {
        {0x10, 0x20, 0x30, 3},  // 3 and 7 both at distance 0: the lower wins
        {0x11, 0x20, 0x30, 200},
        {0xF0, 0x10, 0x00, 9},
        {0x40, 0x40, 0x40, 0},  // all other entries tie: index 0
    };
    for (auto& c : cases) EXPECT_EQ(GetColorFormatCode(&f, c.r, c.g, c.b, 0), c.index);
}

// Components are widened to 0..255 by value * 255 / maximum, rounded down. Red 19 of 31 gives 4845
// / 31 = 156. A channel of width 0 reads as 0, so the spare byte of a 32-bit format without alpha
// is not reported as alpha.
TEST(ColorFormat, Components) {
    struct Case {
        int id;
        uint32_t pixel;
        int r, g, b, a;
    } cases[] = {
        {test::k565, 0xFFFF, 255, 255, 255, 0},
        {test::k565, 0x9A45, 19 * 255 / 31, 18 * 255 / 63, 5 * 255 / 31, 0},
        {test::k1555, 0x8000, 0, 0, 0, 255},
        {test::kA32, 0x80FF0001, 255, 0, 1, 0x80},
        {test::kX32, 0xFF102030, 0x10, 0x20, 0x30, 0},
    };
    for (auto& c : cases) {
        ColorFormat f = MakeFormat(c.id);
        // No component can be -1, so an output that is never written shows up.
        int r = -1, g = -1, b = -1, a = -1;
        EXPECT_EQ(GetColorComponents(&f, c.pixel, &r, &g, &b, &a), 0);
        EXPECT_EQ(r, c.r) << test::FormatName(c.id);
        EXPECT_EQ(g, c.g) << test::FormatName(c.id);
        EXPECT_EQ(b, c.b) << test::FormatName(c.id);
        EXPECT_EQ(a, c.a) << test::FormatName(c.id);
    }
    // A format without green has no channel maximum to divide by.
    ColorFormat f{};
    // Green has width 0 and so a maximum of 0; the result must be 0 without a division. The two
    // null pointers in the call below also show that unwanted components can be left out.
    CreateColorFormatFromMaskBody(&f, 16, 0xFF00, 0, 0xFF, 0);
    int g = -1, r = -1;
    GetColorComponents(&f, 0xFFFF, &r, &g, nullptr, nullptr);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    ColorFormat wide{};
    CreateColorFormatFromMaskBody(&wide, 32, 0, 0, 0, 0xFFFFFFFF);
    int a = -1;
    // 0xFFFFFFFF * 255 does not fit in 32 bits: the wrapped product divided by the maximum would
    // give 0, so the scaling needs a wider type.
    GetColorComponents(&wide, 0xFFFFFFFF, nullptr, nullptr, nullptr, &a);
    EXPECT_EQ(a, 255);
}

// This conversion moves bits and does not scale them: a full 5-bit 31 becomes 0xF8 and a full
// 6-bit 63 becomes 0xFC, whereas GetColorComponents gives 255 for both. The destination format is
// the first argument.
TEST(ColorFormat, ConvertOnePixel) {
    struct Case {
        int dst, src;
        uint32_t in, out;
    } cases[] = {
        {test::kX32, test::k565, 0xFFFF, 0xFFF8FCF8},  // low bits zero, spare added
        {test::kA32, test::k565, 0xFFFF, 0xFFF8FCF8},  // no source alpha: full alpha
        {test::k565, test::kA32, 0x12FF8040, 0xFC08},
        {test::k1555, test::kA32, 0x7FFFFFFF, 0x7FFF},  // alpha 0x7F keeps its top bit: 0
        {test::kA32, test::k1555, 0x8000, 0x80000000},  // 1 -> 0x80: low bits zero
        {test::k565, test::kM565A, 0xFF001234, 0x1234},
    };
    for (auto& c : cases) {
        ColorFormat d = MakeFormat(c.dst), s = MakeFormat(c.src);
        EXPECT_EQ(ConvertColorCode(&d, &s, c.in), c.out)
            << test::FormatName(c.src) << " to " << test::FormatName(c.dst);
    }
}

// Source pixels of the pair table: colour (0x9C, 0x4A, 0x2F) and white, in
// each source format. The 32-bit sources carry a fourth byte that shows.
struct SourcePixels {
    int id;
    uint32_t colour, white;
};
// All rows stand for the same two colours, cut to the format. 0x9C4A2F in 5-6-5 is 19, 18 and 5,
// or 0x9A45. The top bytes 0x11 and 0x7F differ from 0x00 and 0xFF, so a copied byte can be told
// from one that was filled in. For the palette these are indices that SourceFormat gives their
// colours.
constexpr SourcePixels kSources[] = {
    {test::kP8, 5, 6},
    {test::k565, 0x9A45, 0xFFFF},
    {test::k555, 0x4D25, 0x7FFF},
    {test::k24, 0x9C4A2F, 0xFFFFFF},
    {test::kX32, 0x119C4A2F, 0xFFFFFFFF},
    {test::kA32, 0x7F9C4A2F, 0xFFFFFFFF},
};

ColorFormat SourceFormat(int id) {
    ColorFormat f = MakeFormat(id);
    if (id == test::kP8) {
        // These indices differ from those DestFormat uses for the same colours. An index copy
        // therefore yields 5 and 6, and a colour match yields 2 and 1.
        f.Palette[5] = 0x009C4A2F;
        f.Palette[6] = 0x00FFFFFF;
    }
    return f;
}

ColorFormat DestFormat(int id) {
    ColorFormat f = MakeFormat(id);
    if (id == test::kP8) {
        f.Palette[1] = 0x00FFFFFF;
        f.Palette[2] = 0x009C4A2F;
        // A duplicate of entry 2. The pair table expects 2, so the transfer must break ties
        // towards the lower index as GetColorFormatCode does.
        f.Palette[3] = 0x009C4A2F;
    }
    return f;
}

TEST(ConvertColorBlt, EveryFormatPair) {
    struct Case {
        int src, dst;
        // Results depend on which loop a pair takes, not on one common formula. Green 9 of 5-5-5
        // becomes 9 * 2 + 1 = 19 in 5-6-5, hence 0x9A65. Red 19 of 5-6-5 becomes 19 * 8 = 0x98 in
        // 24 bits, but 19 * 255 / 31 = 0x9C in 32 bits with alpha.
        uint32_t colour, white;
    } cases[] = {
        // Into the palette: the nearest entry (5-bit channels widened first),
        // or the index itself from a palette.
        {test::kP8, test::kP8, 5, 6},
        {test::k565, test::kP8, 2, 1},
        {test::k555, test::kP8, 2, 1},
        {test::k24, test::kP8, 2, 1},
        {test::kX32, test::kP8, 2, 1},
        {test::kA32, test::kP8, 2, 1},
        // Into 5-6-5: truncation everywhere; 5-5-5 green repeats its low bit.
        {test::kP8, test::k565, 0x9A45, 0xFFFF},
        {test::k565, test::k565, 0x9A45, 0xFFFF},
        {test::k555, test::k565, 0x9A65, 0xFFFF},
        {test::k24, test::k565, 0x9A45, 0xFFFF},
        {test::kX32, test::k565, 0x9A45, 0xFFFF},
        {test::kA32, test::k565, 0x9A45, 0xFFFF},
        // Into 5-5-5: the spare top bit is set, except from 5-6-5.
        {test::kP8, test::k555, 0xCD25, 0xFFFF},
        {test::k565, test::k555, 0x4D25, 0x7FFF},
        {test::k555, test::k555, 0x4D25, 0x7FFF},
        {test::k24, test::k555, 0xCD25, 0xFFFF},
        {test::kX32, test::k555, 0xCD25, 0xFFFF},
        {test::kA32, test::k555, 0xCD25, 0xFFFF},
        // Into 1-5-5-5: full alpha without source alpha; alpha 0x7F gives 0.
        {test::kP8, test::k1555, 0xCD25, 0xFFFF},
        {test::k565, test::k1555, 0xCD25, 0xFFFF},
        {test::k555, test::k1555, 0xCD25, 0xFFFF},
        {test::k24, test::k1555, 0xCD25, 0xFFFF},
        {test::kX32, test::k1555, 0xCD25, 0xFFFF},
        {test::kA32, test::k1555, 0x4D25, 0xFFFF},
        // Into 24 bits: the 5-6-5 loop fills low bits with zeros (31 -> 248),
        // the general path widens (31 -> 255).
        {test::kP8, test::k24, 0x9C4A2F, 0xFFFFFF},
        {test::k565, test::k24, 0x984828, 0xF8FCF8},
        {test::k555, test::k24, 0x9C4A29, 0xFFFFFF},
        {test::k24, test::k24, 0x9C4A2F, 0xFFFFFF},
        {test::kX32, test::k24, 0x9C4A2F, 0xFFFFFF},
        {test::kA32, test::k24, 0x9C4A2F, 0xFFFFFF},
        // Into 32 bits without alpha: the 5-6-5 loop leaves the top byte 0.
        {test::kP8, test::kX32, 0xFF9C4A2F, 0xFFFFFFFF},
        {test::k565, test::kX32, 0x00984828, 0x00F8FCF8},
        {test::k555, test::kX32, 0xFF9C4A29, 0xFFFFFFFF},
        {test::k24, test::kX32, 0xFF9C4A2F, 0xFFFFFFFF},
        {test::kX32, test::kX32, 0x119C4A2F, 0xFFFFFFFF},
        {test::kA32, test::kX32, 0xFF9C4A2F, 0xFFFFFFFF},
        // Into 32 bits with alpha.
        {test::kP8, test::kA32, 0xFF9C4A2F, 0xFFFFFFFF},
        {test::k565, test::kA32, 0xFF9C4829, 0xFFFFFFFF},
        {test::k555, test::kA32, 0xFF9C4A29, 0xFFFFFFFF},
        {test::k24, test::kA32, 0xFF9C4A2F, 0xFFFFFFFF},
        {test::kX32, test::kA32, 0xFF9C4A2F, 0xFFFFFFFF},
        {test::kA32, test::kA32, 0x7F9C4A2F, 0xFFFFFFFF},
        // Into the software image's 5-6-5 with alpha (alpha in byte 2).
        {test::kP8, test::kM565A, 0xFFFF9A45, 0xFFFFFFFF},
        {test::k565, test::kM565A, 0xFFFF9A45, 0xFFFFFFFF},
        {test::k555, test::kM565A, 0xFFFF9A45, 0xFFFFFFFF},
        {test::k24, test::kM565A, 0xFFFF9A45, 0xFFFFFFFF},
        {test::kX32, test::kM565A, 0xFFFF9A45, 0xFFFFFFFF},
        {test::kA32, test::kM565A, 0xFF7F9A45, 0xFFFFFFFF},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(test::FormatName(c.src)) + " to " + test::FormatName(c.dst));
        const SourcePixels* sp = nullptr;
        for (auto& s : kSources)
            if (s.id == c.src) sp = &s;
        // Stops here if a case names a source without an entry in kSources, before the null
        // pointer is read below.
        ASSERT_NE(sp, nullptr);
        ColorFormat sf = SourceFormat(c.src), df = DestFormat(c.dst);
        Canvas src(3, 2, test::BytesOf(c.src)), dst(3, 2, test::BytesOf(c.dst));
        for (int y = 0; y < 2; ++y) {
            src.Set(0, y, sp->colour);
            src.Set(1, y, sp->white);
            // The first colour again after white, so that a loop which keeps a stale pixel or
            // steps by the wrong size is caught.
            src.Set(2, y, sp->colour);
        }
        int result = Blt(dst, df, src, sf);
        // From palette to palette the indices are copied and the highest one, white at 6, is
        // returned. Colour conversions return 0.
        EXPECT_EQ(result, c.src == test::kP8 && c.dst == test::kP8 ? 6 : 0);
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(dst.Get(0, y), c.colour);
            EXPECT_EQ(dst.Get(1, y), c.white);
            EXPECT_EQ(dst.Get(2, y), c.colour);
        }
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(ConvertColorBlt, EmptyOrReversedRectangleWritesNothing) {
    ColorFormat f = MakeFormat(test::kX32);
    Canvas src(4, 4, 4), dst(4, 4, 4);
    // The destination is expected to stay zero, so the source needs a value that would show if a
    // single pixel were moved. The four rectangles have zero width, zero height, reversed columns
    // and reversed rows.
    src.Fill(0x12345678);
    for (Rect r : {Rect{2, 0, 2, 4}, Rect{0, 3, 4, 3}, Rect{3, 0, 1, 4}, Rect{0, 4, 4, 0}}) {
        Opts o;
        o.wholeSource = false;
        o.rect = r;
        EXPECT_EQ(Blt(dst, f, src, f, o), -1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(dst.Get(x, y), 0u);
    }
}

TEST(ConvertColorBlt, UnknownDepthsWriteNothing) {
    ColorFormat odd{};
    // The record itself can be built for 12 bits; it is the transfer that has no loop for this
    // depth. It then returns 0, the same value as a finished transfer, and not the -1 of an empty
    // rectangle.
    CreateColorFormatFromMaskBody(&odd, 12, 0xF00, 0xF0, 0xF, 0);
    ColorFormat f = MakeFormat(test::kX32);
    Canvas src(4, 2, 4), dst(4, 2, 4);
    src.Fill(0xFFFFFFFF);
    EXPECT_EQ(Blt(dst, odd, src, f), 0);
    EXPECT_EQ(Blt(dst, f, src, odd), 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Get(x, 1), 0u);
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(ConvertColorBlt, SubRectangleLandsAtDestination) {
    ColorFormat f24 = MakeFormat(test::k24), f32 = MakeFormat(test::kX32);
    Canvas src(5, 4, 3), dst(6, 5, 4);
    // Each pixel encodes its own position, so a wrong row or column offset shows as a wrong value.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) src.Set(x, y, uint32_t(y * 16 + x));
    Opts o;
    o.wholeSource = false;
    o.rect = {1, 2, 4, 4};
    o.destX = 3;
    o.destY = 1;
    EXPECT_EQ(Blt(dst, f32, src, f24, o), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 3 && y >= 1 && y < 3;
            // Maps back to the source: the row is y - 1 + 2 and the column x - 3 + 1. Destination
            // (3, 1) takes source (1, 2), which holds 2 * 16 + 1 = 0x21, with the spare byte set.
            uint32_t want = inside ? (0xFF000000u | uint32_t((y + 1) * 16 + (x - 2))) : 0u;
            EXPECT_EQ(dst.Get(x, y), want) << x << "," << y;
        }
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(ConvertColorBlt, PaletteIndexCopyReturnsHighestIndex) {
    ColorFormat f = MakeFormat(test::kP8);
    Canvas src(5, 3, 1), dst(5, 3, 1);
    EXPECT_EQ(Blt(dst, f, src, f), 0) << "an image of index 0 only";
    // The highest index sits in the last pixel of the last row, so the maximum must be gathered
    // over the whole rectangle. The lower 0x21 in the row before must not replace it.
    src.Set(4, 2, 0x3C);
    src.Set(1, 1, 0x21);
    EXPECT_EQ(Blt(dst, f, src, f), 0x3C);
    EXPECT_EQ(dst.Get(4, 2), 0x3Cu);
    EXPECT_EQ(dst.Get(1, 1), 0x21u);
    EXPECT_TRUE(dst.GuardIntact());
    // The index copy runs left to right whatever the mirror flag says.
    Opts o;
    o.mirror = 1;
    EXPECT_EQ(Blt(dst, f, src, f, o), 0x3C);
    // The earlier copy left 0x3C here too, but a mirrored one would have overwritten it with the 0
    // from column 0.
    EXPECT_EQ(dst.Get(4, 2), 0x3Cu);
}

TEST(ConvertColorBlt, RemapPalette) {
    ColorFormat sf = MakeFormat(test::kP8), df = MakeFormat(test::kP8);
    sf.Palette[1] = 0x00FF0000;
    sf.Palette[2] = 0x000000FF;
    // Close to the source colours but not equal, so an exact lookup would fail. Index 1, pure red,
    // has to find entry 7 and index 2, pure blue, entry 9.
    df.Palette[7] = 0x00FE0101;
    df.Palette[9] = 0x000000F0;
    Canvas src(3, 1, 1), dst(3, 1, 1);
    src.Set(0, 0, 1);
    src.Set(1, 0, 2);
    src.Set(2, 0, 0);
    Opts o;
    // Turns the index copy into a translation through the nearest colour. The result is then 0 and
    // no longer the highest index, unless the palettes are equal and the transfer falls back to
    // copying.
    o.remap = 1;
    EXPECT_EQ(Blt(dst, df, src, sf, o), 0);
    EXPECT_EQ(dst.Get(0, 0), 7u);
    EXPECT_EQ(dst.Get(1, 0), 9u);
    EXPECT_EQ(dst.Get(2, 0), 0u);
    // Equal palettes copy the indices and report the highest.
    EXPECT_EQ(Blt(dst, sf, src, sf, o), 2);
    EXPECT_EQ(dst.Get(0, 0), 1u);
}

TEST(ConvertColorBlt, MirrorWritesRowsRightToLeft) {
    // Same format (row copy) and a conversion (general path), 1 to 4 bytes.
    struct Case {
        int src, dst;
        uint32_t in[3], out[3];
    } cases[] = {
        {test::kX32, test::kX32, {1, 2, 3}, {3, 2, 1}},
        {test::k24, test::k24, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        {test::k565, test::k565, {0x1111, 0x2222, 0x3333}, {0x3333, 0x2222, 0x1111}},
        {test::k24, test::kX32, {0x10, 0x20, 0x30}, {0xFF000030, 0xFF000020, 0xFF000010}},
        {test::k565, test::k24, {0xF800, 0x07E0, 0x001F}, {0x0000FF, 0x00FF00, 0xFF0000}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(test::FormatName(c.src)) + " to " + test::FormatName(c.dst));
        ColorFormat sf = MakeFormat(c.src), df = MakeFormat(c.dst);
        // Two columns wider than the source. With destX 1 the mirrored row fills columns 3 down to
        // 1, so a start or end that is off by one pixel hits column 0 or 4, which must stay zero.
        Canvas src(3, 2, test::BytesOf(c.src)), dst(5, 2, test::BytesOf(c.dst));
        for (int x = 0; x < 3; ++x) {
            src.Set(x, 0, c.in[x]);
            src.Set(x, 1, c.in[x]);
        }
        Opts o;
        o.mirror = 1;
        o.destX = 1;
        EXPECT_EQ(Blt(dst, df, src, sf, o), 0);
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(dst.Get(0, y), 0u);
            for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Get(1 + x, y), c.out[x]) << x;
            EXPECT_EQ(dst.Get(4, y), 0u);
        }
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(ConvertColorBlt, SkipKeyColour) {
    // The key is cut to the source depth; matching source pixels leave the
    // destination as it was. Same-format copies and the general path alike.
    struct Case {
        int src, dst;
        // Compared with the raw pixel after the cut: 0x1F81F becomes 0xF81F at 16 bits and 0x304
        // becomes index 4 at 8 bits. At 32 bits nothing is cut, so 0x0000FF00 does not match the
        // key 0xFF00FF00 even though the colours agree.
        uint32_t key;
        uint32_t in[3], out[3];
    } cases[] = {
        {test::kX32, test::kX32, 0xFF00FF00, {0xFF00FF00, 0x0000FF00, 7}, {0xEE, 0x0000FF00, 7}},
        {test::k24, test::k24, 0xAA123456, {0x123456, 0x123457, 0x123456}, {0xEE, 0x123457, 0xEE}},
        {test::k565, test::k565, 0x1F81F, {0xF81F, 0x1F, 0xF81F}, {0xEE, 0x1F, 0xEE}},
        {test::kP8, test::kP8, 0x304, {4, 3, 4}, {0xEE, 3, 0xEE}},
        {test::k24,
         test::kX32,
         0xAA123456,
         {0x123456, 0x010203, 0},
         {0xEE, 0xFF010203, 0xFF000000}},
        {test::kP8, test::k565, 0x104, {4, 3, 4}, {0xEE, 0xF800, 0xEE}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(test::FormatName(c.src)) + " to " + test::FormatName(c.dst));
        ColorFormat sf = MakeFormat(c.src), df = MakeFormat(c.dst);
        // Shows that a palette source is matched by index first and looked up second: index 3
        // passes the key and comes out as red, 0xF800.
        sf.Palette[3] = 0x00FF0000;
        Canvas src(3, 1, test::BytesOf(c.src)), dst(3, 1, test::BytesOf(c.dst));
        // A background that differs from zero and from the expected output, so a skipped pixel can
        // be told from one written as 0.
        dst.Fill(0xEE);
        for (int x = 0; x < 3; ++x) src.Set(x, 0, c.in[x]);
        Opts o;
        o.skipKey = 1;
        o.key = c.key;
        // Also 0 from palette to palette: with a key to skip, the highest index is not reported.
        EXPECT_EQ(Blt(dst, df, src, sf, o), 0);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Get(x, 0), c.out[x]) << x;
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(ConvertColorBlt, SkipKeyIgnoredWithAlphaTransferOrMirror) {
    ColorFormat a32 = MakeFormat(test::kA32);
    Canvas src(2, 1, 4), dst(2, 1, 4);
    src.Set(0, 0, 0x80FF00FF);
    src.Set(1, 0, 0x01020304);
    dst.Fill(0xEE);
    Opts o;
    o.skipKey = 1;
    // Equal to the first pixel in all 32 bits. If the skip were active, the 0xEE background would
    // remain there.
    o.key = 0x80FF00FF;
    Blt(dst, a32, src, a32, o);
    EXPECT_EQ(dst.Get(0, 0), 0x80FF00FFu) << "alpha carried: the key is not skipped";
    ColorFormat x32 = MakeFormat(test::kX32);
    dst.Fill(0xEE);
    o.mirror = 1;
    Blt(dst, x32, src, x32, o);
    // Column 0 of the source lands in column 1 when mirrored. The skip flag is still set from the
    // first half of the test.
    EXPECT_EQ(dst.Get(1, 0), 0x80FF00FFu) << "mirrored: the key is not skipped";
}

TEST(ConvertColorBlt, KeyToAlpha) {
    // Pixels of the key colour become transparent in the destination's alpha.
    // Palette entry 4 is the key, entry 5 differs from it only below the
    // 5-bit truncation.
    struct Case {
        int src, dst;
        // A 24-bit colour, brought to each path's own precision before the comparison. 0xF800F8
        // therefore counts as the key 0xFE00FE when 24 bits go into 1-5-5-5, as both give 31, 0,
        // 31, but stays opaque from a palette or into 32 bits.
        uint32_t key;
        // The colour bits of a key pixel are still written; just the alpha is cleared. Green in
        // 5-6-5 loses its lowest bit first: 0xF83F has green 1, which drops to 0 and matches,
        // while 0xF85F has green 2, which becomes 1 and stays opaque as 0xFC3F.
        uint32_t in[3], out[3];
    } cases[] = {
        // Same colour layout: alpha bits cleared or set, other bits set first.
        {test::kX32,
         test::kA32,
         0xFE00FE,
         {0x00FE00FE, 0x12FE00FF, 0x00000000},
         {0x00FE00FE, 0xFFFE00FF, 0xFF000000}},
        {test::k555, test::k1555, 0xFE00FE, {0x7C1F, 0x7C1E, 0x0000}, {0x7C1F, 0xFC1E, 0x8000}},
        // Palettes: the entry must equal the key exactly.
        {test::kP8, test::k1555, 0xFE00FE, {4, 5, 0}, {0x7C1F, 0xFC1F, 0x8000}},
        {test::kP8, test::kA32, 0xFE00FE, {4, 5, 0}, {0x00FE00FE, 0xFFF800F8, 0xFF000000}},
        // 24 bits into 1-5-5-5: colours that truncate to the key's 5-5-5 match.
        {test::k24,
         test::k1555,
         0xFE00FE,
         {0xFE00FE, 0xF800F8, 0xF000F8},
         {0x7C1F, 0x7C1F, 0xF81F}},
        {test::k24,
         test::kA32,
         0xFE00FE,
         {0xFE00FE, 0xF800F8, 0},
         {0x00FE00FE, 0xFFF800F8, 0xFF000000}},
        {test::k565, test::k1555, 0xFE00FE, {0xF81F, 0xF85F, 0}, {0x7C1F, 0xFC3F, 0x8000}},
        // The lowest of six green bits is dropped before the comparison.
        {test::k565, test::k1555, 0xFE00FE, {0xF83F, 0xF81E, 0}, {0x7C1F, 0xFC1E, 0x8000}},
        // General path: positioned colour compared with the packed key.
        {test::k555,
         test::kA32,
         0xFF00FF,
         {0x7C1F, 0x7C1E, 0},
         {0x00FF00FF, 0xFFFF00F6, 0xFF000000}},
        {test::kX32,
         test::kM565A,
         0xF800F8,
         {0xFFFC00FC, 0x00F800F0, 0},
         {0xFF00F81F, 0xFFFFF81E, 0xFFFF0000}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(test::FormatName(c.src)) + " to " + test::FormatName(c.dst));
        ColorFormat sf = MakeFormat(c.src), df = MakeFormat(c.dst);
        sf.Palette[4] = 0x00FE00FE;
        sf.Palette[5] = 0x00F800F8;
        Canvas src(3, 2, test::BytesOf(c.src)), dst(3, 2, test::BytesOf(c.dst));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) src.Set(x, y, c.in[x]);
        Opts o;
        o.keyToAlpha = 1;
        o.key = c.key;
        EXPECT_EQ(Blt(dst, df, src, sf, o), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Get(x, y), c.out[x]) << x << "," << y;
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(ConvertColorBlt, KeyToAlphaOffWhenAlphaIsCarried) {
    // A source with alpha, or a destination without, ignores the key.
    ColorFormat a32 = MakeFormat(test::kA32), x32 = MakeFormat(test::kX32);
    Canvas src(1, 1, 4), dst(1, 1, 4);
    // The colour matches the key, and alpha 0x40 is neither clear nor full, so applying the key in
    // either direction would change the pixel.
    src.Set(0, 0, 0x40FE00FE);
    Opts o;
    o.keyToAlpha = 1;
    o.key = 0xFE00FE;
    Blt(dst, a32, src, a32, o);
    EXPECT_EQ(dst.Get(0, 0), 0x40FE00FEu);
    Blt(dst, x32, src, x32, o);
    EXPECT_EQ(dst.Get(0, 0), 0x40FE00FEu);
}

TEST(ConvertColorBlt, AlphaImage) {
    // The alpha image's red, brought to the destination's alpha width, is the
    // alpha of a source without alpha of its own.
    ColorFormat gray{};
    SetupGrayPaletteFormat(&gray);
    ColorFormat a565 = MakeFormat(test::k565);
    ColorFormat f24 = MakeFormat(test::k24), a32 = MakeFormat(test::kA32),
                f1555 = MakeFormat(test::k1555);
    // The alpha images are larger than the source row and have their values at columns 1 to 3 of
    // row 1. Reading them from their own origin would hit the unset row 0 and give the wrong
    // alphas.
    Canvas src(3, 1, 3), alphaGray(4, 2, 1), alpha565(4, 2, 2);
    src.Set(0, 0, 0x112233);
    src.Set(1, 0, 0x445566);
    src.Set(2, 0, 0x778899);
    alphaGray.Set(1, 1, 0x00);
    alphaGray.Set(2, 1, 0x80);
    alphaGray.Set(3, 1, 0xFF);
    alpha565.Set(1, 1, 0x0000);
    // Widened by 16 * 255 / 31 = 131, so the 32-bit result carries alpha 0x83 and not the 0x80 of
    // a plain shift.
    alpha565.Set(2, 1, 0x8000);  // red 16 of 31
    alpha565.Set(3, 1, 0xF800);
    struct Case {
        Canvas* alpha;
        const ColorFormat* alphaFormat;
        const ColorFormat* dstFormat;
        int bytes;
        // One bit of alpha keeps the top bit of the red value: 0x00 gives 0, while 0x80 and 0xFF
        // give 1. 0x445566 becomes 8, 10 and 12, or 0x214C, and with alpha 0xA14C.
        uint32_t out[3];
    } cases[] = {
        {&alphaGray, &gray, &a32, 4, {0x00112233, 0x80445566, 0xFF778899}},
        {&alpha565, &a565, &a32, 4, {0x00112233, 0x83445566, 0xFF778899}},
        {&alphaGray, &gray, &f1555, 2, {0x0886, 0xA14C, 0xBA33}},
    };
    for (auto& c : cases) {
        Canvas dst(3, 1, c.bytes);
        Opts o;
        o.alpha = c.alpha;
        o.alphaFormat = c.alphaFormat;
        // The source rectangle addresses the alpha image too.
        Canvas wide(4, 2, 3);
        for (int x = 0; x < 3; ++x) wide.Set(x + 1, 1, src.Get(x, 0));
        o.wholeSource = false;
        // Selects the three shifted pixels in the colour image and the matching three in the alpha
        // image; the output still starts at (0, 0).
        o.rect = {1, 1, 4, 2};
        EXPECT_EQ(Blt(dst, *c.dstFormat, wide, f24, o), 0);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Get(x, 0), c.out[x]) << x;
        EXPECT_TRUE(dst.GuardIntact());
    }
    // A source with alpha keeps its own.
    ColorFormat srcA = MakeFormat(test::kA32);
    Canvas s(1, 1, 4), d(1, 1, 4), al(1, 1, 1);
    s.Set(0, 0, 0x20010203);
    // Full alpha in the image against 0x20 in the pixel: the result shows which of the two was
    // taken.
    al.Set(0, 0, 0xFF);
    Opts o;
    o.alpha = &al;
    o.alphaFormat = &gray;
    Blt(d, a32, s, srcA, o);
    EXPECT_EQ(d.Get(0, 0), 0x20010203u);
}

TEST(ConvertColorBlt, AlphaFromRedAndClearColour) {
    ColorFormat x32 = MakeFormat(test::kX32), a32 = MakeFormat(test::kA32);
    ColorFormat m565a = MakeFormat(test::kM565A);
    Canvas src(2, 1, 4);
    src.Set(0, 0, 0xFF804020);
    src.Set(1, 0, 0x00FF0000);
    struct Case {
        const ColorFormat* dst;
        // With both flags set, alpha has to be taken from red before the colour is cleared, or it
        // would be 0. With clearColor alone, alpha is full because the source has none.
        int fromRed, clear;
        uint32_t out[2];
    } cases[] = {
        {&a32, 1, 1, {0x80000000, 0xFF000000}},
        {&a32, 1, 0, {0x80804020, 0xFFFF0000}},
        {&a32, 0, 1, {0xFF000000, 0xFF000000}},
        // Alpha takes the red value as converted to the red width (5 bits here).
        {&m565a, 1, 1, {0xFF100000, 0xFF1F0000}},
    };
    for (auto& c : cases) {
        Canvas dst(2, 1, 4);
        Opts o;
        o.alphaFromRed = c.fromRed;
        o.clearColor = c.clear;
        EXPECT_EQ(Blt(dst, *c.dst, src, x32, o), 0);
        EXPECT_EQ(dst.Get(0, 0), c.out[0]);
        EXPECT_EQ(dst.Get(1, 0), c.out[1]);
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(ConvertColorBlt, SingleChannelTakesRed) {
    // An 8-bit or 16-bit single value: red alone, from any source depth.
    ColorFormat byteFormat{};
    byteFormat.ColorBitDepth = 8;
    byteFormat.PixelBytes = 1;
    // All four channels share the same bits and have shift 0, so there is room for one value and
    // red is the one stored.
    byteFormat.RedWidth = byteFormat.GreenWidth = byteFormat.BlueWidth = byteFormat.AlphaWidth = 8;
    byteFormat.RedMask = byteFormat.GreenMask = byteFormat.BlueMask = byteFormat.AlphaMask = 0xFF;
    ColorFormat wordFormat = byteFormat;
    wordFormat.ColorBitDepth = 16;
    wordFormat.PixelBytes = 2;
    // Red is scaled up to the full 16-bit range: 0xC0 * 65535 / 255 = 0xC0C0, so that 0xFF reaches
    // 0xFFFF.
    wordFormat.RedWidth = wordFormat.GreenWidth = wordFormat.BlueWidth = wordFormat.AlphaWidth = 16;
    wordFormat.RedMask = wordFormat.GreenMask = wordFormat.BlueMask = wordFormat.AlphaMask = 0xFFFF;
    ColorFormat pal = MakeFormat(test::kP8);
    pal.Palette[1] = 0x00C01020;
    struct Case {
        int src;
        uint32_t in;
        uint32_t toByte, toWord;
    } cases[] = {
        {test::k24, 0xC01020, 0xC0, 0xC0C0},
        {test::kA32, 0x01C01020, 0xC0, 0xC0C0},
        {test::k565, 0xF800, 0xFF, 0xFFFF},
        {test::kP8, 1, 0xC0, 0xC0C0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(test::FormatName(c.src));
        ColorFormat sf = c.src == test::kP8 ? pal : MakeFormat(c.src);
        Canvas src(2, 1, test::BytesOf(c.src)), b(2, 1, 1), w(2, 1, 2);
        src.Fill(c.in);
        Opts o;
        // Both flags are on, yet red is still what ends up in the pixel. Clearing the colour must
        // not wipe the shared bits.
        o.clearColor = o.alphaFromRed = 1;
        EXPECT_EQ(Blt(b, byteFormat, src, sf, o), 0);
        EXPECT_EQ(Blt(w, wordFormat, src, sf, o), 0);
        EXPECT_EQ(b.Get(1, 0), c.toByte);
        EXPECT_EQ(w.Get(1, 0), c.toWord);
        EXPECT_TRUE(b.GuardIntact());
        EXPECT_TRUE(w.GuardIntact());
    }
}

// The pattern depends on the pixel position alone, so each expected value can be computed from x
// and y. The dropped bits are compared with the threshold of the cell in a repeating 4 by 4
// matrix.
TEST(ConvertColorBlt, OrderedDither) {
    // Red 0x84 loses 3 bits (dropped value 4) into 5-6-5: it steps up where
    // the Bayer threshold floor(B * 8 / 16) is below 4, a checkerboard; red
    // 0xFF cannot step past the channel maximum.
    ColorFormat f24 = MakeFormat(test::k24), f565 = MakeFormat(test::k565);
    // Larger than one matrix block in both directions, so the repeat at column 4 and row 4 is
    // covered as well.
    Canvas src(6, 5, 3), dst(6, 5, 2);
    src.Fill(0x840000);
    for (int y = 0; y < 5; ++y) src.Set(5, y, 0xFF0000);
    Opts o;
    o.dither = kDitherOrdered;
    EXPECT_EQ(Blt(dst, f565, src, f24, o), 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // 0x84 is 132, which is 16 with 4 left over. Half of the 16 cells have a threshold
            // below 4, and there the 16 becomes 17.
            uint32_t want = ((x + y) % 2 == 0) ? 17u << 11 : 16u << 11;
            EXPECT_EQ(dst.Get(x, y), want) << x << "," << y;
        }
        EXPECT_EQ(dst.Get(5, y), 0xF800u);
    }
    // A finer case: dropped value 1 steps up only where the threshold is 0
    // (Bayer 0 and 1: cells (0,0) and (2,2) of each 4x4 block).
    src.Fill(0x090000);
    Blt(dst, f565, src, f24, o);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool up = (x % 4 == 0 && y % 4 == 0) || (x % 4 == 2 && y % 4 == 2);
            // 0x09 is 1 with 1 left over, so the result is 2 in the two cells with threshold 0 and
            // 1 elsewhere. The fill also replaced column 5, which now follows the same pattern.
            EXPECT_EQ(dst.Get(x, y), (up ? 2u : 1u) << 11) << x << "," << y;
        }
    EXPECT_TRUE(dst.GuardIntact());
}

TEST(ConvertColorBlt, ErrorDiffusionCarriesAcrossRows) {
    ColorFormat f24 = MakeFormat(test::k24), f565 = MakeFormat(test::k565);
    Canvas src(3, 2, 3), dst(3, 2, 2);
    src.Fill(0x000084);  // blue loses 3 bits, 4 each pixel: up every second pixel
    Opts o;
    o.dither = kDitherDiffusion;
    Blt(dst, f565, src, f24, o);
    // The remainder travels from pixel to pixel: 4 is kept at the first, 4 + 4 = 8 makes a full
    // step to 17 at the second, and the third leaves 4 again. Row 1 starts at 17 because that 4 is
    // still pending; a remainder reset for each row would give 16, 17, 16 twice.
    const uint32_t want[2][3] = {{16, 17, 16}, {17, 16, 17}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Get(x, y), want[y][x]) << x << "," << y;
}

// Every vector loop against the plain one, on random pixels, for row widths
// around the vector sizes and with rows that start at odd addresses.
TEST(ConvertColorBlt, VectorLoopsMatchPlainLoops) {
    struct Pair {
        // Set for the one pair whose destination alpha is to come from the key; in the other pairs
        // the key is passed but has no effect.
        int src, dst, keyToAlpha;
    } pairs[] = {
        {test::k24, test::kX32, 0},  {test::k24, test::kA32, 0},  {test::kX32, test::k565, 0},
        {test::k565, test::k555, 0}, {test::k555, test::k565, 0}, {test::k565, test::k1555, 1},
    };
    // A fixed seed, so a failure comes back with the same pixels.
    std::mt19937 rng(12345);
    for (auto& p : pairs) {
        ColorFormat sf = MakeFormat(p.src), df = MakeFormat(p.dst);
        for (int w = 1; w <= 37; ++w) {
            SCOPED_TRACE(std::string(test::FormatName(p.src)) + " to " + test::FormatName(p.dst) +
                         " width " + std::to_string(w));
            Canvas src(w, 3, test::BytesOf(p.src), 1, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x) src.Set(x, y, rng());
            // Random pixels would seldom match, so one is planted. For sources other than 5-6-5 it
            // is merely another pixel value.
            src.Set(0, 1, 0xF81F);  // the key in 5-6-5
            Canvas plain(w, 3, test::BytesOf(p.dst), 1, 1), vec(w, 3, test::BytesOf(p.dst), 1, 1);
            Opts o;
            o.keyToAlpha = p.keyToAlpha;
            o.key = 0xFF00FF;
            // Level 0 runs the plain loops and must come before the comparison: this result is the
            // reference for the levels that follow.
            SetColorBltVectorLoops(0);
            Blt(plain, df, src, sf, o);
            // Raises the limit step by step, so that a narrower loop is tested by itself before a
            // wider one takes over most of the row. Each level runs with the MMX setting on and
            // off.
            for (int widest = 1; widest <= kColorBltWidest; ++widest) {
                SetColorBltVectorLoops(widest);
                for (int mmx : {1, 0}) {
                    SetMmxOverride(mmx);
                    Blt(vec, df, src, sf, o);
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(vec.Get(x, y), plain.Get(x, y))
                                << x << "," << y << " loops up to " << widest;
                    EXPECT_TRUE(vec.GuardIntact());
                }
            }
            // The loop limit itself is not put back: it stays at kColorBltWidest, which is what
            // the exact-size transfer below runs with.
            SetMmxOverride(-1);
            EXPECT_TRUE(plain.GuardIntact());
            // One row in buffers of exactly its size: the sanitizer sees any
            // read or write past the row.
            std::vector<uint8_t> exactSrc(size_t(w * test::BytesOf(p.src)));
            std::vector<uint8_t> exactDst(size_t(w * test::BytesOf(p.dst)));
            for (auto& b : exactSrc) b = uint8_t(rng());
            Rect row{0, 0, w, 1};
            // A pitch of 0 is enough because there is no second row to step to. The output is not
            // compared; the call is made for its memory accesses.
            ConvertColorBlt(exactDst.data(), 0, &df, exactSrc.data(), 0, &sf, nullptr, 0, nullptr,
                            0, 0, &row, 0, o.keyToAlpha, o.key, 0, 0, 0, 0, 0);
            if (p.keyToAlpha) {
                // Confirms that the planted key was really recognised, as 0xF81F turns into 0x7C1F
                // with alpha clear. Without this, both loops could miss the key and still agree.
                EXPECT_EQ(plain.Get(0, 1), 0x7C1Fu);
            }
        }
    }
}

TEST(ConvertColorBlt, InPlaceConversionOfOneBuffer) {
    // A locked surface converted into the software image's format where it lies.
    ColorFormat f555 = MakeFormat(test::k555), f565 = MakeFormat(test::k565);
    // Source and destination have the same pixel size and pitch, so each pixel is written where it
    // was read. The loop has to read a pixel or a vector in full before it stores the result.
    Canvas c(20, 2, 2);
    // Blue runs from 5 to 24 and so never carries into green. The last pixel is 0x4D38, which
    // becomes 0x9A78: green 9 widened to 19 and blue 24 unchanged.
    for (int x = 0; x < 20; ++x) c.Set(x, 1, uint32_t(0x4D25 + x));
    Rect r{0, 0, 20, 2};
    ConvertColorBlt(c.Pixels(), c.Pitch(), &f565, c.Pixels(), c.Pitch(), &f555, nullptr, 0, nullptr,
                    0, 0, &r, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.Get(0, 1), 0x9A65u);
    EXPECT_EQ(c.Get(19, 1), 0x9A78u);
    EXPECT_TRUE(c.GuardIntact());
}

}  // namespace
}  // namespace vorn
