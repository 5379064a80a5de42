/*
 * Draws short strings into small in-memory images and compares the pixels with positions worked
 * out by hand from the fake font system's glyphs. A test sets the shared draw state or platform
 * settings, makes a font, draws through the software calls, the core or the front-end entries, and
 * reads the image back with At, Differing and BoundsOf. Where the screen depth matters it is set
 * before the font is made, because the font's text surface takes its format from it. Further tests
 * check the ink tables directly and hold the vector loops against the plain ones.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "media/font/entries.h"
#include "media/font/text_pixels.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"
#include "tests/media/font/font_fixture.h"

namespace vorn::test {
namespace {

// The double's glyph of a single-byte character at size 16: a 6 x 11 box
// one right of the pen and one below the top, its top-left pixel empty;
// advance 8.
constexpr int kBoxW = 6, kBoxH = 11;

// Right and bottom are exclusive. The starting values lie outside any image, so the first pixel
// replaces all four; with no pixels, count stays 0 and right stays -1.
struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};
Bounds BoundsOf(const std::vector<std::pair<int, int>>& pixels) {
    Bounds b;
    for (auto [x, y] : pixels) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
        ++b.count;
    }
    return b;
}

// The pen at (10, 5) plus origin 1 and top offset 1 gives (11, 6). The ink is 6 * 11 - 1 = 65
// pixels, the missing one being the box's top-left.
TEST_F(FontTest, PlainGlyphLandsAtItsOriginAndTopOffset) {
    const int h = MakeFont();
    TestImage image(64, 32, kMemImgXrgb32, 0);
    ASSERT_EQ(DrawStringSoftware(image.get(), 10, 5, "A", 0xFFFFFF, h, 0, 0), 0);
    const Bounds b = BoundsOf(image.Differing(0));
    EXPECT_EQ(b.left, 11);
    EXPECT_EQ(b.top, 6);
    EXPECT_EQ(b.right, 11 + kBoxW);
    EXPECT_EQ(b.bottom, 6 + kBoxH);
    EXPECT_EQ(b.count, kBoxW * kBoxH - 1);
    EXPECT_EQ(image.At(11, 6), 0u);
    EXPECT_EQ(image.At(12, 7), 0xFFFFFFu);
    // The second character starts one advance on.
    TestImage two(64, 32, kMemImgXrgb32, 0);
    DrawStringSoftware(two.get(), 10, 5, "AA", 0xFFFFFF, h, 0, 0);
    // The second box starts at 10 + 8 + 1 = 19. The first ends at 17, so they do not overlap and
    // the ink is exactly doubled.
    EXPECT_EQ(two.At(19, 6), 0u);
    EXPECT_EQ(two.At(20, 7), 0xFFFFFFu);
    EXPECT_EQ(BoundsOf(two.Differing(0)).count, 2 * (kBoxW * kBoxH - 1));
}

TEST_F(FontTest, VerticalGlyphIsTurnedClockwise) {
    const int h = MakeFont();
    TestImage image(64, 64, kMemImgXrgb32, 0);
    int size[2] = {};
    DrawStringCore(1, 10, 5, 0, 1, 1, "A", 0xFFFFFF, image.get(), nullptr, 1, h, 0, -1, 1, size);
    const Bounds b = BoundsOf(image.Differing(0));
    // x from 10 + 16 - 1 - 11, y from 5 + 0 + 1; 11 wide, 6 tall.
    EXPECT_EQ(b.left, 14);
    EXPECT_EQ(b.top, 6);
    EXPECT_EQ(b.right, 14 + kBoxH);
    EXPECT_EQ(b.bottom, 6 + kBoxW);
    // The glyph's top-left pixel goes to the turned box's top-right.
    EXPECT_EQ(image.At(14 + kBoxH - 1, 6), 0u);
    // The glyph's bottom-left pixel, which has ink, ends up at the top-left of the turned box.
    EXPECT_EQ(image.At(14, 6), 0xFFFFFFu);
    // In vertical text the second extent is the length along the pen, here one advance of 8.
    EXPECT_EQ(size[1], 8);
}

TEST_F(FontTest, BrightDarkensTheText) {
    const int h = MakeFont();
    // Bright scales each colour part of the text: white at 0x80 comes out as 0x80 in all three.
    SoftRenderDrawState().Bright = 0x808080;
    TestImage image(32, 32, kMemImgXrgb32, 0);
    DrawStringSoftware(image.get(), 0, 0, "A", 0xFFFFFF, h, 0, 0);
    EXPECT_EQ(image.At(2, 2), 0x808080u);
}

TEST_F(FontTest, KeepBackgroundZeroClearsUncoveredCellPixels) {
    const int h = MakeFont();
    TestImage image(32, 32, kMemImgXrgb32, 0, 0x123456);
    // The 0 after the null pointer turns off keeping the background; the other core calls here
    // pass 1. The glyph's empty pixel at (1, 1) is then written as 0 and not left at 0x123456,
    // while pixels away from the text are untouched.
    DrawStringCore(1, 0, 0, 0, 1, 1, "A", 0xFFFFFF, image.get(), nullptr, 0, h, 0, -1, 0, nullptr);
    EXPECT_EQ(image.At(1, 1), 0u);
    EXPECT_EQ(image.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(image.At(20, 20), 0x123456u);
}

TEST_F(FontTest, FullWidthSpaceDrawsNothing) {
    const int h = MakeFont();
    TestImage image(64, 32, kMemImgXrgb32, 0);
    DrawStringSoftware(image.get(), 0, 0,
                       "\x81\x40"
                       " ",
                       0xFFFFFF, h, 0, 0);
    EXPECT_TRUE(image.Differing(0).empty());
}

TEST_F(FontTest, MissingGlyphDrawsNothingAndTheNextOneGoesOn) {
    fake_.missing.insert('b');
    const int h = MakeFont();
    TestImage image(64, 32, kMemImgXrgb32, 0);
    DrawStringSoftware(image.get(), 0, 0, "bA", 0xFFFFFF, h, 0, 0);
    const Bounds b = BoundsOf(image.Differing(0));
    // The missing b still moves the pen by 8, so A's box starts at 8 + 1 = 9.
    EXPECT_EQ(b.left, 9);
    EXPECT_EQ(b.count, kBoxW * kBoxH - 1);
}

// A glyph the face fails to render is logged and draws nothing, in 1-bit
// and anti-aliased text alike; the text goes on past it.
TEST_F(FontTest, FailingGlyphIsLoggedDrawsNothingAndTheTextGoesOn) {
    fake_.failing.insert('c');
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        // Both passes expect the same message, so the log is emptied to keep the first pass from
        // satisfying the second.
        Lines().clear();
        // A new font has an empty cache, so the failing glyph is really asked for again.
        const int h = MakeFont(16, type);
        TestImage image(64, 32, kMemImgXrgb32, 0);
        EXPECT_EQ(DrawStringSoftware(image.get(), 0, 0, "cA", 0xFFFFFF, h, 0, 0), 0);
        EXPECT_TRUE(Logged("GetGlyphOutline 関数が失敗しました"));
        const Bounds b = BoundsOf(image.Differing(0));
        EXPECT_EQ(b.left, 9);
        EXPECT_EQ(b.count, kBoxW * kBoxH - 1);
        DeleteFontToHandle(h);
    }
}

TEST_F(FontTest, DrawAreaClips) {
    const int h = MakeFont();
    // The right side is exclusive: of the box from 11 to 17 only columns 11 and 12 remain.
    SoftRenderDrawState().DrawArea = Rect{0, 0, 13, 100};
    TestImage image(64, 32, kMemImgXrgb32, 0);
    DrawStringSoftware(image.get(), 10, 0, "A", 0xFFFFFF, h, 0, 0);
    const Bounds b = BoundsOf(image.Differing(0));
    EXPECT_EQ(b.right, 13);
    // Far outside the image: nothing, no fault.
    EXPECT_EQ(DrawStringSoftware(image.get(), -2000000000, 5, "A", 0xFFFFFF, h, 0, 0), 0);
    EXPECT_EQ(DrawStringSoftware(image.get(), 5, 2000000000, "A", 0xFFFFFF, h, 0, 0), 0);
    // Adding an advance to this x, or an offset to it, would pass the range of int. Nothing is
    // drawn, but the width is still the full 2 * 8 = 16.
    EXPECT_EQ(DrawStringCore(1, INT_MAX - 3, INT_MIN + 2, 0, 1, 1, "AA", 0xFFFFFF, image.get(),
                             nullptr, 1, h, 0, -1, 1, nullptr),
              16);
    EXPECT_EQ(BoundsOf(image.Differing(0)).count, b.count);
}

// An edged font draws through the text surface at 32 bits (same format as
// the target) and straight at 16 bits: the same pixels either way.
TEST_F(FontTest, EdgeDrawnUnderTheGlyphInTheEdgeColour) {
    for (int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        // The font must be made after the depth is set, or it would keep a text surface in the
        // previous depth's format and both passes would take the same way.
        ResetFontTables();
        GetGraphicsPlatform().requestedScreenBits = depth;
        const int h = MakeFont(16, 1, 1);
        TestImage image(64, 32, kMemImgXrgb32, 0, 0x000080);
        ASSERT_EQ(DrawStringSoftware(image.get(), 0, 0, "A", 0xFFFFFF, h, 0xFF0000, 0), 0);
        int text = 0, edge = 0;
        for (auto [x, y] : image.Differing(0x000080)) {
            text += image.At(x, y) == 0xFFFFFF;
            edge += image.At(x, y) == 0xFF0000;
        }
        EXPECT_EQ(text, kBoxW * kBoxH - 1);
        // The 8 x 13 box less the glyph and its empty corner.
        EXPECT_EQ(edge, 8 * 13 - (kBoxW * kBoxH - 1) - 1);
        EXPECT_EQ(image.At(2, 2), 0xFF0000u);  // the glyph's empty pixel
        EXPECT_EQ(image.At(1, 1), 0x000080u);  // the box's corner
        EXPECT_EQ(image.At(3, 3), 0xFFFFFFu);
    }
}

TEST_F(FontTest, AntialiasedLevelsGoToTheAlphaPartOrAreMixed) {
    const int h = MakeFont(16, 2);
    // The last argument gives the image an alpha part. There the colour is stored whole beside its
    // coverage; without it, as in the next image, the colour is mixed with the background, and
    // white over black becomes 240.
    TestImage alpha(32, 32, kMemImgXrgb32, 1);
    DrawStringSoftware(alpha.get(), 0, 0, "A", 0xFFFFFF, h, 0, 0);
    EXPECT_EQ(alpha.At(2, 2), 0xF0FFFFFFu);  // level 16 is stored 15: alpha 240
    EXPECT_EQ(alpha.At(1, 1), 0u);
    TestImage plain(32, 32, kMemImgXrgb32, 0);
    DrawStringSoftware(plain.get(), 0, 0, "A", 0xFFFFFF, h, 0, 0);
    EXPECT_EQ(plain.At(2, 2), 0xF0F0F0u);
    TestImage r565(32, 32, kMemImg565, 0);
    // The colour is passed in the target's own format, so red is 0xF800 here.
    DrawStringSoftware(r565.get(), 0, 0, "A", 0xF800, h, 0, 0);
    EXPECT_EQ(r565.At(2, 2), uint32_t((240 >> 3) << 11));  // red 255 at alpha 240
    TestImage a565(32, 32, kMemImg565, 1);
    DrawStringSoftware(a565.get(), 0, 0, "A", 0xFFFF, h, 0, 0);
    // At returns the alpha above the 16 colour bits.
    EXPECT_EQ(a565.At(2, 2), 0xF0FFFFu);
}

// The inks are kept from one string to the next; each draw must still get
// its own colour, target format and font type.
TEST_F(FontTest, ConsecutiveStringsEachGetTheirOwnInks) {
    const int plainFont = MakeFont(16, 0), smoothFont = MakeFont(16, 2);
    // The order matters, since consecutive cases differ in colour, font type or target alpha, and
    // some return to an earlier setting. Inks kept for too long, or looked up by colour alone,
    // would show up as the previous case's value.
    struct Case {
        int alpha;
        uint32_t colour;
        // The smooth cases expect 0xF0 for the full part because the strongest level is drawn at
        // alpha 240, while 1-bit text is drawn at full strength.
        bool smooth;
        int x, y;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0xFFFFFF, false, 3, 3, 0xFFFFFF}, {0, 0xFF0000, false, 3, 3, 0xFF0000},
        {0, 0xFFFFFF, false, 3, 3, 0xFFFFFF}, {0, 0xFF0000, true, 2, 2, 0xF00000},
        {1, 0xFF0000, true, 2, 2, 0xF0FF0000}, {0, 0xFF0000, true, 2, 2, 0xF00000},
        {0, 0x0000FF, false, 3, 3, 0x0000FF},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        TestImage image(32, 32, kMemImgXrgb32, c.alpha);
        DrawStringSoftware(image.get(), 0, 0, "A", c.colour, c.smooth ? smoothFont : plainFont, 0, 0);
        EXPECT_EQ(image.At(c.x, c.y), c.expected);
    }
}

TEST(TextInk, TypeThreeMixesBodyAndEdge) {
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    TextInkTable t;
    // The low four bits are the body and the high four the edge. 0x03 is body alone, white at 3 *
    // 16 = 48, and 0x10 is edge alone, black at 16. A full body is raised from 240 to 255 and
    // hides the edge, so 0x0F and 0xFF give the same ink.
    BuildTextInkTable(&t, 3, white, black);
    struct Case {
        int value;
        TextInk want;
    } cases[] = {
        {0x00, {0, 0, 0, 0}},
        {0x0F, {255, 255, 255, 255}},
        {0xFF, {255, 255, 255, 255}},
        {0xF0, {0, 0, 0, 240}},
        {0x10, {0, 0, 0, 16}},
        {0x5A, {220, 220, 220, 185}},  // a = 160 + 5 * 5; 255 * 160 / 185
        {0x03, {255, 255, 255, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TextInk& i = t.ink[c.value];
        EXPECT_EQ(i.r, c.want.r);
        EXPECT_EQ(i.g, c.want.g);
        EXPECT_EQ(i.b, c.want.b);
        EXPECT_EQ(i.a, c.want.a);
    }
    // Rebuilding the same table must also clear what the new type does not use: entry 16 had alpha
    // 16 as a type 3 value and has to be 0 now.
    BuildTextInkTable(&t, 2, white, black);
    EXPECT_EQ(t.ink[1].a, 16);
    EXPECT_EQ(t.ink[15].a, 240);
    EXPECT_EQ(t.ink[16].a, 0);
    // Type 1 knows only 1 for the body and 2 for the edge. Entry 3 still held alpha 48 from type
    // 2, so its 0 shows that the old ink is gone.
    BuildTextInkTable(&t, 1, white, black);
    EXPECT_EQ(t.ink[2].r, 0);
    EXPECT_EQ(t.ink[2].a, 255);
    EXPECT_EQ(t.ink[3].a, 0);
}

TEST_F(FontTest, BlendedTextGoesThroughTheTextSurface) {
    GetGraphicsPlatform().requestedScreenBits = 32;
    SoftRenderDrawState().BlendMode = kBlendAlpha;
    SoftRenderDrawState().BlendParam = 128;
    const int h = MakeFont();
    // Black text on white: the surface's transparent colour must not be 0.
    TestImage image(32, 32, kMemImgXrgb32, 0, 0xFFFFFF);
    ASSERT_EQ(DrawStringSoftware(image.get(), 0, 0, "A", 0x000000, h, 0, 0), 0);
    const uint32_t mixed = image.At(2, 2);
    // Black at 128 / 255 over white leaves about 127; the range allows for the renderer's
    // rounding.
    EXPECT_GE(mixed & 0xFF, 126u);
    EXPECT_LE(mixed & 0xFF, 129u);
    EXPECT_EQ(image.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(BoundsOf(image.Differing(0xFFFFFF)).count, kBoxW * kBoxH - 1);
    // With a key of 0, black text would count as transparent and vanish when the surface is copied
    // to the target.
    EXPECT_NE(GetFontData(h)->TextSurfaceKey, 0u);
}

TEST_F(FontTest, ExtendStringScalesTheRenderedText) {
    GetGraphicsPlatform().requestedScreenBits = 32;
    const int h = MakeFont();
    TestImage image(64, 64, kMemImgXrgb32, 0);
    ASSERT_EQ(DrawExtendStringSoftware(image.get(), 10, 10, 2.0, 2.0, "A", 0xFFFFFF, h, 0, 0), 0);
    const Bounds b = BoundsOf(image.Differing(0));
    // The offset inside the cell is scaled along with the glyph: 10 + 2 * 1 = 12. Each source
    // pixel becomes a 2 x 2 block, so the ink is 4 * 65 = 260, and the empty top-left pixel covers
    // (12, 12) to (13, 13).
    EXPECT_EQ(b.left, 12);
    EXPECT_EQ(b.top, 12);
    EXPECT_EQ(b.right, 12 + 2 * kBoxW);
    EXPECT_EQ(b.bottom, 12 + 2 * kBoxH);
    EXPECT_EQ(b.count, 4 * (kBoxW * kBoxH - 1));
    EXPECT_EQ(image.At(13, 13), 0u);
    // Rates that are not positive draw nothing; huge ones stay inside.
    TestImage other(64, 64, kMemImgXrgb32, 0);
    EXPECT_EQ(DrawExtendStringSoftware(other.get(), 0, 0, 0.0, 1.0, "A", 0xFFFFFF, h, 0, 0), 0);
    EXPECT_EQ(DrawExtendStringSoftware(other.get(), 0, 0, -1.0, 1.0, "A", 0xFFFFFF, h, 0, 0), 0);
    EXPECT_TRUE(other.Differing(0).empty());
    // The scaled extents are far beyond the range of int, yet the call has to succeed without
    // writing outside the image.
    EXPECT_EQ(DrawExtendStringSoftware(other.get(), 0, 0, 1e9, 1e9, "A", 0xFFFFFF, h, 0, 0), 0);
}

// A target is refused with -1 when its pixel format is not one for text, when it is null, or when
// it is a zeroed description without pixels.
TEST_F(FontTest, RefusedTargets) {
    const int h = MakeFont();
    TestImage bytes(16, 16, kMemImgByte, 0);
    EXPECT_EQ(DrawStringSoftware(bytes.get(), 0, 0, "A", 0xFFFFFF, h, 0, 0), -1);
    EXPECT_EQ(DrawStringSoftware(nullptr, 0, 0, "A", 0xFFFFFF, h, 0, 0), -1);
    MemImg empty{};
    EXPECT_EQ(DrawStringSoftware(&empty, 0, 0, "A", 0xFFFFFF, h, 0, 0), -1);
}

TEST_F(FontTest, FrontEndTargetAndTheEntries) {
    // Static, so that the lambda below can reach it without a capture. It outlives the image it
    // points to and is therefore set back to null at the end.
    static TestImage* target = nullptr;
    TestImage image(64, 32, kMemImgXrgb32, 0);
    EXPECT_EQ(DrawStringToHandleBody(0, 0, "A", 0xFFFFFF, MakeFont(), 0, 0), -1);  // no target
    target = &image;
    GetFontHost().drawTarget = [] { return target->get(); };
    EXPECT_EQ(DrawStringToHandleBody(0, 0, "A", 0xFFFFFF, 12345, 0, 0), -1);
    EXPECT_TRUE(Logged("フォントハンドル値が異常です"));
    EXPECT_EQ(DrawStringToHandleBody(0, 0, "", 0xFFFFFF, 12345, 0, 0), 0);
    ASSERT_EQ(DrawString(0, 0, "A", 0xFFFFFF, 0), 0);
    EXPECT_EQ(image.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(DrawFormatString(20, 0, 0xFFFFFF, "%d", 7), 0);
    // The pen at 20 plus origin 1, and one more to step past the glyph's empty corner.
    EXPECT_EQ(image.At(22, 2), 0xFFFFFFu);
    EXPECT_EQ(GetDrawStringWidth("abc", -1, 0), 24);
    // The limit of 2 counts characters: two of the three at 8 each.
    EXPECT_EQ(GetDrawStringWidthToHandle("abc", 2, GetDefaultFontHandle(), 0), 16);
    const int f = CreateFontToHandle("", 24, -1, -1, -1, -1, 0, -1, 0);
    EXPECT_EQ(GetFontSizeToHandle(f), 24);
    EXPECT_EQ(DrawExtendStringToHandle(40, 0, 1.0, 1.0, "A", 0xFFFFFF, f, 0, 0), 0);
    EXPECT_EQ(SetFontSize(20), 0);
    EXPECT_EQ(SetFontThickness(3), 0);
    EXPECT_EQ(ChangeFontType(0), 0);
    EXPECT_EQ(ChangeFont("", -1), 0);
    // The calls after SetFontSize change other settings, and the size of 20 has to survive them.
    EXPECT_EQ(GetFontSizeToHandle(GetDefaultFontHandle()), 20);
    EXPECT_EQ(InitFontToHandle(), 0);
    // InitFontToHandle drops the fonts that were created, so a handle obtained earlier is no
    // longer valid.
    EXPECT_EQ(IsFontHandleValid(f), 0);
    target = nullptr;
}

// Counts the strings the OpenGL path was given.
class CountingTexturePath final : public DrawPath {
  public:
    // Returning 0 reports success, which the entries pass on to their caller. The handle is
    // recorded to show which font the string came with.
    int DrawString(const StringDraw& s) override {
        fonts.push_back(s.font);
        return 0;
    }
    std::vector<int> fonts;
};

TEST_F(FontTest, StringEntriesGoThroughTheDrawingFrontEnd) {
    static TestImage* target = nullptr;
    TestImage image(64, 32, kMemImgXrgb32, 0);
    target = &image;
    GetFontHost().drawTarget = [] { return target->get(); };
    const int h = MakeFont();
    // An empty draw area draws nothing and is no failure, not even for a bad
    // handle.
    GetDrawState().emptyArea = 1;
    EXPECT_EQ(DrawStringToHandleBody(0, 0, "A", 0xFFFFFF, h, 0, 0), 0);
    EXPECT_EQ(DrawExtendStringToHandleBody(0, 0, 2, 2, "A", 0xFFFFFF, 12345, 0, 0), 0);
    EXPECT_TRUE(image.Differing(0).empty());
    EXPECT_FALSE(Logged("フォントハンドル値が異常です"));
    GetDrawState().emptyArea = 0;
    EXPECT_EQ(DrawExtendStringToHandleBody(0, 0, 2, 2, "A", 0xFFFFFF, 12345, 0, 0), -1);
    EXPECT_TRUE(Logged("フォントハンドル値が異常です"));
    // While OpenGL draws, the text goes to its path and not into the image.
    auto opengl = std::make_shared<CountingTexturePath>();
    // The path alone is not enough: the test also turns on 3D in the creation settings and on the
    // platform before the strings go there.
    SetDrawPath(kPathTexture, opengl);
    GetGraphCreateSettings().use3D = 1;
    GetGraphicsPlatform().direct3D = true;
    EXPECT_EQ(DrawStringToHandleBody(0, 0, "A", 0xFFFFFF, h, 0, 0), 0);
    EXPECT_EQ(DrawExtendStringToHandleBody(0, 0, 2, 2, "A", 0xFFFFFF, h, 0, 0), 0);
    // Both the plain and the scaled entry arrive, in call order and with the caller's handle.
    EXPECT_EQ(opengl->fonts, (std::vector<int>{h, h}));
    EXPECT_TRUE(image.Differing(0).empty());
    SetDrawPath(kPathTexture, nullptr);
    GetGraphicsPlatform().direct3D = false;
    // With the path gone and 3D off on the platform, the same call draws into the image again, so
    // the choice is made at each draw.
    EXPECT_EQ(DrawExtendStringToHandleBody(0, 0, 2, 2, "A", 0xFFFFFF, h, 0, 0), 0);
    EXPECT_FALSE(image.Differing(0).empty());
    // The creation settings are shared by the process, and use3D is still set from above.
    ResetGraphCreateSettings();
    target = nullptr;
}

TEST_F(FontTest, StringOnAGraph) {
    GetGraphicsPlatform().started = true;
    // Keeps the graph's pixels in a plain memory image, which the test can read directly.
    GetGraphicsPlatform().softwareRender = true;
    GetGraphicsPlatform().requestedScreenBits = 32;
    const int graph = MakeGraphBody(32, 32, 1);
    ASSERT_GE(graph, 0);
    FillGraphBody(graph, 0, 0, 0, 255);
    const int h = MakeFont();
    ASSERT_EQ(DrawStringToGraphBody(graph, 0, 0, "A", 0xFFFFFF, h, 0, 0), 0);
    const GraphData* g = GetGraphData(graph);
    const SurfaceData* d = GetSurfaceData(g->Parts[0].handle);
    ASSERT_NE(d, nullptr);
    const MemImg& m = d->SoftImage;
    auto at = [&](int x, int y) {
        // Reads four bytes per pixel, which holds because 32 bits were asked for before the graph
        // was made. The mask drops the alpha part, so only the colour is compared.
        return reinterpret_cast<const uint32_t*>(m.Pixels + y * m.Pitch)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(2, 2), 0xFFFFFFu);
    EXPECT_EQ(at(1, 1), 0u);
    EXPECT_EQ(DrawStringToGraphBody(-1, 0, 0, "A", 0xFFFFFF, h, 0, 0), -1);
    EXPECT_EQ(DrawStringToGraphBody(graph, 0, 0, "A", 0xFFFFFF, -1, 0, 0), -1);
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// The vector loops against the plain ones, on glyphs of every level over a
// background of every colour, at every offset of the four-pixel steps.
TEST_F(FontTest, VectorLoopsGiveThePlainLoopsPixels) {
    // A fixed seed gives the same glyphs and backgrounds on every run, so a difference can be
    // reproduced. The multiplication wraps, which is defined for unsigned values, and the shift
    // drops the low bits, which repeat soonest in such a generator.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int c = 'A'; c <= 'Z'; ++c) {
        font::GlyphImage g =
            font::FakeFontSystem::RuleGlyph(uint16_t(c), 16, font::GlyphFormat::kGray17);
        // Widths from 5 to 13, so rows end at every remainder of a four-pixel step. A box wider
        // than its advance runs into the next one, and later glyphs are then mixed over earlier
        // ones.
        g.width = 5 + c % 9;
        g.levels.resize(size_t(g.width) * size_t(g.height));
        // 0 to 16, the whole range of a 17-level glyph.
        for (uint8_t& level : g.levels) level = uint8_t(next() % 17);
        // Replaced before the fonts are made, because a glyph already in the cache would not be
        // rendered again.
        fake_.glyphs[uint16_t(c)] = g;
    }
    for (int type : {2, 3}) {
        const int h = MakeFont(16, type);
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "type " << type << " x " << x);
            // 26 letters at 8 or more each need at least 208 pixels, so the text also runs over
            // the right side of the image and the loops are compared on cut glyphs too.
            TestImage plain(160, 24, kMemImgXrgb32, 0), vector(160, 24, kMemImgXrgb32, 0);
            for (int py = 0; py < 24; ++py)
                for (int px = 0; px < 160; ++px) {
                    const uint32_t colour = next();
                    reinterpret_cast<uint32_t*>(plain.get()->Pixels + py * plain.get()->Pitch)[px] =
                        colour;
                    reinterpret_cast<uint32_t*>(vector.get()->Pixels +
                                                py * vector.get()->Pitch)[px] = colour;
                }
            // Both start from the same background.
            for (int py = 0; py < 24; ++py)
                std::memcpy(plain.get()->Pixels + py * plain.get()->Pitch,
                            vector.get()->Pixels + py * vector.get()->Pitch, 160 * 4);
            const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            // The switch is global and stays as set until changed. Both draws use the same font,
            // so they read the same cached cells and only the loops differ.
            SetTextVectorLoops(0);
            DrawStringCore(1, x, 2, 0, 1, 1, text, 0x3366CC, plain.get(), nullptr, 1, h, 0xF08010,
                           -1, 0, nullptr);
            SetTextVectorLoops(1);
            DrawStringCore(1, x, 2, 0, 1, 1, text, 0x3366CC, vector.get(), nullptr, 1, h, 0xF08010,
                           -1, 0, nullptr);
            int differing = 0;
            for (int py = 0; py < 24; ++py)
                for (int px = 0; px < 160; ++px) differing += plain.At(px, py) != vector.At(px, py);
            // Counted and checked once, so that a broken loop gives one failure for each offset
            // instead of thousands.
            EXPECT_EQ(differing, 0);
        }
    }
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// Blended strings at both screen depths: the text surface has the target's
// format (with its alpha part for anti-aliased fonts) and the renderer
// blends it at half strength.
TEST_F(FontTest, BlendedTextAtBothDepths) {
    struct Case {
        int depth, formatIndex, type;
        // White in the target's own format, the form in which the draw call takes its colour.
        uint32_t white;
    } cases[] = {
        {32, kMemImgXrgb32, 0, 0xFFFFFF},
        {32, kMemImgXrgb32, 2, 0xFFFFFF},
        {16, kMemImg565, 0, 0xFFFF},
        {16, kMemImg565, 2, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " type " << c.type);
        // Drops the previous case's font, so the new one gets a text surface for the depth set
        // next.
        ResetFontTables();
        GetGraphicsPlatform().requestedScreenBits = c.depth;
        SoftRenderDrawState().BlendMode = kBlendAlpha;
        SoftRenderDrawState().BlendParam = 128;
        const int h = MakeFont(16, c.type);
        ASSERT_EQ(GetFontData(h)->TextSurface->FormatIndex, c.formatIndex);
        // Anti-aliased text needs its coverage carried to the blend, so the surface has an alpha
        // part; 1-bit text does without.
        EXPECT_EQ(GetFontData(h)->TextSurface->UseAlpha, c.type == 2 ? 1 : 0);
        TestImage image(32, 32, c.formatIndex, 0);
        ASSERT_EQ(DrawStringSoftware(image.get(), 0, 0, "A", c.white, h, 0, 0), 0);
        const uint32_t p = image.At(2, 2);
        // Blue at half strength (type 2 also at 240 / 255 of its coverage).
        const int blue = c.formatIndex == kMemImg565 ? int(p & 31) * 255 / 31 : int(p & 255);
        // Type 2 starts from 240 instead of 255, so half of it is about 120, and the lower limit
        // leaves room for rounding in five bits.
        EXPECT_GE(blue, c.type == 2 ? 110 : 120);
        EXPECT_LE(blue, 135);
        EXPECT_EQ(image.At(1, 1), 0u);
        EXPECT_EQ(BoundsOf(image.Differing(0)).count, kBoxW * kBoxH - 1);
    }
}

}  // namespace
}  // namespace vorn::test
