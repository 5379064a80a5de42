// Cells of the bitmap glyph cache and their four encodings:
//   type 0: 1 bit per pixel, set where the glyph covers;
//   type 1: 1 for glyph pixels, 2 for the edge around them;
//   type 2: grey level - 1 (0..15), 0 also for no coverage;
//   type 3: glyph level - 1 in the low 4 bits, edge coverage - 1 in the high.
// Cells are square, CellWidth rows of rowBytes bytes.
#pragma once

#include <cstdint>

#include "platform/font/font.h"

namespace vorn {

struct CellLayout {
    int width = 0, height = 0;  // the box stored in the cell
};

// Writes a glyph (levels 0/1 for types 0 and 1, 0..16 for 2 and 3) into a
// cleared cell; with an edge the glyph sits edge pixels in from the left and
// top and the box grows by twice the edge. The box is cut to the cell.
CellLayout WriteGlyphCell(const font::GlyphImage& glyph, int fontType, int edge, int cellWidth,
                          int bits, int rowBytes, uint8_t* cell);

inline int ReadCellValue(const uint8_t* cell, int rowBytes, int bits, int x, int y) {
    const uint8_t* row = cell + y * rowBytes;
    return bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
}

// The offsets within the edge disc of radius r: dx^2 + dy^2 <= r^2 + r, so
// radius 1 is the 3 x 3 square.
inline bool InEdgeDisc(int dx, int dy, int r) {
    return dx * dx + dy * dy <= r * r + r;
}

}  // namespace vorn
