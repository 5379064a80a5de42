// Worked pixels of the triangle and the rotated drawing, each one texel over
// one destination pixel, including where they differ from the unscaled blit.
#include <gtest/gtest.h>

#include <cstdint>

#include "media/softrender/transform.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn {
namespace {

using test::DestImage;
using test::SourceImage;

// Selects how Draw builds the source: a plain image with a colour key, one with alpha, or one of
// palette indices.
enum Kind { kColour, kAlpha, kPalette };

// One worked pixel. The same row serves both draws, and want is the whole destination word,
// including the top byte of a 32-bit pixel.
struct PixelCase {
    const char* what;
    // True for 32-bit source and destination, false for 565 in both.
    bool wide;
    Kind kind;
    int mode, param;
    // Red, green and blue factors, 255 leaving a channel as it is; the top byte is ignored. Exact
    // white also changes the path: a plain copy of 0x12345678 over 0xAABBCCDD writes the source's
    // top byte, while 0xFFFFFE keeps the destination's, giving 0xAA345677.
    uint32_t bright;
    // For colour sources, nonzero skips texels equal to the key. For alpha sources it affects the
    // copy's weighting: at alpha 255, white over 0 gives 0xFE per channel when clear (255 * 255 >>
    // 8) and an exact copy when set.
    int trans;
    uint32_t texel;  // the source word (565 alpha sources: alpha in bits 16-23), or the entry
    uint32_t dest, want;
};

// Draws the one texel onto the one pixel; rota: the rotated drawing at
// angle 0, scale 1, else a triangle that covers the pixel once.
uint32_t Draw(const PixelCase& c, bool rota) {
    const int format = c.wide ? kMemImgXrgb32 : kMemImg565;
    SourceImage source(1, 1, format, c.kind == kPalette, c.kind == kAlpha,
                       c.kind == kPalette ? 0x105 : 0x12345);
    // The texel is stored as index 7, which equals neither the key 0x105 nor its low byte 5, so
    // palette rows with trans set still draw.
    if (c.kind == kPalette) {
        source.Set(0, 0, 7);
        if (c.wide)
            source.Palette()[7] = c.texel;
        else
            source.Palette16()[7] = uint16_t(c.texel);
        // Eight entries make index 7 the last one in range.
        source.Image()->PaletteColorCount = 8;
    } else {
        source.Set(0, 0, c.texel);
    }
    DestImage dest(1, 1, format);
    dest.Pixels().Set(0, 0, c.dest);
    // A new state for each call keeps one row's settings from reaching the next.
    SoftDrawState state;
    state.BlendMode = c.mode;
    state.BlendParam = c.param;
    state.Bright = c.bright;
    state.MmxFlag = 1;  // never read by these draws
    int result;
    if (rota) {
        // The centre is the destination pixel (0, 0), and half of a size of 1 is 0 in integers, so
        // that pixel maps to texel (0, 0).
        result = DrawMemImgRota(state, dest.Image(), source.Image(), 0, 0, 0.0f, 1.0f, c.trans, 0,
                                nullptr);
    } else {
        // All texel coordinates are 0, so every pixel reads the one texel. Row 0 spans columns 0
        // to 2 and row 1 columns 0 to 1; all but (0, 0) lie outside the destination and must be
        // clipped. A single triangle matters, since a second pass would blend or add twice.
        const TriangleVertex v[3] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}};
        result = DrawMemImgTriangle(state, dest.Image(), source.Image(), v, c.trans, nullptr, 0);
    }
    // Rows that leave the pixel alone, such as mode 5 or subtract at parameter 0, must still
    // report done, not refused.
    EXPECT_EQ(result, kDrawDone);
    // The pixel alone cannot show a write beside it; the guard check does.
    EXPECT_TRUE(dest.Pixels().GuardIntact());
    return dest.Get(0, 0);
}

// The bright colour that changes nothing.
constexpr uint32_t kWhite = 0xFFFFFF;

// Rules both draws share.
const PixelCase kShared[] = {
    {"alpha copy, trans clear: weight a", true, kAlpha, 0, 0, kWhite, 0, 0xFFFFFFFF, 0, 0x00FEFEFE},
    {"alpha copy, trans clear, half", true, kAlpha, 0, 0, kWhite, 0, 0x80FFFFFF, 0x11000000,
     0x117F7F7F},
    {"alpha copy, trans set, a 255 copies", true, kAlpha, 0, 0, kWhite, 1, 0xFFFFFFFF, 0,
     0xFFFFFFFF},
    {"blend 128: no halving", true, kColour, 1, 128, kWhite, 0, 0x00030303, 0xFF010101, 0xFF020202},
    {"blend 127", true, kColour, 1, 127, kWhite, 0, 0x00030303, 0xFF010101, 0xFF010101},
    {"blend 254", true, kColour, 1, 254, kWhite, 0, 0x000000FF, 0, 0x000000FD},
    {"add 255, saturating", true, kColour, 2, 255, kWhite, 0, 0x00010101, 0x00FFFFFF, 0x00FFFFFF},
    {"add 255, low bits", true, kColour, 2, 255, kWhite, 0, 0x00000101, 0x00000101, 0x00000102},
    {"add 255, red carry", true, kColour, 2, 255, kWhite, 0, 0x00800000, 0x00800000, 0x01FF0000},
    {"add 255, blue saturates", true, kColour, 2, 255, kWhite, 0, 0x00010164, 0x000103C8,
     0x000103FF},
    {"sub 255", true, kColour, 3, 255, kWhite, 0, 0x90101010, 0x80808080, 0x00717170},
    {"sub 255, low bits", true, kColour, 3, 255, kWhite, 0, 0x00000101, 0x80808181, 0x00818180},
    {"copy", true, kColour, 0, 0, kWhite, 0, 0x12345678, 0xAABBCCDD, 0x12345678},
    {"copy, bright", true, kColour, 0, 0, 0xFFFFFE, 0, 0x12345678, 0xAABBCCDD, 0xAA345677},
    {"copy, top byte of bright ignored", true, kColour, 0, 0, 0x12FFFFFF, 0, 0x12345678, 0xAABBCCDD,
     0x12345678},
    {"bright red 255 green 128", true, kColour, 0, 0, 0xFF8000, 0, 0x003264C8, 0x77000000,
     0x77323200},
    {"multiply, alpha 0 not skipped", true, kAlpha, 4, 0, kWhite, 1, 0x00FFFFFF, 0x11223344,
     0x11000000},
    {"mode 5", true, kColour, 5, 128, kWhite, 0, 0x12345678, 0xAABBCCDD, 0xAABBCCDD},
    {"sub at parameter 0", true, kColour, 3, 0, kWhite, 0, 0x12345678, 0xAABBCCDD, 0xAABBCCDD},
    {"blend 255 is copy", true, kColour, 1, 255, kWhite, 0, 0x12345678, 0xAABBCCDD, 0x12345678},
    {"palette copy", true, kPalette, 0, 0, kWhite, 1, 0x12345678, 0xAABBCCDD, 0x12345678},
    {"palette copy, bright", true, kPalette, 0, 0, 0xFFFFFE, 0, 0x12345678, 0xAABBCCDD, 0xAA345677},
    {"palette blend 128", true, kPalette, 1, 128, kWhite, 0, 0x00000003, 0xFF000001, 0xFF000002},
    {"palette add 255", true, kPalette, 2, 255, kWhite, 0, 0x00000101, 0x00000101, 0x00000102},
    {"565 alpha copy, trans clear", false, kAlpha, 0, 0, kWhite, 0, 0x00FFFFFF, 0, 0xF7DE},
    {"565 alpha copy, a 0", false, kAlpha, 0, 0, kWhite, 0, 0x0000FFFF, 0x1234, 0x1234},
    {"565 alpha copy, trans set", false, kAlpha, 0, 0, kWhite, 1, 0x00FFFFFF, 0, 0xFFFF},
    {"565 blend 1", false, kColour, 1, 1, kWhite, 0, 0xFFFF, 0, 0x0000},
    {"565 blend 9", false, kColour, 1, 9, kWhite, 0, 0xFFFF, 0, 0x0841},
    {"565 blend 128", false, kColour, 1, 128, kWhite, 0, 0xFFFF, 0, 0x7BEF},
    {"565 blend 128, down", false, kColour, 1, 128, kWhite, 0, 0x0000, 0xFFFF, 0x8410},
    {"565 add 255, green", false, kColour, 2, 255, kWhite, 0, 0x0020, 0x0020, 0x0020},
    {"565 add 255, red", false, kColour, 2, 255, kWhite, 0, 0x0800, 0xF800, 0xF800},
    {"565 add 255, blue", false, kColour, 2, 255, kWhite, 0, 0x001F, 0x0001, 0x003F},
    {"565 add 255, green carry", false, kColour, 2, 255, kWhite, 0, 0x0040, 0x07C0, 0x0FC0},
    {"565 sub 255, zero", false, kColour, 3, 255, kWhite, 0, 0x0000, 0x0000, 0x0800},
    {"565 sub 255, all", false, kColour, 3, 255, kWhite, 0, 0xFFFF, 0xFFFF, 0x0800},
    {"565 sub 255, nothing", false, kColour, 3, 255, kWhite, 0, 0x0000, 0xFFFF, 0xFFDF},
    {"565 multiply, alpha 0", false, kAlpha, 4, 0, kWhite, 1, 0x0000FFFF, 0xFFFF, 0x0000},
    {"565 palette blend 128", false, kPalette, 1, 128, kWhite, 0, 0x0000, 0x001F, 0x0010},
    {"565 palette add 255", false, kPalette, 2, 255, kWhite, 0, 0x0021, 0x0021, 0x0022},
    // The key of the colour sources is 0x12345, 0x2345 in 565.
    {"565 trans key skipped before bright", false, kColour, 0, 0, 0x808080, 1, 0x2345, 0x1111,
     0x1111},
};

// A failed row does not stop the rest, and its label tells which one it was. Close pairs pin the
// rounding: blending 3 over 1 at 128 gives 2, since 2 * 128 reaches 256, but at 127 the product is
// 254 and the pixel stays 1.
TEST(TransformPixel, TriangleRules) {
    for (const PixelCase& c : kShared) EXPECT_EQ(Draw(c, false), c.want) << c.what;
}

// Uses the same expected words as the triangle, so a row belongs in kShared only if both draws
// agree to the bit. No row there adds or subtracts an alpha source, where their rounding can part.
TEST(TransformPixel, RotatedRules) {
    for (const PixelCase& c : kShared) EXPECT_EQ(Draw(c, true), c.want) << c.what;
}

// The 16-bit add and subtract with alpha or a blend graph: the triangle
// applies the parameter's row last, the rotated drawing one product.
TEST(TransformPixel, SixteenBitAddWithAlphaDiffers) {
    // Green 62, alpha 255 (trans clear), parameter 200. Triangle:
    // 62 * 255 >> 8 = 61, then 61 * 200 / 255 = 47. Rotated: 62 * 255 * 200 >> 16 = 48.
    const PixelCase c{"565 add, alpha 255, trans clear", false,  kAlpha, 2, 200, kWhite, 0,
                      0x00FF0000u | (62u << 5),          0x0000, 0};
    // The destination is 0, so the sum is the weighted source alone, with green in bits 5 to 10.
    // The triangle drops a fraction twice, 61.76 to 61 and then 47.84 to 47; the rotation drops
    // one once, 48.25 to 48. Each draw has its own expected value, so the row's want stays 0.
    EXPECT_EQ(Draw(c, false), 47u << 5);
    EXPECT_EQ(Draw(c, true), 48u << 5);
}

}  // namespace
}  // namespace vorn
