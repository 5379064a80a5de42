// Strings in the installed Japanese faces (scripts/install-deps).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/font/font_data.h"
#include "media/font/string_core.h"
#include "media/font/string_draw.h"
#include "media/graphics/graphics_platform.h"
#include "media/softrender/soft_render.h"
#include "platform/text/text.h"
#include "tests/media/font/font_fixture.h"
#include "tests/support/thin_glyphs.h"

namespace vorn::test {
namespace {

// Runs without the fixture's fake font system, so the fonts come from the faces installed on the
// machine. Font tables and platform settings are shared by the whole process and are reset on both
// sides of a test.
class RealFaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetFontTables();
        ResetGraphicsPlatform();
        // Set after the platform reset, so that the reset cannot undo it, and before a test
        // creates its first font.
        GetGraphicsPlatform().requestedScreenBits = 32;
        SoftRenderDrawState() = SoftDrawState{};
    }
    void TearDown() override {
        ResetFontTables();
        ResetGraphicsPlatform();
    }
};

// The glyph record is a copy, because a slot's record can be overwritten when later characters are
// cached. The pen is relative to the start of the string.
struct Placed {
    int pen;
    FontGlyph glyph;
    FontChar c;
};

// Each character of text with its pen position, as the core lays it out.
std::vector<Placed> Layout(int handle, const char* text) {
    std::vector<FontChar> chars;
    int count = 0;
    // This call must come first, since it both splits the text and fills the slots read below. It
    // suits short texts only: a single call does not render an unlimited number of new glyphs.
    EXPECT_EQ(CacheStringGlyphs(handle, text, -1, &chars, &count), 0);
    const FontData* f = GetFontData(handle);
    std::vector<Placed> out;
    int pen = 0;
    for (const FontChar& c : chars) {
        const int slot = f->CharSlot[size_t(FontCharCode(c))];
        EXPECT_GE(slot, 0);
        // EXPECT_GE records the failure but goes on, so this stops a negative slot from being used
        // as an index.
        if (slot < 0) break;
        const FontGlyph& g = f->Glyphs[size_t(slot)];
        out.push_back({pen, g, c});
        pen += g.Advance + f->Spacing;
    }
    return out;
}

TEST_F(RealFaceTest, TestAndAHalfWidthLineStayInsideTheirCells) {
    const std::string lines[] = {text::Sjis("テスト"), text::Sjis("ABC ｱｲｳｴｵ 123 xyz!")};
    for (int type = 0; type < 4; ++type) {
        for (int size : {16, 24}) {
            const int h = CreateFontToHandleBody(text::Sjis("ＭＳ ゴシック"), size, -1, type, -1,
                                                 -1, 0, -1, -1);
            ASSERT_GE(h, 0);
            const FontData* f = GetFontData(h);
            for (const std::string& line : lines) {
                SCOPED_TRACE(testing::Message() << "type " << type << " size " << size << " "
                                                << text::Cp932ToUtf8(line));
                const std::vector<Placed> placed = Layout(h, line.c_str());
                // An edge adds its size on both sides, and only the types with the edge bit have
                // one.
                const int edge = (type & kFontEdge) ? 2 * f->EdgeSize : 0;
                int width = 0;
                for (const Placed& p : placed) {
                    const bool wide = p.c.Bytes[1] != 0;
                    // Only the half-width space is meant; it has no box and no ink, and its
                    // advance does not take the edge.
                    const bool space = p.c.Bytes[0] == ' ';
                    // Half-width characters take half the size, full-width the size.
                    EXPECT_EQ(p.glyph.Advance, (wide ? size : size / 2) + (space ? 0 : edge));
                    width += p.glyph.Advance;
                    if (space) continue;
                    // Not the missing-glyph box: the face has every glyph.
                    font::GlyphImage image;
                    // The face wants the lead byte in the high half, the reverse of the slot
                    // table's order: テ, bytes 0x83 0x65, is 0x8365. The casts to uint8_t keep
                    // bytes from 0x80 up, such as half-width katakana, from being sign-extended.
                    const uint16_t code =
                        wide ? uint16_t(uint8_t(p.c.Bytes[0]) << 8 | uint8_t(p.c.Bytes[1]))
                             : uint8_t(p.c.Bytes[0]);
                    // Asks the face itself, past the cache, because a box standing in for a
                    // missing glyph would pass the size checks below as well.
                    EXPECT_EQ(f->SystemFont->Glyph(code, font::GlyphFormat::kMono, &image),
                              font::GlyphResult::kOk);
                    EXPECT_GT(p.glyph.BoxWidth, 0);
                    EXPECT_GE(p.glyph.OriginX, 0);
                    EXPECT_LE(p.glyph.OriginX + p.glyph.BoxWidth, f->CellWidth);
                    EXPECT_LE(p.glyph.TopOffset + p.glyph.BoxHeight, f->CellHeight);
                }
                EXPECT_EQ(GetDrawStringWidthToHandleBody(line.c_str(), -1, h, 0), width);

                // Drawn: every pixel inside its character's box, every
                // character with ink of its own.
                const int x0 = 3, y0 = 2;
                // The spare two cells on the right and eight rows below leave room for stray
                // pixels to show up instead of being clipped away.
                TestImage image(width + 2 * f->CellWidth, f->CellHeight + 8, kMemImgXrgb32, 0);
                ASSERT_EQ(
                    DrawStringSoftware(image.get(), x0, y0, line.c_str(), 0xFFFFFF, h, 0xFF0000, 0),
                    0);
                std::vector<int> ink(placed.size(), 0);
                for (auto [x, y] : image.Differing(0)) {
                    bool inside = false;
                    for (size_t i = 0; i < placed.size(); ++i) {
                        const Placed& p = placed[i];
                        const int left = x0 + p.pen + p.glyph.OriginX;
                        const int top = y0 + p.glyph.TopOffset;
                        if (x >= left && x < left + p.glyph.BoxWidth && y >= top &&
                            y < top + p.glyph.BoxHeight) {
                            inside = true;
                            // Boxes of neighbours may overlap, so one pixel can count for more
                            // than one character; what matters is that it lies in at least one
                            // box.
                            ++ink[i];
                        }
                    }
                    EXPECT_TRUE(inside) << x << "," << y;
                    EXPECT_LT(y, y0 + f->CellHeight);
                }
                for (size_t i = 0; i < placed.size(); ++i) {
                    if (placed[i].c.Bytes[0] != ' ') {
                        EXPECT_GT(ink[i], 0) << i;
                    }
                }
            }
            DeleteFontToHandle(h);
        }
    }
}

// Thin glyphs draw in the 1-bit and the grey rendering of both faces at
// every size a game asks for, the grey ones through the cache as strongly
// as the rasteriser promises: the underscore, whose stroke the hinter
// flattens at most sizes, as a full-white row, not a faint grey one.
TEST_F(RealFaceTest, ThinGlyphsDrawAtEverySize) {
    // Failures are collected over both faces, both types and all 57 sizes, so a single run reports
    // how many combinations are lost.
    std::vector<std::string> lost;
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
        for (int type : {0, 2}) {
            for (int size = 8; size <= 64; ++size) {
                const int h = CreateFontToHandleBody(text::Sjis(face), size, -1, type, -1, -1, 0,
                                                     -1, -1);
                ASSERT_GE(h, 0);
                // The text starts at (4, 4), so a full-width glyph of this size has about its own
                // size again to spare on the right and below.
                const int side = 2 * size + 8;
                TestImage image(side, side, kMemImgXrgb32, 0);
                for (const ThinGlyph& glyph : kThinGlyphs) {
                    // One image serves all the glyphs of a size; without clearing, the ink of the
                    // last one would hide an empty draw.
                    FillMemImg(image.get(), nullptr, 0);
                    ASSERT_EQ(DrawStringSoftware(image.get(), 4, 4, text::Sjis(glyph.utf8),
                                                 0xFFFFFF, h, 0, 0),
                              0);
                    // White on black: the drawn value is 16 times the level
                    // the cache kept (L - 1, up to 15).
                    std::vector<uint8_t> levels(size_t(side) * size_t(side), 0);
                    for (int y = 0; y < side; ++y)
                        for (int x = 0; x < side; ++x) {
                            // Adding 8 rounds to the nearest multiple of 16: 240 gives 248 / 16 =
                            // 15, which stands for level 16. Level 1 is kept as 0 and cannot be
                            // told from no ink, so 0 goes back as level 0.
                            const int kept = (int(image.At(x, y) & 0xFF) + 8) / 16;
                            levels[size_t(y) * size_t(side) + size_t(x)] =
                                uint8_t(kept ? kept + 1 : 0);
                        }
                    // 1-bit text has no strength to judge, so any ink at all is enough.
                    const bool kept = type == 0 ? !image.Differing(0).empty()
                                                : KeepsPromise(levels, side, glyph.promise);
                    if (!kept)
                        lost.push_back(std::string(glyph.utf8) + " " + face + " type " +
                                       std::to_string(type) + " size " + std::to_string(size));
                }
                DeleteFontToHandle(h);
            }
        }
    }
    // The streamed values are evaluated only when the check fails, so lost.front() is not called
    // on an empty list.
    EXPECT_TRUE(lost.empty()) << lost.size() << " drew nothing or faint, e.g. " << lost.front();
}

// The largest sizes of the installed faces: their widest characters make
// the character cell, which the glyph cache holds up to 512 pixels wide.
TEST_F(RealFaceTest, LargestSizesOfTheFaces) {
    struct Case {
        const char* face;
        int largest;
    } cases[] = {{"ＭＳ ゴシック", 510}, {"ＭＳ Ｐゴシック", 510}, {"ＭＳ 明朝", 488}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The same limit holds for a size given as a negative number.
        for (int size : {c.largest, -c.largest}) {
            const int h =
                CreateFontToHandleBody(text::Sjis(c.face), size, -1, 0, -1, -1, 0, -1, -1);
            EXPECT_GE(h, 0) << size;
            DeleteFontToHandle(h);
        }
        // One more makes the widest character's cell too wide, and the font is refused outright,
        // not created with cut glyphs. 明朝 gets there at a smaller size because its widest
        // characters are wider for their size.
        EXPECT_EQ(
            CreateFontToHandleBody(text::Sjis(c.face), c.largest + 1, -1, 0, -1, -1, 0, -1, -1),
            -1);
    }
}

TEST_F(RealFaceTest, VerticalTestStaysInsideItsTurnedCells) {
    const std::string line = text::Sjis("テスト");
    const int h = CreateFontToHandleBody(text::Sjis("ＭＳ ゴシック"), 16, -1, 0, -1, -1, 0, -1, -1);
    ASSERT_GE(h, 0);
    const FontData* f = GetFontData(h);
    const std::vector<Placed> placed = Layout(h, line.c_str());
    // Stops here on a wrong count, as the loops below take one box for each of the three
    // characters.
    ASSERT_EQ(placed.size(), 3u);
    const int x0 = 2, y0 = 3;
    TestImage image(f->CellHeight + 8, 3 * 16 + 8, kMemImgXrgb32, 0);
    int size[2] = {};
    DrawStringCore(1, x0, y0, 0, 1, 1, line.c_str(), 0xFFFFFF, image.get(), nullptr, 1, h, 0, -1, 1,
                   size);
    // Turned text is one cell height across, and its length runs down the image: three full-width
    // advances of 16.
    EXPECT_EQ(size[0], f->CellHeight);
    EXPECT_EQ(size[1], 48);
    std::vector<int> ink(placed.size(), 0);
    for (auto [x, y] : image.Differing(0)) {
        bool inside = false;
        for (size_t i = 0; i < placed.size(); ++i) {
            const FontGlyph& g = placed[i].glyph;
            // Turned clockwise, a glyph's bottom faces left, so the left side is measured back
            // from the far side of the column. In a cell 16 high, a box 11 high with top offset 1
            // starts 16 - 1 - 11 = 4 from x0. The pen and origin run downwards, and width and
            // height change places in the test below.
            const int left = x0 + f->CellHeight - g.TopOffset - g.BoxHeight;
            const int top = y0 + placed[i].pen + g.OriginX;
            if (x >= left && x < left + g.BoxHeight && y >= top && y < top + g.BoxWidth) {
                inside = true;
                ++ink[i];
            }
        }
        EXPECT_TRUE(inside) << x << "," << y;
        // Holds for the whole column, whichever box a pixel belongs to.
        EXPECT_GE(x, x0);
        EXPECT_LT(x, x0 + f->CellHeight);
    }
    for (int n : ink) EXPECT_GT(n, 0);
}

TEST_F(RealFaceTest, WindowsFaceNamesGiveJapaneseFaces) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAゴシック"},     {"ＭＳ 明朝", "IPA明朝"},
        {"ＭＳ Ｐゴシック", "IPA Pゴシック"}, {"ＭＳ Ｐ明朝", "IPA P明朝"},
        {"存在しない書体", "IPAゴシック"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const int h = CreateFontToHandleBody(text::Sjis(c.face), 16, -1, 0, -1, -1, 0, -1, -1);
        ASSERT_GE(h, 0);
        // The family shows which face was really opened, and an unknown name falls back to the
        // gothic one. FaceName keeps the name that was asked for.
        EXPECT_EQ(GetFontData(h)->SystemFont->Metrics().family, text::Sjis(c.family));
        EXPECT_EQ(GetFontData(h)->FaceName, text::Sjis(c.face));
        DeleteFontToHandle(h);
    }
    // The listing gives the Japanese names that game data compare with.
    std::vector<char> names(size_t(kFontNameBytes) * 256);
    // Each name takes a fixed kFontNameBytes in the buffer and is read up to its terminating zero.
    // A count of zero or less leaves gothic false, so a failed listing fails the test too.
    const int count = EnumFontNameBody(names.data(), 256, 1);
    bool gothic = false;
    for (int i = 0; i < count; ++i)
        gothic |= text::Sjis("IPAゴシック") == std::string(&names[size_t(i) * kFontNameBytes]);
    EXPECT_TRUE(gothic);
}

}  // namespace
}  // namespace vorn::test
