#include "media/font/texture_cache.h"

#include <algorithm>

#include "media/font/font_data.h"
#include "media/font/glyph_cell.h"

namespace vorn {
namespace {

constexpr int kTextureCacheStart = 512;
constexpr int kTextureCacheLimit = 8192;
constexpr int kTextureCacheMinCells = 10;

// White with a 4-bit alpha, or white opaque or transparent with a 1-bit one.
uint16_t Texel4(int alpha) {
    return uint16_t(alpha << 12 | 0x0FFF);
}
uint16_t Texel1(bool opaque) {
    return opaque ? 0xFFFF : 0x7FFF;
}

}  // namespace

TextureCacheLayout ComputeTextureCacheLayout(int cellWidth) {
    TextureCacheLayout out;
    if (cellWidth <= 0) return out;
    int w = kTextureCacheStart, h = kTextureCacheStart;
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
            switch (fontType & 3) {
                case 0:
                    row[x] = Texel1(v != 0);
                    break;
                case 1:
                    row[x] = Texel1(v == 1);
                    row[edgeOffset + x] = Texel1(v != 0);
                    break;
                case 2:
                    row[x] = Texel4(v);
                    break;
                default:
                    row[x] = Texel4(v & 15);
                    row[edgeOffset + x] = Texel4(v >> 4);
                    break;
            }
        }
    }
}

}  // namespace vorn
