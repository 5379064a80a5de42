/*
 * Checks how Windows face names and Shift-JIS character codes are translated, then how glyphs come
 * out of a face, first with a fake font system and then with the installed Japanese faces. Names
 * are written here in UTF-8 and go through S into a FaceRequest; Current().Open turns that into a
 * face, and the face's Glyph call fills a GlyphImage with levels, origin and advance. The FakeFont
 * test swaps what Current() returns, while the RealFont tests use it as it stands and so depend on
 * the faces installed on the machine.
 */
#include "platform/font/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/font/fake_font.h"
#include "platform/text/text.h"
#include "tests/support/thin_glyphs.h"

namespace vorn::font {
namespace {

std::string S(const char* utf8) {
    return text::Sjis(utf8);
}

// The lookup is by whole name: leaving out the space of "ＭＳ ゴシック" is enough to get the empty
// string, which is also the answer for unknown and empty names.
TEST(FontNames, WindowsFacesMapToTheInstalledJapaneseFaces) {
    struct Case {
        const char* windows;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS Gothic", "IPAGothic"},
        {"Arial", ""},
        {"ＭＳゴシック", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(WindowsFaceFamily(S(c.windows)), c.family);
    }
}

TEST(FontNames, CharactersToUnicode) {
    struct Case {
        // A single-byte character is its own value; a double-byte one has its lead byte in the
        // high half, so 0x83 0x65 is 0x8365. The result 0 stands for no character.
        uint16_t code;
        char32_t want;
    } cases[] = {
        {0x41, U'A'},        {0xB1, U'\uFF71'}, {0x8365, U'\u30C6'},
        {0x8140, U'\u3000'}, {0x81, 0},  // a lone lead byte
        {0x80, 0},                       // no character in code page 932
        {0x85A0, 0},                     // an unassigned double-byte code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CharToUnicode(c.code), c.want);
    }
}

TEST(FakeFont, RulesAndOverrides) {
    FakeFontSystem fake;
    // Declared after fake, so it is destroyed first, while the fake it refers to still exists.
    ScopedFontSystem scoped(fake);
    EXPECT_EQ(&Current(), &fake);
    FaceRequest r;
    r.height = 20;
    auto face = Current().Open(r);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->Metrics().ascent, 15);
    EXPECT_EQ(face->Metrics().height, 20);
    GlyphImage g;
    // At height 20 a single-byte character advances half the height, 10, and the double-byte one
    // below advances the full 20.
    EXPECT_EQ(face->Glyph('A', GlyphFormat::kGray17, &g), GlyphResult::kOk);
    EXPECT_EQ(g.advance, 10);
    EXPECT_EQ(g.width, 8);
    EXPECT_EQ(g.levels[0], 0);
    EXPECT_EQ(g.levels[1], 16);
    EXPECT_EQ(face->Glyph(0x8365, GlyphFormat::kMono, &g), GlyphResult::kOk);
    EXPECT_EQ(g.advance, 20);
    EXPECT_EQ(g.levels[1], 1);
    // The face is already open here, so the fake has to look at this set when a glyph is asked
    // for, not when the face is opened.
    fake.missing.insert('B');
    EXPECT_EQ(face->Glyph('B', GlyphFormat::kMono, &g), GlyphResult::kMissing);
    // g still carries the result of the previous call, so a zero width shows that a missing glyph
    // overwrites the image and leaves no stale one behind.
    EXPECT_EQ(g.width, 0);
    // The two kOk calls count as rendered; the missing 'B' does not.
    EXPECT_EQ(fake.rendered, 2);
    fake.noFaces = true;
    EXPECT_EQ(Current().Open(r), nullptr);
}

// The real faces installed by scripts/install-deps.
class RealFont : public ::testing::Test {
  protected:
    // The sign of height matters: positive asks for a cell height, negative for an em height. The
    // result can be null, so check it before use.
    static std::unique_ptr<Face> Open(const char* utf8Name, int height, int weight = 400) {
        FaceRequest r;
        r.name = utf8Name ? S(utf8Name) : "";
        r.height = height;
        r.weight = weight;
        return Current().Open(r);
    }
};

// Unlike WindowsFaceFamily, which answers an unknown name with an empty string, opening one still
// yields a face. The family reported here is the Japanese name in Shift-JIS, not the Latin one of
// that mapping.
TEST_F(RealFont, WindowsNamesResolveToJapaneseFaces) {
    struct Case {
        const char* request;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", "IPAゴシック"},
        {"ＭＳ 明朝", "IPA明朝"},
        {"ＭＳ Ｐゴシック", "IPA Pゴシック"},
        {"ＭＳ Ｐ明朝", "IPA P明朝"},
        {"NoSuchFaceAnywhere", "IPAゴシック"},  // unknown faces fall back
        {"", "IPAゴシック"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        auto face = Open(c.request, 16);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->Metrics().family, S(c.family));
    }
}

TEST_F(RealFont, PositiveHeightIsTheCellNegativeTheEm) {
    for (int h : {12, 16, 24, 32}) {
        SCOPED_TRACE(h);
        auto cell = Open("ＭＳ ゴシック", h);
        ASSERT_NE(cell, nullptr);
        const FaceMetrics m = cell->Metrics();
        EXPECT_EQ(m.height, h);
        EXPECT_EQ(m.ascent + m.descent, h);
        EXPECT_GT(m.ascent, m.descent);
        auto em = Open("ＭＳ ゴシック", -h);
        // The em leaves out any extra space the face's cell has, so with -16 the cell may be
        // taller than 16 while a full-width character still advances exactly 16.
        EXPECT_GE(em->Metrics().height, h);
        // A full-width character is one em wide.
        GlyphImage g;
        ASSERT_EQ(em->Glyph(0x8365, GlyphFormat::kMono, &g), GlyphResult::kOk);
        EXPECT_EQ(g.advance, h);
    }
}

TEST_F(RealFont, GlyphsOfTestAndAHalfWidthLine) {
    auto face = Open("ＭＳ ゴシック", 16);
    ASSERT_NE(face, nullptr);
    const FaceMetrics m = face->Metrics();
    // Three full-width katakana (テスト), then half-width characters, among them 'g', which reaches
    // below the baseline, and two single-byte katakana codes.
    const uint16_t codes[] = {0x8365, 0x8358, 0x8367, 'A', 'g', '1', 0xB1, 0xDF, '!'};
    for (GlyphFormat format : {GlyphFormat::kMono, GlyphFormat::kGray17}) {
        for (uint16_t code : codes) {
            SCOPED_TRACE(testing::Message() << std::hex << code);
            GlyphImage g;
            ASSERT_EQ(face->Glyph(code, format, &g), GlyphResult::kOk);
            EXPECT_GT(g.width, 0);
            EXPECT_GT(g.height, 0);
            EXPECT_GE(g.originX, 0);
            // A half-width glyph may spill one pixel past its advance of 8; a full-width one has
            // to stay within its 16.
            EXPECT_LE(g.originX + g.width, code > 0xFF ? 16 : 8 + 1);
            EXPECT_LE(g.originY, m.ascent);
            // originY counts the rows from the baseline up to the top of the image, so the
            // remainder hangs below: 12 rows with originY 10 leave 2 under the baseline, which
            // must fit in the descent.
            EXPECT_LE(g.height - g.originY, m.descent);
            EXPECT_EQ(g.advance, code > 0xFF ? 16 : 8);
            // The 1-bit format stores 0 or 1 for a pixel, the grey one seventeen levels from 0 to
            // 16.
            const uint8_t top = format == GlyphFormat::kMono ? 1 : 16;
            EXPECT_TRUE(std::all_of(g.levels.begin(), g.levels.end(),
                                    [top](uint8_t v) { return v <= top; }));
            EXPECT_TRUE(
                std::any_of(g.levels.begin(), g.levels.end(), [](uint8_t v) { return v > 0; }));
        }
    }
}

// Every glyph with ink draws in both renderings at every size a game may
// ask for, and the grey one as strongly as it promises: the hinter flattens
// some thin strokes to no height (the underscore of both faces at most
// sizes) and leaves others less than a pixel high (the full-width
// underscore), which only the 1-bit rasteriser keeps solid by itself. A
// faint line would still have ink; it has no full-level row.
TEST_F(RealFont, ThinGlyphsDrawInBothRenderingsAtEverySize) {
    // Failures are gathered over all faces, weights and sizes and reported once at the end,
    // instead of stopping at the first lost glyph.
    std::vector<std::string> lost;
    for (const char* name : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
        for (int weight : {400, 600}) {
            for (int size = 8; size <= 64; ++size) {
                auto face = Open(name, size, weight);
                ASSERT_NE(face, nullptr);
                for (const test::ThinGlyph& glyph : test::kThinGlyphs) {
                    const std::string sjis = S(glyph.utf8);
                    // The casts to uint8_t come before the shift and the OR because char may be
                    // signed: a byte such as 0x81 would otherwise be negative and set the high
                    // bits of the code. The bytes 0x81 0x51 give 0x8151.
                    const uint16_t code = sjis.size() == 2
                                              ? uint16_t(uint8_t(sjis[0]) << 8 | uint8_t(sjis[1]))
                                              : uint8_t(sjis[0]);
                    for (GlyphFormat format : {GlyphFormat::kMono, GlyphFormat::kGray17}) {
                        GlyphImage g;
                        ASSERT_EQ(face->Glyph(code, format, &g), GlyphResult::kOk);
                        // One level per pixel with no padding between rows, which is what lets
                        // g.width serve as the row stride below.
                        ASSERT_EQ(g.levels.size(), size_t(g.width) * size_t(g.height));
                        // For 1-bit a single set pixel is enough; for grey the levels are held
                        // against the promise listed with the glyph.
                        const bool kept =
                            format == GlyphFormat::kMono
                                ? std::find(g.levels.begin(), g.levels.end(), 1) != g.levels.end()
                                : test::KeepsPromise(g.levels, g.width, glyph.promise);
                        if (!kept) {
                            lost.push_back(testing::PrintToString(glyph.utf8) + " " + name + " " +
                                           std::to_string(size) + "/" + std::to_string(weight) +
                                           (format == GlyphFormat::kMono ? " 1-bit" : " grey"));
                        }
                    }
                }
            }
        }
    }
    // The streamed message is evaluated only when the expectation fails, and then lost has at
    // least one entry, so front() is valid.
    EXPECT_TRUE(lost.empty()) << lost.size() << " lost or faint, e.g. " << lost.front();
}

// A flattened stroke drawn in grey lies where the 1-bit rendering has it,
// solid, and the rest of the glyph keeps its grey levels.
TEST_F(RealFont, FlattenedStrokeIsSolidWhereTheOneBitRenderingHasIt) {
    // The underscore, flattened, lies on the 1-bit rendering's row. The
    // full-width one, left less than a pixel high, lies on the row its middle
    // is in, which the 1-bit rendering's own hinting may move by one.
    const struct {
        uint16_t code;
        int rowsApart;
    } glyphs[] = {{'_', 0}, {0x8151, 1}};
    for (const auto& glyph : glyphs) {
        for (int size : {12, 16, 28}) {
            SCOPED_TRACE(testing::Message() << std::hex << glyph.code << std::dec << " " << size);
            auto face = Open("ＭＳ ゴシック", size);
            GlyphImage mono, grey;
            ASSERT_EQ(face->Glyph(glyph.code, GlyphFormat::kMono, &mono), GlyphResult::kOk);
            ASSERT_EQ(face->Glyph(glyph.code, GlyphFormat::kGray17, &grey), GlyphResult::kOk);
            ASSERT_GT(grey.height, 0);
            EXPECT_LE(std::abs(grey.originY - mono.originY), glyph.rowsApart);
            // A stroke smeared over two rows in grey would make this image taller than the 1-bit
            // one.
            EXPECT_EQ(grey.height, mono.height);
            EXPECT_EQ(grey.advance, mono.advance);
            for (uint8_t v : grey.levels) EXPECT_TRUE(v == 0 || v == 16) << int(v);
            // Consecutive underscores make a line.
            EXPECT_EQ(grey.originX, 0);
            EXPECT_EQ(grey.width, grey.advance);
        }
    }
    // Glyphs with nothing flattened keep their grey rendering.
    auto face = Open("ＭＳ ゴシック", 16);
    GlyphImage a;
    ASSERT_EQ(face->Glyph('A', GlyphFormat::kGray17, &a), GlyphResult::kOk);
    EXPECT_TRUE(std::any_of(a.levels.begin(), a.levels.end(),
                            [](uint8_t v) { return v > 0 && v < 16; }));
}

TEST_F(RealFont, MissingCharactersAndBoldness) {
    auto face = Open("ＭＳ ゴシック", 16);
    GlyphImage g;
    EXPECT_EQ(face->Glyph(0x80, GlyphFormat::kMono, &g), GlyphResult::kMissing);
    EXPECT_EQ(g.width, 0);
    // A missing character has no image but still takes up its place: 8 for a single-byte code and
    // 16 for a double-byte one at height 16.
    EXPECT_EQ(g.advance, 8);
    EXPECT_EQ(face->Glyph(0x85A0, GlyphFormat::kMono, &g), GlyphResult::kMissing);
    EXPECT_EQ(g.advance, 16);
    auto bold = Open("ＭＳ ゴシック", 16, 600);
    GlyphImage thin, thick;
    face->Glyph('l', GlyphFormat::kGray17, &thin);
    bold->Glyph('l', GlyphFormat::kGray17, &thick);
    // The sum of grey levels measures ink: a fully covered pixel adds 16, a half covered one 8, so
    // a stroke thickened by less than a pixel still shows.
    int thinInk = 0, thickInk = 0;
    for (uint8_t v : thin.levels) thinInk += v;
    for (uint8_t v : thick.levels) thickInk += v;
    EXPECT_GT(thickInk, thinInk);
}

TEST_F(RealFont, ListingHasTheWindowsNamesOfInstalledFaces) {
    const std::vector<FaceInfo> faces = Current().ListFaces();
    for (const char* name : {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", "MS Gothic"}) {
        SCOPED_TRACE(name);
        auto it = std::find_if(faces.begin(), faces.end(), [&](const FaceInfo& f) { return f.name == S(name); });
        ASSERT_NE(it, faces.end());
        EXPECT_TRUE(it->japanese);
    }
    // insert reports false in second for a name already in the set, so a face listed twice under
    // one name fails here.
    std::set<std::string> names;
    for (const FaceInfo& f : faces) EXPECT_TRUE(names.insert(f.name).second) << f.name;
}

TEST_F(RealFont, ListingHasTheJapaneseNamesInCp932) {
    const std::vector<FaceInfo> faces = Current().ListFaces();
    // Returns an iterator into faces, to be compared with faces.end() before it is dereferenced;
    // the ASSERT below ends the test when the name is not listed.
    auto find = [&](const char* utf8) {
        return std::find_if(faces.begin(), faces.end(),
                            [&](const FaceInfo& f) { return f.name == S(utf8); });
    };
    for (const char* name : {"IPAゴシック", "IPA明朝", "IPA Pゴシック", "IPA P明朝"}) {
        SCOPED_TRACE(name);
        auto it = find(name);
        ASSERT_NE(it, faces.end());
        EXPECT_TRUE(it->japanese);
        EXPECT_TRUE(it->trueType);
    }
}

}  // namespace
}  // namespace vorn::font
