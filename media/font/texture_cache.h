// The glyph cache held in a texture graph, for when the OpenGL path draws
// strings: the cache's size and cell places, and a cell turned into white
// texels whose alpha carries the coverage (A4R4G4B4 for anti-aliased fonts,
// A1R5G5B5 for the others), the glyph in the left half and its edge in the
// right. The bitmap cache stays the glyphs' source: each cached cell is
// copied into the cache graph, which the OpenGL path draws strings from.
#pragma once

#include <cstdint>

namespace vorn {

struct FontData;

struct TextureCacheLayout {
    int width = 0, height = 0;  // pixels of the cache graph's left half
    int slotCount = 0;
    int cellsPerColumn = 0;
};

// 512 x 512, doubled (height first while it is the smaller) until 10 cells
// fit. Empty for a cell width that is not positive or too large to fit.
TextureCacheLayout ComputeTextureCacheLayout(int cellWidth);

// Top-left pixel of a cell in the cache graph.
inline void TextureCellPlace(const TextureCacheLayout& layout, int cellWidth, int cellIndex, int* x,
                             int* y) {
    *x = (cellIndex / layout.cellsPerColumn) * cellWidth;
    *y = (cellIndex % layout.cellsPerColumn) * cellWidth;
}

// Writes the box of a bitmap-cache cell (its encoding of fontType) as
// texels into work (pitch in texels): the glyph at (0, 0), with the edge bit
// the edge image at (edgeOffset, 0). Texels outside the box are left alone.
void WriteTextureCell(const uint8_t* cell, int rowBytes, int bits, int boxWidth, int boxHeight,
                      int fontType, uint16_t* work, int pitch, int edgeOffset);

// 1 when the texture cache is to be used for a new font.
int TextureCacheWanted();
// Lays the cache out for the font's cell width and makes the cache graph
// (glyphs left, edges right) filled with transparent white; false when it
// cannot, leaving the font without one.
bool MakeTextureCacheGraph(FontData& f);
// Copies the glyph's bitmap cell into its cell of the cache graph.
void WriteTextureGlyph(FontData& f, int cellIndex, int boxWidth, int boxHeight);
// Deletes the cache graphs.
void ReleaseTextureCacheGraph(FontData& f);

}  // namespace vorn
