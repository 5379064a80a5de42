/*
 * Keeps a font's glyphs in a texture graph as white 16-bit texels whose alpha carries the
 * coverage. Making the cache picks a grid of square cells, creates the graph with a derived one
 * for edges, and sizes a work buffer held in the font. Writing a glyph turns its bitmap cell into
 * texels in that buffer, then transfers the full cell to its place in the graph. The graph's data
 * points at the font's CacheGraphLost, and once that is set, writing and releasing leave the old
 * handles alone.
 */
#include "media/font/texture_cache.h"

#include <algorithm>
#include <array>

#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/glyph_cell.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/image/color_format.h"

namespace vorn {
namespace {

constexpr int kTextureCacheStart = 512;
constexpr int kTextureCacheLimit = 8192;
constexpr int kTextureCacheMinCells = 10;

// White with a 4-bit alpha, or white opaque or transparent with a 1-bit one.
uint16_t Texel4(int alpha) {
    // Expects alpha in 0..15: 5 gives 0x5FFF, and higher bits would be cut off by the cast.
    return uint16_t(alpha << 12 | 0x0FFF);
}
uint16_t Texel1(bool opaque) {
    return opaque ? 0xFFFF : 0x7FFF;
}

bool Antialiased(const FontData& f) {
    return (f.FontType & kFontAntialias) != 0;
}

int GraphWidth(const FontData& f) {
    return (f.FontType & kFontEdge) ? f.CacheWidth * 2 : f.CacheWidth;
}

// The masks must match what Texel1 and Texel4 pack: entry 0 has one alpha bit over 5-5-5 colour,
// entry 1 four alpha bits over 4-4-4.
const ColorFormat& TexelFormat(bool antialiased) {
    static const std::array<ColorFormat, 2> formats = [] {
        ColorFormat out[2]{};
        CreateColorFormatFromMaskBody(&out[0], 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        CreateColorFormatFromMaskBody(&out[1], 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        return std::to_array(out);
    }();
    return formats[antialiased ? 1 : 0];
}

}  // namespace

int TextureCacheWanted() {
    const FontHost& h = GetFontHost();
    // Fonts made before the library installed its links get no texture cache.
    return GetGraphCreateSettings().use3D && h.textureCacheUsable && h.textureCacheUsable() ? 1 : 0;
}

bool MakeTextureCacheGraph(FontData& f) {
    const TextureCacheLayout layout = ComputeTextureCacheLayout(f.CellWidth);
    if (layout.slotCount <= 0) return false;
    f.CacheWidth = layout.width;
    f.CacheHeight = layout.height;
    f.CellsPerColumn = layout.cellsPerColumn;
    f.SlotCount = layout.slotCount;
    const bool aa = Antialiased(f);
    f.CacheGraphLost = 0;
    {
        GraphSettingsKeeper keep;
        GraphCreateSettings& s = GetGraphCreateSettings();
        s.makeGraphAlpha = aa ? 1 : 0;
        s.alphaTest = aa ? 0 : 1;
        s.bitDepth = 16;
        s.use3D = 1;
        // CacheWidth counts one half, so GraphWidth doubles it for a font with edges. On failure
        // the negative handle stays in the font, where writing and releasing test for it.
        f.CacheGraph = MakeGraphCore(GraphWidth(f), f.CacheHeight, 1, s.makeGraphAlpha, 0);
        if (f.CacheGraph < 0) return false;
        // The graph may go before the font (graph tables emptied).
        GetGraphData(f.CacheGraph)->LostFlag = &f.CacheGraphLost;
        if (f.FontType & kFontEdge) {
            f.EdgeCacheGraph = DerivationGraphBody(f.CacheWidth, 0, f.CacheWidth, f.CacheHeight,
                                                   f.CacheGraph);
        }
    }
    // A font with edges needs both graphs, so when the derived one fails the cache graph is given
    // up too.
    if (((f.FontType & kFontEdge) && f.EdgeCacheGraph < 0) ||
        FillGraphBody(f.CacheGraph, 255, 255, 255, 0) != 0) {
        ReleaseTextureCacheGraph(f);
        return false;
    }
    // Two cells side by side and one cell high, the right one staying unused in a font without
    // edges.
    f.TextureWork.assign(size_t(f.CellWidth) * 2 * size_t(f.CellWidth), 0);
    return true;
}

void WriteTextureGlyph(FontData& f, int cellIndex, int boxWidth, int boxHeight) {
    if (!f.TextureCacheFlag || f.CacheGraph < 0 || f.CacheGraphLost) return;
    const int cw = f.CellWidth, pitch = cw * 2;
    const bool aa = Antialiased(f);
    // WriteTextureCell skips texels outside the box but the full cell is transferred, so without
    // this fill a narrow glyph would carry remains of the one before it.
    std::fill(f.TextureWork.begin(), f.TextureWork.end(), aa ? Texel4(0) : Texel1(false));
    const uint8_t* cell =
        f.CacheBitmap.data() + size_t(cellIndex) * size_t(cw) * size_t(f.CacheRowBytes);
    WriteTextureCell(cell, f.CacheRowBytes, f.CacheBits, std::min(boxWidth, cw),
                     std::min(boxHeight, cw), f.FontType, f.TextureWork.data(), pitch, cw);
    TextureCacheLayout layout{f.CacheWidth, f.CacheHeight, f.SlotCount, f.CellsPerColumn};
    int x = 0, y = 0;
    TextureCellPlace(layout, cw, cellIndex, &x, &y);
    const ColorFormat& format = TexelFormat(aa);
    // The work pitch counts texels; the transfer takes bytes, hence the doubling.
    TransferMemoryImageToGraph(f.TextureWork.data(), pitch * 2, format, Rect{x, y, x + cw, y + cw},
                               f.CacheGraph);
    // The edge goes through CacheGraph too, at the same cell place moved right by CacheWidth, so
    // EdgeCacheGraph isn't written to directly.
    if (f.FontType & kFontEdge) {
        TransferMemoryImageToGraph(f.TextureWork.data() + cw, pitch * 2, format,
                                   Rect{f.CacheWidth + x, y, f.CacheWidth + x + cw, y + cw},
                                   f.CacheGraph);
    }
}

void ReleaseTextureCacheGraph(FontData& f) {
    // Handles of graphs that went may name new graphs by now.
    if (f.EdgeCacheGraph >= 0 && !f.CacheGraphLost) DeleteGraphBody(f.EdgeCacheGraph, 0);
    if (f.CacheGraph >= 0 && !f.CacheGraphLost) {
        // The pointer leads into the font, so it is taken out before the graph is deleted.
        if (GraphData* g = GetGraphData(f.CacheGraph)) g->LostFlag = nullptr;
        DeleteGraphBody(f.CacheGraph, 0);
    }
    // With both handles at -1, a second release deletes nothing.
    f.EdgeCacheGraph = f.CacheGraph = -1;
    f.CacheGraphLost = 1;
}

TextureCacheLayout ComputeTextureCacheLayout(int cellWidth) {
    TextureCacheLayout out;
    if (cellWidth <= 0) return out;
    int w = kTextureCacheStart, h = kTextureCacheStart;
    // Cells of 200 fit 2 x 2 times into 512 x 512, too few; the sides are equal, so the width
    // doubles and 1024 x 512 holds 5 x 2 = 10. The largest cell that passes is 2048, with 4 x 4 at
    // 8192 x 8192; 2049 gives 3 x 3 and ends in the empty layout.
    while ((w / cellWidth) * (h / cellWidth) < kTextureCacheMinCells) {
        if (h < w) {
            h *= 2;
        } else {
            w *= 2;
        }
        if (w > kTextureCacheLimit || h > kTextureCacheLimit) return TextureCacheLayout{};
    }
    out.width = w;
    out.height = h;
    out.slotCount = std::min((w / cellWidth) * (h / cellWidth), kFontMaxSlotCount);
    out.cellsPerColumn = h / cellWidth;
    return out;
}

void WriteTextureCell(const uint8_t* cell, int rowBytes, int bits, int boxWidth, int boxHeight,
                      int fontType, uint16_t* work, int pitch, int edgeOffset) {
    for (int y = 0; y < boxHeight; ++y) {
        uint16_t* row = work + ptrdiff_t(y) * pitch;
        for (int x = 0; x < boxWidth; ++x) {
            const int v = ReadCellValue(cell, rowBytes, bits, x, y);
            // Bit 0 selects the edge image and bit 1 the 4-bit alpha.
            switch (fontType & 3) {
                case 0:
                    row[x] = Texel1(v != 0);
                    break;
                case 1:
                    // Value 1 is the glyph itself, while the edge image takes each nonzero value
                    // and so also lies under the glyph.
                    row[x] = Texel1(v == 1);
                    row[edgeOffset + x] = Texel1(v != 0);
                    break;
                case 2:
                    row[x] = Texel4(v);
                    break;
                default:
                    // Glyph coverage is in the low four bits and edge coverage in the high four:
                    // 0xF3 gives 0x3FFF on the left and 0xFFFF on the right.
                    row[x] = Texel4(v & 15);
                    row[edgeOffset + x] = Texel4(v >> 4);
                    break;
            }
        }
    }
}

}  // namespace vorn
