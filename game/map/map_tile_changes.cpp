// Changes of the current map's tiles while it is played: one attribute or
// all of them back, a tileset swap, and painting a rectangle of one layer
// with the autotiles of its border re-shaped.
#include <algorithm>
#include <cstdint>

#include "game/map/current_map.h"

namespace vorn {
namespace {

constexpr int32_t kAutotileUnit = 100000;
constexpr int32_t kWholeShape = 4444;  // every quarter joined
constexpr int32_t kFirstPlainTile = 8;

// The stored value of a tile number: autotiles 0 to 7 whole, plain tiles
// counted from 8.
int32_t StoredValueOf(int32_t tile) {
    return tile < kFirstPlainTile ? (tile + 1) * kAutotileUnit + kWholeShape : tile - kFirstPlainTile;
}

// One quarter's digit from its vertical, horizontal and diagonal neighbour.
int32_t QuarterDigit(bool vertical, bool horizontal, bool diagonal) {
    if (vertical && horizontal) return diagonal ? 4 : 3;
    if (vertical) return 1;
    if (horizontal) return 2;
    return 0;
}

// The shape code of an autotile cell of kind `kind` from its 3 x 3 grid of
// same-kind flags; the map's edge counts as the same kind.
int32_t ShapeOf(const TileLayers& layers, int layer, int32_t cx, int32_t cy, int32_t width, int32_t height,
                int32_t kind) {
    auto same = [&](int32_t dx, int32_t dy) {
        const int32_t x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= width || y >= height) return true;
        const int64_t v = layers.Cell(layer, x, y);
        return v >= int64_t{kind} * kAutotileUnit && v < int64_t{kind + 1} * kAutotileUnit;
    };
    const bool up = same(0, -1), down = same(0, 1), left = same(-1, 0), right = same(1, 0);
    return QuarterDigit(up, left, same(-1, -1)) * 1000 + QuarterDigit(up, right, same(1, -1)) * 100 +
           QuarterDigit(down, left, same(-1, 1)) * 10 + QuarterDigit(down, right, same(1, 1));
}

}  // namespace

bool CurrentMap::SetTileAttribute(int32_t tile, int32_t value) {
    if (tile < 0 || static_cast<size_t>(tile) >= tileAttributes.size()) return false;
    tileAttributes[static_cast<size_t>(tile)] = value;
    return true;
}

bool CurrentMap::ChangeTileset(int32_t number) {
    const Tileset* chosen = tilesets.Find(number);
    if (!chosen) return false;
    tileset = *chosen;
    baseTileFile = tileset.graphicFiles[0];
    std::copy(tileset.graphicFiles.begin() + 1, tileset.graphicFiles.end(), autotileFiles.begin());
    tileAttributes = tileset.attributes;
    backupTileAttributes = tileset.attributes;
    tileTags = tileset.tags;
    return true;
}

bool CurrentMap::PaintTiles(int layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t tile) {
    TileLayers& layers = mapData.layers;
    // A damaged save may give a header larger than the layers: stay inside both.
    const int32_t mapWidth = std::min(GetMapWidth(), layers.width());
    const int32_t mapHeight = std::min(GetMapHeight(), layers.height());
    if (layer < 0 || layer >= kTileLayerCount || tile < 0 || static_cast<size_t>(tile) >= tileAttributes.size() ||
        x < 0 || x >= mapWidth || y < 0 || y >= mapHeight)
        return false;
    // Ends in 64 bits: a huge width or height must not wrap.
    // (Far negative sizes paint nothing, as any below 0 do.)
    const int32_t right = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, x - 2, mapWidth));
    const int32_t bottom = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height, y - 2, mapHeight));
    const int32_t value = StoredValueOf(tile);
    for (int32_t cx = x; cx < right; ++cx)
        for (int32_t cy = y; cy < bottom; ++cy) layers.SetCell(layer, cx, cy, value);

    // The ring one cell around the painted block and its own outer cells;
    // the inner cells keep their whole shape.
    const int32_t ringLeft = std::max(x - 1, 0), ringTop = std::max(y - 1, 0);
    const int32_t ringRight = std::min(right + 1, mapWidth), ringBottom = std::min(bottom + 1, mapHeight);
    for (int32_t cx = ringLeft; cx < ringRight; ++cx) {
        for (int32_t cy = ringTop; cy < ringBottom; ++cy) {
            if (cx > x && cx < right - 1 && cy > y && cy < bottom - 1) continue;
            const int32_t kind = layers.Cell(layer, cx, cy) / kAutotileUnit;
            if (kind < 2) continue;
            layers.SetCell(layer, cx, cy,
                           kind * kAutotileUnit + ShapeOf(layers, layer, cx, cy, mapWidth, mapHeight, kind));
        }
    }
    return true;
}

}  // namespace vorn
