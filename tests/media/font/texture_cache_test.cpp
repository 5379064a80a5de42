/*
 * Checks the arithmetic that packs square glyph cells into a texture and the conversion of one
 * cell to 16-bit texels. The layout worked out for a cell width is also what turns a slot number
 * into a pixel position. Conversion is tested apart from it, on a plain work buffer. Both tests
 * walk a table of inputs and expected values.
 */
#include "media/font/texture_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/font/glyph_cell.h"

namespace vorn {
namespace {

// Width 24 gives 512 / 24 = 21 whole cells a side, hence 441 slots. Width 0 or one too large gives
// an all-zero layout.
TEST(TextureCache, LayoutGrowsUntilTenCellsFit) {
    struct Case {
        int cellWidth;
        int width, height, slots, perColumn;
    } cases[] = {
        {16, 512, 512, 1024, 32},
        {8, 512, 512, 2024, 64},  // 4096 cells, capped
        {24, 512, 512, 441, 21},
        {200, 1024, 512, 10, 2},   // 2 x 2 cells; equal sides: the width doubles
        {256, 1024, 1024, 16, 4},  // 4 x 2 is still 8: then the height
        {0, 0, 0, 0, 0},
        {100000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellWidth);
        const TextureCacheLayout l = ComputeTextureCacheLayout(c.cellWidth);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.slotCount, c.slots);
        EXPECT_EQ(l.cellsPerColumn, c.perColumn);
    }
    const TextureCacheLayout l = ComputeTextureCacheLayout(200);
    int x = 0, y = 0;
    // Slots run down a column first: with 2 cells per column, slot 7 is column 3, row 1.
    TextureCellPlace(l, 200, 7, &x, &y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 200);
}

TEST(TextureCache, CellsBecomeWhiteTexelsWithCoverageInAlpha) {
    struct Case {
        const char* what;
        int type, bits;
        std::vector<uint8_t> cell;   // one row
        std::vector<uint16_t> want;  // glyph texels, then the edge half
    } cases[] = {
        {"1-bit mask", 0, 1, {0xA0}, {0xFFFF, 0x7FFF, 0xFFFF, 0, 0, 0}},
        {"edge: glyph 1, edge 1 and 2",
         1,
         8,
         {1, 2, 0},
         {0xFFFF, 0x7FFF, 0x7FFF, 0xFFFF, 0xFFFF, 0x7FFF}},
        {"grey levels", 2, 8, {15, 7, 0}, {0xFFFF, 0x7FFF, 0x0FFF, 0, 0, 0}},
        {"body and edge nibbles",
         3,
         8,
         {0x3F, 0xF0, 0x00},
         {0xFFFF, 0x0FFF, 0x0FFF, 0x3FFF, 0xFFFF, 0x0FFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed first, so types without an edge must leave texels 3 to 5 at 0.
        std::vector<uint16_t> work(6, 0);
        WriteTextureCell(c.cell.data(), int(c.cell.size()), c.bits, 3, 1, c.type, work.data(), 6,
                         3);
        EXPECT_EQ(work, c.want);
    }
}

}  // namespace
}  // namespace vorn
