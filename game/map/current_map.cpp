/*
 * Holds the map being played and answers questions about its tiles, its edges and the camera.
 * ResetCurrentMap loads the tileset list; SetUpMap then reads the map file, copies the matching
 * tileset's attributes and tags, builds events and sets looping. The tile queries go through
 * GetTileAt, which wraps half-cell positions and returns a tile number to look up in those copies.
 * Scrolling uses the same loop flags to decide whether the camera stops at an edge. Event work
 * goes through the hooks in EventSteps.
 */
#include "game/map/current_map.h"

#include <algorithm>
#include <limits>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_file.h"
#include "game/map/saturate.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int32_t kMapTable = 0;  // system database type of the maps
// The top layer comes first, so a query that stops at its first hit answers for the uppermost
// tile.
constexpr int kLayersTopDown[] = {2, 1, 0};
constexpr int32_t kViewCellsX = 20, kViewCellsY = 15;

// A position wrapped into [0, size).
int64_t Wrap(int64_t v, int64_t size) {
    // The second remainder corrects the negative result C++ gives for negative positions: -1 with
    // size 40 becomes 39. The size must be above 0.
    return ((v % size) + size) % size;
}

// The bit a direction tests; none but the four straight directions test one.
int32_t DirectionBit(int32_t direction) {
    switch (direction) {
        case 2:
            return kTileBlockDown;
        case 4:
            return kTileBlockLeft;
        case 6:
            return kTileBlockRight;
        case 8:
            return kTileBlockUp;
        default:
            return 0;
    }
}

// The quarter-cell bit that covers half cell (x, y): left/right by the
// column's parity, upper/lower by the row's.
int32_t QuarterBit(int64_t x, int64_t y) {
    const bool oddColumn = (x & 1) != 0, oddRow = (y & 1) != 0;
    if (!oddColumn) return oddRow ? kTileBlockLeft : kTileBlockUp;
    return oddRow ? kTileBlockDown : kTileBlockRight;
}

// The camera limit that keeps a view of `viewCells` inside `cells`.
int32_t CameraLimit(int32_t cells, int32_t viewCells) {
    // The camera counts in quarter pixels: a map 30 cells wide with 32-pixel tiles gives 4 * 32 *
    // 10 = 1280. A map of exactly the view's size gives 0.
    return SaturateTo<int32_t>(int64_t{4} * TileSize * (int64_t{cells} - viewCells));
}

}  // namespace

int32_t TileNumberOf(int32_t storedValue) {
    // Plain values move up by 8, which leaves the low numbers to values from kBlankCell on. Those
    // count whole multiples: kBlankCell gives 0 and twice that gives 1.
    return storedValue < kBlankCell ? SaturateTo<int32_t>(int64_t{storedValue} + 8)
                                    : storedValue / kBlankCell - 1;
}

CurrentMap::CurrentMap() {
    ResetCurrentMap();
}

void CurrentMap::ResetCurrentMap() {
    // The value -1 means no map; several queries below return early on it, and RefreshEventPages
    // then runs no events.
    mapId = -1;
    cameraX = cameraY = 0;
    zoom = MapZoom();
    pageRefreshRequest = 0;
    frameCounter = 0;
    shake = {};
    liveEvents.clear();
    commonEventRunners.Clear();
    reservedValues.clear();
    LoadTilesetData(tilesets, DataFolderPath, "BasicData\\TileSetData.dat");
}

// Relies on the tileset list loaded by ResetCurrentMap. A map file that does not load sets the
// scene number to -1 and returns false before tiles, events or loop flags are touched.
bool CurrentMap::SetUpMap(int32_t id) {
    mapId = id;
    const std::string fileName = SystemDatabase().GetDbStringValue(kMapTable, id, 0);
    if (!LoadMapFile(mapData, DataFolderPath, fileName)) {
        System().SceneNumber = -1;
        return false;
    }
    if (const Tileset* found = tilesets.Find(mapData.header.tilesetNumber)) {
        tileset = *found;
    } else {
        // A number the list does not hold (left to us): the map still sets
        // up, with no tiles' data, and a box of our own wording says why.
        ShowErrorBox(
            FormatText(text::Sjis("エラー：マップ %d のタイルセット番号 %d が存在しません"), id,
                       mapData.header.tilesetNumber),
            text::Sjis("空のタイルセットで続行します"), "");
        tileset = Tileset();
        // With both lists empty each lookup falls out of range and gives 0, so no tile blocks.
        tileset.tags.clear();
        tileset.attributes.clear();
    }
    baseTileFile = tileset.graphicFiles[0];
    // Slot 0 of the graphic files is the base image, so the autotiles start at slot 1.
    for (size_t i = 0; i < autotileFiles.size(); ++i)
        autotileFiles[i] = tileset.graphicFiles[i + 1];
    // Lookups read this copy; the backup keeps the values the tileset came with.
    tileAttributes = tileset.attributes;
    backupTileAttributes = tileset.attributes;
    tileTags = tileset.tags;

    cameraX = cameraY = 0;
    pageRefreshRequest = 0;
    // The hook may be unset. It runs after the tile data is in place, so event building can
    // already query the map.
    if (EventSteps().buildLiveEvents) EventSteps().buildLiveEvents(*this);
    commonEventRunners.Build();
    scroll = MapScroll();
    scroll.stepX = scroll.stepY = 4;

    Database& db = SystemDatabase();
    // The parallax setting is the fifth field, so tables with fewer fields skip it. A value below
    // -1 leaves the present setting.
    if (db.GetDbContentCount(kMapTable) >= 5) {
        const int32_t parallax = db.GetDbIntValue(kMapTable, id, 4);
        if (parallax >= -1) MainInterpreter().parallaxSettings[0] = parallax;
    }
    const int32_t loop = db.GetDbIntValue(kMapTable, id, 3);
    // Value 1 loops sideways, 2 loops up and down, 3 does both, and anything else does neither.
    loopX = (loop == 1 || loop == 3) ? 1 : 0;
    loopY = (loop == 2 || loop == 3) ? 1 : 0;
    return true;
}

int32_t CurrentMap::TileAttributeOf(int32_t tileNumber) const {
    // Also covers the -1 that GetTileAt returns for no tile, so callers can pass its result
    // straight in.
    if (tileNumber < 0 || static_cast<size_t>(tileNumber) >= tileAttributes.size()) return 0;
    return tileAttributes[static_cast<size_t>(tileNumber)];
}

uint8_t CurrentMap::TileTagOf(int32_t tileNumber) const {
    if (tileNumber < 0 || static_cast<size_t>(tileNumber) >= tileTags.size()) return 0;
    return tileTags[static_cast<size_t>(tileNumber)];
}

// Positions are half cells and wrap even on maps that do not loop: on a map 20 cells wide, x = -1
// becomes 39 and reads cell 19. Callers that care about edges must ask IsInsideMap first.
int32_t CurrentMap::GetTileAt(int32_t x, int32_t y, int layer) const {
    const int64_t w2 = int64_t{GetMapWidth()} * 2, h2 = int64_t{GetMapHeight()} * 2;
    if (w2 <= 0 || h2 <= 0 || layer < 0 || layer >= kTileLayerCount) return -1;
    const int64_t wx = Wrap(x, w2), wy = Wrap(y, h2);
    return TileNumberOf(
        mapData.layers.Cell(layer, static_cast<int32_t>(wx / 2), static_cast<int32_t>(wy / 2)));
}

bool CurrentMap::IsInsideMap(int32_t x, int32_t y) const {
    const int64_t w2 = int64_t{GetMapWidth()} * 2, h2 = int64_t{GetMapHeight()} * 2;
    // A character covers half cells x and x + 1, so the last column cannot be a start: 20 cells
    // allow x from 0 to 38.
    const bool insideX = loopX || (x >= 0 && x < w2 - 1);
    const bool insideY = loopY || (y >= 0 && y < h2);
    return insideX && insideY;
}

// Tests the two half cells in the row below y, at x and x + 1, from the top layer down. A solid
// tile hides the lower layers' direction tests, but quarter tiles block on every layer.
bool CurrentMap::IsPassable(int32_t x, int32_t y, int32_t direction, int32_t, int32_t) const {
    const int64_t row = int64_t{y} + 1;
    if (row > std::numeric_limits<int32_t>::max() || !IsInsideMap(x, static_cast<int32_t>(row)))
        return false;
    const int32_t directionBit = DirectionBit(direction);
    const int unit = BasicData().Setting(kSettingWholeCellSteps);
    const bool oddX = (x & 1) != 0, oddY = (y & 1) != 0;
    bool covered = false;
    for (int layer : kLayersTopDown) {
        bool solid = false;
        for (int i = 0; i < 2; ++i) {
            const int64_t column = int64_t{x} + i;
            const int32_t tile =
                GetTileAt(static_cast<int32_t>(column), static_cast<int32_t>(row), layer);
            // Tile 0 on an upper layer is empty and hides nothing; on the bottom layer it is
            // tested like any other.
            if (tile == 0 && layer > 0) continue;
            if (tile == -1) return false;
            const int32_t a = TileAttributeOf(tile);
            if (a & kTileQuarters) {
                if (a & QuarterBit(column, row)) return false;
                continue;
            }
            if (covered) continue;
            // Crossing into the next cell from an odd column, in both movement units.
            if (direction == 6 && i == 0 && (a & kTileBlockRight) && oddX) return false;
            if (direction == 4 && i == 1 && (a & kTileBlockLeft) && oddX) return false;
            if (unit == 0 && (a & directionBit)) {
                if (direction == 6 && i == 0 && !oddX) return false;
                if (direction == 4 && i == 0 && !oddX) return false;
                // An even y puts the tested row in the lower half of a cell and an odd y in the
                // upper half. With half-cell steps, down and up are therefore tested only at the
                // matching edge.
                if (direction == 2 && !oddY) return false;
                if (direction == 8 && oddY) return false;
            } else if (unit == 1 && (a & directionBit)) {
                return false;
            }
            // A tile with all four bits blocks whatever the direction, even direction 0, which
            // JumpBy uses and which tests no single bit.
            if ((a & kTileBlockAll) == kTileBlockAll) return false;
            // Tiles marked as upper do not cover, so the ground beneath them still decides.
            if (!(a & kTileUpper)) solid = true;
        }
        // Set only after both columns, so the left half of a layer cannot hide the right half of
        // the same layer.
        if (solid) covered = true;
    }
    return true;
}

bool CurrentMap::IsTranslucentTile(int32_t x, int32_t y) const {
    if (mapId == -1) return false;
    const int32_t row = SaturateTo<int32_t>(int64_t{y} + 1),
                  next = SaturateTo<int32_t>(int64_t{x} + 1);
    for (int layer : kLayersTopDown) {
        // Both halves under the character must be translucent on the same layer; one half alone,
        // or halves on different layers, do not count.
        if ((TileAttributeOf(GetTileAt(x, row, layer)) & kTileTranslucent) &&
            (TileAttributeOf(GetTileAt(next, row, layer)) & kTileTranslucent))
            return true;
    }
    return false;
}

// Looks at row y itself and at one half cell to each side, and a single counter tile among the
// three is enough.
bool CurrentMap::IsCounterTile(int32_t x, int32_t y) const {
    if (mapId == -1) return false;
    for (int layer : kLayersTopDown) {
        bool counter = false;
        for (int64_t column : {int64_t{x}, int64_t{x} - 1, int64_t{x} + 1}) {
            const int32_t tile = GetTileAt(SaturateTo<int32_t>(column), y, layer);
            if (tile == -1) return false;
            if (TileAttributeOf(tile) & kTileCounter) counter = true;
        }
        if (counter) return true;
    }
    return false;
}

uint8_t CurrentMap::GetTopTileTag(int32_t x, int32_t y) const {
    if (mapId == -1) return 0;
    const int32_t row = SaturateTo<int32_t>(int64_t{y} + 1),
                  next = SaturateTo<int32_t>(int64_t{x} + 1);
    for (int layer : kLayersTopDown) {
        // The larger tag of the two halves wins within a layer, and the topmost layer with a tag
        // decides.
        const uint8_t tag =
            std::max(TileTagOf(GetTileAt(x, row, layer)), TileTagOf(GetTileAt(next, row, layer)));
        if (tag != 0) return tag;
    }
    return 0;
}

void CurrentMap::ScrollCameraLeft(int32_t d) {
    const int32_t moved = SaturateTo<int32_t>(int64_t{cameraX} - d);
    // Without looping the camera stops at 0. A looping map lets it run on, and the tile lookups
    // wrap instead.
    cameraX = loopX ? moved : std::max(moved, 0);
}

void CurrentMap::ScrollCameraRight(int32_t d) {
    const int32_t moved = SaturateTo<int32_t>(int64_t{cameraX} + d);
    cameraX = loopX ? moved : std::min(moved, CameraLimit(GetMapWidth(), kViewCellsX));
}

void CurrentMap::ScrollCameraUp(int32_t d) {
    const int32_t moved = SaturateTo<int32_t>(int64_t{cameraY} - d);
    cameraY = loopY ? moved : std::max(moved, 0);
}

void CurrentMap::ScrollCameraDown(int32_t d) {
    const int32_t moved = SaturateTo<int32_t>(int64_t{cameraY} + d);
    cameraY = loopY ? moved : std::min(moved, CameraLimit(GetMapHeight(), kViewCellsY));
}

void CurrentMap::RefreshEventPages() {
    if (mapId >= 0) {
        if (EventSteps().selectPages) EventSteps().selectPages(*this);
        commonEventRunners.UpdateStarts();
    }
    // Cleared last and even without a map, so a request raised by the calls above is dropped as
    // well.
    pageRefreshRequest = 0;
}

void CurrentMap::PlayMapSounds() const {
    const int32_t bgm = SystemDatabase().GetDbIntValue(kMapTable, mapId, 1);
    const int32_t bgs = SystemDatabase().GetDbIntValue(kMapTable, mapId, 2);
    // A value of -2 starts nothing for that channel, so what is playing there is left alone.
    if (bgm != -2) Services().sound->PlayGameSound(0, bgm, 5, 0);
    if (bgs != -2) Services().sound->PlayGameSound(1, bgs, 5, 0);
}

MapEventSteps& EventSteps() {
    static MapEventSteps steps;
    return steps;
}

CurrentMap& TheCurrentMap() {
    // Built on first use, and the constructor loads the tileset file, so the data folder must be
    // set before the first call.
    static CurrentMap map;
    return map;
}

}  // namespace vorn
