/*
 * Turns a glyph's coverage levels into the bytes or bits of one cache cell. The levels are first
 * copied into a box grown by the edge; for edged types they are then spread over a disc, and at
 * last both are encoded by font type. Bad or empty glyphs give a 0 x 0 box and leave the cell
 * alone.
 */
#include "media/font/glyph_cell.h"

#include <algorithm>
#include <vector>

#include "media/font/font_data.h"

namespace vorn {

CellLayout WriteGlyphCell(const font::GlyphImage& glyph, int fontType, int edge, int cellWidth,
                          int bits, int rowBytes, uint8_t* cell) {
    CellLayout out;
    if (glyph.width <= 0 || glyph.height <= 0 ||
        glyph.levels.size() < size_t(glyph.width) * size_t(glyph.height)) {
        return out;
    }
    const int w = glyph.width + 2 * edge, h = glyph.height + 2 * edge;
    // Only the stored part is cut; w and h stay whole because they index the level arrays.
    out.width = std::min(w, cellWidth);
    out.height = std::min(h, cellWidth);
    // Levels on the box grown by the edge, and their spread over the disc.
    std::vector<uint8_t> level(size_t(w) * size_t(h), 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            level[size_t(y + edge) * size_t(w) + size_t(x + edge)] =
                std::min<uint8_t>(glyph.levels[size_t(y) * size_t(glyph.width) + size_t(x)], 16);
        }
    }
    std::vector<uint8_t> spread;
    if (fontType & kFontEdge) {
        spread.assign(level.size(), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t v = level[size_t(y) * size_t(w) + size_t(x)];
                if (!v) continue;
                for (int dy = -edge; dy <= edge; ++dy) {
                    for (int dx = -edge; dx <= edge; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h || !InEdgeDisc(dx, dy, edge))
                            continue;
                        uint8_t& s = spread[size_t(sy) * size_t(w) + size_t(sx)];
                        // Where discs overlap the strongest level wins, so the result does not
                        // depend on the order of pixels.
                        s = std::max(s, v);
                    }
                }
            }
        }
    }
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = cell + y * rowBytes;
        for (int x = 0; x < out.width; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const int v = level[i];
            int value = 0;
            switch (fontType & 3) {
                case 0:
                    value = v > 0;
                    break;
                case 1:
                    // The glyph is tested first, since the spread also covers the glyph's own
                    // pixels.
                    value = v > 0 ? 1 : spread[i] > 0 ? 2 : 0;
                    break;
                case 2:
                    // Level 16 is stored as 15, and level 1 becomes 0, the same as no coverage.
                    value = v > 0 ? v - 1 : 0;
                    break;
                default: {
                    const int e = spread[i];
                    // Level 0 with spread 9 gives 0x80; 16 in both gives 0xFF.
                    value = (v > 0 ? v - 1 : 0) | (e > 0 ? e - 1 : 0) << 4;
                    break;
                }
            }
            if (bits == 1) {
                // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
                if (value) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else {
                row[x] = uint8_t(value);
            }
        }
    }
    return out;
}

}  // namespace vorn
