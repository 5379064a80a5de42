/*
 * Checks how rendered glyphs are encoded into cache cells and how a font's slots hold them. The
 * GlyphCell tests run WriteGlyphCell on small hand-made glyphs and read the cell back value by
 * value. The FontTest cases go through the measuring and caching calls instead, using the
 * fixture's count of fake renders to tell a hit from a miss, and FontData to see slots and glyph
 * records. Slots are taken in order and wrap around, so the expected slot numbers depend on the
 * order of the calls before them.
 */
#include <string>
#include <vector>

#include "media/font/glyph_cell.h"
#include "tests/media/font/font_fixture.h"

namespace vorn::test {
namespace {

// The values of a cell's box, row by row.
std::vector<std::vector<int>> CellValues(const std::vector<uint8_t>& cell, int rowBytes, int bits,
                                         const CellLayout& box) {
    std::vector<std::vector<int>> out(size_t(box.height));
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            out[size_t(y)].push_back(ReadCellValue(cell.data(), rowBytes, bits, x, y));
    return out;
}

// Levels run row by row and the advance equals the width. The vector is taken as given, so a test
// can pass fewer levels than width * height.
font::GlyphImage Glyph(int width, int height, std::vector<uint8_t> levels) {
    font::GlyphImage g;
    g.width = width;
    g.height = height;
    g.levels = std::move(levels);
    g.advance = width;
    return g;
}

TEST(GlyphCell, FourEncodings) {
    using Rows = std::vector<std::vector<int>>;
    // An edge of 1 grows a 3 x 1 glyph to a 5 x 3 box. For type 3 and levels 16, 8, 1 the low four
    // bits hold level - 1 of the body (15, 7, 0), and the high four the strongest level - 1 among
    // the neighbours: F for the first three columns, then 7 beside the 8, then 0 beside the 1. The
    // middle row is therefore F0, FF, F7, 70, 00.
    struct Case {
        const char* what;
        int type, edge;
        font::GlyphImage glyph;
        Rows want;
    } cases[] = {
        {"type 0: the mask", 0, 0, Glyph(3, 1, {1, 1, 0}), {{1, 1, 0}}},
        {"type 2: level - 1", 2, 0, Glyph(3, 1, {16, 8, 1}), {{15, 7, 0}}},
        {"type 1: glyph 1, the 3 x 3 edge 2",
         1,
         1,
         Glyph(3, 1, {1, 1, 0}),
         {{2, 2, 2, 2, 0}, {2, 1, 1, 2, 0}, {2, 2, 2, 2, 0}}},
        {"type 3: body low, edge high",
         3,
         1,
         Glyph(3, 1, {16, 8, 1}),
         {{0xF0, 0xF0, 0xF0, 0x70, 0x00},
          {0xF0, 0xFF, 0xF7, 0x70, 0x00},
          {0xF0, 0xF0, 0xF0, 0x70, 0x00}}},
        {"type 1: edge 2 is a disc without corners",
         1,
         2,
         Glyph(1, 1, {1}),
         {{0, 2, 2, 2, 0}, {2, 2, 2, 2, 2}, {2, 2, 1, 2, 2}, {2, 2, 2, 2, 2}, {0, 2, 2, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are rounded up to whole bytes: type 0 packs its 8 pixels into (8 + 7) / 8 = 1 byte,
        // the other types take one byte per pixel, 8 in all.
        const int cellWidth = 8, bits = c.type == 0 ? 1 : 8, rowBytes = (bits * cellWidth + 7) / 8;
        std::vector<uint8_t> cell(size_t(rowBytes) * cellWidth, 0);
        const CellLayout box =
            WriteGlyphCell(c.glyph, c.type, c.edge, cellWidth, bits, rowBytes, cell.data());
        EXPECT_EQ(CellValues(cell, rowBytes, bits, box), c.want);
    }
}

TEST(GlyphCell, BoxIsCutToTheCell) {
    std::vector<uint8_t> cell(8 * 8, 0xEE);
    std::fill(cell.begin(), cell.end(), 0);
    // 30 x 20 matches the 600 levels supplied, so it is the 8 x 8 cell alone that cuts the box
    // here.
    const CellLayout box =
        WriteGlyphCell(Glyph(30, 20, std::vector<uint8_t>(600, 16)), 2, 0, 8, 8, 8, cell.data());
    EXPECT_EQ(box.width, 8);
    EXPECT_EQ(box.height, 8);
    // Levels the face claims but does not hold give an empty box.
    EXPECT_EQ(WriteGlyphCell(Glyph(4, 4, {16}), 2, 0, 8, 8, 8, cell.data()).width, 0);
}

TEST_F(FontTest, CacheHitsRasteriseOnce) {
    const int h = MakeFont();
    // Four half-width characters at 8 each. Two distinct ones mean two renders, and the second
    // string, in another order, adds none.
    EXPECT_EQ(GetDrawStringWidthToHandleBody("ABAB", -1, h, 0), 32);
    EXPECT_EQ(fake_.rendered, 2);
    EXPECT_EQ(GetDrawStringWidthToHandleBody("BABA", -1, h, 0), 32);
    EXPECT_EQ(fake_.rendered, 2);
    const FontData* f = GetFontData(h);
    EXPECT_EQ(f->CharSlot[size_t('A')], 0);
    EXPECT_EQ(f->CharSlot[size_t('B')], 1);
    EXPECT_EQ(f->NextSlot, 2);
}

TEST_F(FontTest, OldestGlyphIsEvictedAndCachedAgainOnUse) {
    // At size 200 few cells fit, which makes the wrap-around cheap to reach.
    const int h = MakeFont(200);  // 20 slots
    const FontData* f = GetFontData(h);
    ASSERT_EQ(f->SlotCount, 20);
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    GetDrawStringWidthToHandleBody(twenty.c_str(), -1, h, 0);
    EXPECT_EQ(fake_.rendered, 20);
    // Twenty distinct letters fill slots 0 to 19, and the next slot wraps to 0, the one that holds
    // A.
    EXPECT_EQ(f->NextSlot, 0);
    GetDrawStringWidthToHandleBody("U", -1, h, 0);
    EXPECT_EQ(f->CharSlot[size_t('A')], -1);
    EXPECT_EQ(f->CharSlot[size_t('U')], 0);
    EXPECT_EQ(f->Glyphs[0].CharCode, 'U');
    // A lost its slot to U, so measuring it again renders it anew. It goes into slot 1, the next
    // in turn, and pushes out B; the renders are 20 + U + A = 22.
    GetDrawStringWidthToHandleBody("A", -1, h, 0);
    EXPECT_EQ(fake_.rendered, 22);
    EXPECT_EQ(f->CharSlot[size_t('A')], 1);
    EXPECT_EQ(f->CharSlot[size_t('B')], -1);
}

TEST_F(FontTest, MoreDistinctCharactersThanSlotsStillMeasure) {
    const int h = MakeFont(200);
    std::string text;
    // A to Y, five more than there are slots. The last five reuse the slots of the first five, so
    // the width cannot rely on the whole string being cached at once.
    for (char c = 'A'; c < 'A' + 25; ++c) text += c;
    EXPECT_EQ(GetDrawStringWidthToHandleBody(text.c_str(), -1, h, 0), 25 * 100);
    EXPECT_EQ(fake_.rendered, 25);
}

TEST_F(FontTest, BatchesOf256ThenOneByOne) {
    const int h = MakeFont();  // 568 slots
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += char(0x88 + i / 188);
        // A lead byte covers 188 trail bytes: i = 62 gives 0x7E, i = 63 gives 0x80, i = 187 gives
        // 0xFC, and i = 188 starts again at 0x40 under lead byte 0x89. All 300 characters are
        // distinct.
        text += char(0x40 + i % 188 + (i % 188 >= 0x3F ? 1 : 0));  // trail bytes skip 0x7F
    }
    int count = 0;
    ASSERT_EQ(CacheStringGlyphs(h, text.c_str(), -1, nullptr, &count), 0);
    EXPECT_EQ(count, 300);
    // The count covers the whole string although one call renders at most 256 new glyphs here;
    // measuring then renders the remaining 44 on demand.
    EXPECT_EQ(fake_.rendered, 256);
    EXPECT_EQ(GetDrawStringWidthToHandleBody(text.c_str(), -1, h, 0), 300 * 16);
    EXPECT_EQ(fake_.rendered, 300);
}

TEST_F(FontTest, ResetForgetsEveryGlyph) {
    const int h = MakeFont();
    GetDrawStringWidthToHandleBody("xyz", -1, h, 0);
    ASSERT_EQ(ResetFontGlyphCache(h), 0);
    const FontData* f = GetFontData(h);
    EXPECT_EQ(f->NextSlot, 0);
    EXPECT_EQ(f->CharSlot[size_t('x')], -1);
    // A reset record still names its own cell, so the slot can be filled again at once.
    EXPECT_EQ(f->Glyphs[7].CellIndex, 7);
    EXPECT_EQ(f->Glyphs[0].InUse, 0);
    EXPECT_EQ(ResetFontGlyphCache(-1), -1);
}

TEST_F(FontTest, GlyphRecordFromTheFace) {
    const int h = MakeFont(16, 1, 2);
    const FontData* f = GetFontData(h);
    GetDrawStringWidthToHandleBody("A", -1, h, 0);
    const FontGlyph& g = f->Glyphs[size_t(f->CharSlot[size_t('A')])];
    // The double: origin (1, ascent 12 - 1), box 6 x 11, advance 8; the
    // edge of 2 grows the box and the advance by 4.
    EXPECT_EQ(g.OriginX, 1);
    // The edge leaves the origin and top offset alone; the larger box extends right and down from
    // the same corner.
    EXPECT_EQ(g.TopOffset, 1);
    EXPECT_EQ(g.BoxWidth, 10);
    EXPECT_EQ(g.BoxHeight, 15);
    EXPECT_EQ(g.Advance, 12);
    // Spaces keep only their advance.
    GetDrawStringWidthToHandleBody(" \x81\x40", -1, h, 0);
    // The slot table is indexed with the lead byte in the low half: 0x81 0x40 becomes 0x4081.
    const FontGlyph& space = f->Glyphs[size_t(f->CharSlot[0x4081])];
    EXPECT_EQ(space.BoxWidth, 0);
    EXPECT_EQ(space.Advance, 16);
}

TEST_F(FontTest, Measuring) {
    font::GlyphImage nine = font::FakeFontSystem::RuleGlyph('a', 16, font::GlyphFormat::kMono);
    nine.advance = 9;
    font::GlyphImage ten = nine;
    ten.advance = 10;
    fake_.glyphs['a'] = nine;
    fake_.glyphs['b'] = ten;
    const int h = MakeFont();
    // A limit past the end and a negative one both measure the whole string. The literal before
    // "a" is split because a is a hex digit and would otherwise be read as part of the \x40
    // escape.
    struct Case {
        const char* text;
        int limit;
        int want;
    } cases[] = {
        {"ab", -1, 19},
        {"ab", 1, 9},
        {"ab", 0, 0},
        {"ab", 5, 19},
        {"ab", -7, 19},
        {"", -1, 0},
        {nullptr, -1, 0},
        {"\x82\xA0", 1, 16},  // a cut double-byte character counts whole
        {"a\x82", -1, 17},    // a lead byte at the end stands alone
        {"\x81\x40"
         "a",
         -1, 25},              // the full-width space advances
        {"\xB1\xB2", -1, 16},  // half-width katakana are single bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " " << c.limit);
        EXPECT_EQ(GetDrawStringWidthToHandleBody(c.text, c.limit, h, 0), c.want);
    }
    int size[2] = {};
    // The leading 0 measures without drawing, so no image is needed. The flag before size selects
    // vertical text, which swaps the two extents: 16 across and 19 down, against 19 across and 16
    // down.
    EXPECT_EQ(DrawStringCore(0, 0, 0, 0, 1, 1, "ab", 0, nullptr, nullptr, 0, h, 0, -1, 1, size),
              19);
    EXPECT_EQ(size[0], 16);
    EXPECT_EQ(size[1], 19);
    EXPECT_EQ(DrawStringCore(0, 0, 0, 0, 1, 1, "ab", 0, nullptr, nullptr, 0, h, 0, -1, 0, size),
              19);
    EXPECT_EQ(size[0], 19);
    EXPECT_EQ(size[1], 16);
    // Spacing follows the last character too: 9 + 2 + 10 + 2 = 23. It is added while measuring, so
    // the glyphs already cached need no reset.
    GetFontData(h)->Spacing = 2;
    EXPECT_EQ(GetDrawStringWidthToHandleBody("ab", -1, h, 0), 23);
}

TEST_F(FontTest, MissingAndFailingGlyphsAdvanceAndGoOn) {
    fake_.missing.insert('b');
    fake_.failing.insert('c');
    const int h = MakeFont();
    EXPECT_EQ(GetDrawStringWidthToHandleBody("abcd", -1, h, 0), 32);
    EXPECT_TRUE(Logged("GetGlyphOutline 関数が失敗しました"));
    const FontData* f = GetFontData(h);
    EXPECT_EQ(f->Glyphs[size_t(f->CharSlot[size_t('b')])].BoxWidth, 0);
    EXPECT_EQ(f->Glyphs[size_t(f->CharSlot[size_t('c')])].BoxWidth, 0);
}

}  // namespace
}  // namespace vorn::test
