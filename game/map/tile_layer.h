// The three tile passes of the map screen: lower tiles under every
// character, row tiles sorted in with the characters one map row at a time,
// and upper tiles over them all; plain tiles are cells of the base tile
// graphic, autotiles four animated quarters of their own graphic.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/map/map_view_draw.h"

namespace vorn {

enum TileDrawClass : uint8_t { kDrawLower = 0, kDrawRow = 1, kDrawUpper = 2 };

class TileLayerRenderer {
  public:
    // Names empty; the draw classes from the current map's attributes.
    TileLayerRenderer();

    // One class per tile number of the current map's attribute list.
    void BuildTileDrawFlags();
    // The class of a tile number; lower for numbers outside the list.
    uint8_t DrawClassOf(int64_t tileNumber) const;
    // pass 0 lower, 1 one row (map row `row`), 2 upper.
    void DrawTileLayer(int pass, int32_t row);

    std::string baseFile;
    std::array<std::string, 7> autotileFiles;
    int32_t baseGraphic = -1;
    std::array<int32_t, 7> autotileGraphics{-1, -1, -1, -1, -1, -1, -1};
    std::array<int32_t, 7> autotileFrames{};
    std::vector<uint8_t> drawClasses;
    std::array<uint8_t, 7> autotilePresent{};
    int32_t animationFrame = 0;
    int32_t scrollX = 0, scrollY = 0;  // pixels

  private:
    void ReloadGraphicsOnNameChange();
    // `zoom` is the view's for the whole layer, taken once.
    void DrawCell(int pass, int32_t value, int32_t x, int32_t y, const ViewZoom& zoom);
};

// Called with the exit code and the reason after a negative tile value was
// reported; the program's end by default. Tests install one that returns.
using TileFatalHandler = std::function<void(int exitCode, const std::string& why)>;
TileFatalHandler SetTileFatalHandler(TileFatalHandler handler);

}  // namespace vorn
