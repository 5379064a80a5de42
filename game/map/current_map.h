// The one live map: the map file's contents, a copy of its tileset with the
// tag and attribute tables, the camera, the loop flags and the state of the
// screen scroll, shake and zoom. One run-wide instance, rebuilt at the title
// restart by assigning a freshly constructed record over it; a copy of it
// goes into every save slot, so everything here is a plain value.
//
// Positions are half cells (two per cell); the camera counts 4 x TileSize
// units per cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/common_event_runner.h"
#include "game/data/data_file.h"
#include "game/data/map_data.h"
#include "game/data/tileset.h"
#include "game/map/map_event_character.h"

namespace vorn {

// Tile attribute bits.
enum TileAttribute : int32_t {
    kTileBlockDown = 0x01,   // under kTileQuarters: the lower-right quarter
    kTileBlockLeft = 0x02,   // the lower-left quarter
    kTileBlockRight = 0x04,  // the upper-right quarter
    kTileBlockUp = 0x08,     // the upper-left quarter
    kTileBlockAll = 0x0F,
    kTileUpper = 0x10,
    kTileQuarters = 0x20,
    kTileTranslucent = 0x40,
    kTileCounter = 0x80,
    kTileRow = 0x100,
};

// The tile number of a stored cell value: a plain tile of the base graphic
// is value + 8; 100000 and above is an autotile, value / 100000 - 1 (0 the
// blank tile, 1 to 7 the autotile graphics).
int32_t TileNumberOf(int32_t storedValue);

struct MapScroll {
    int32_t directionX = 0, directionY = 0;  // 4 or 6, 2 or 8
    int32_t remainingX = 0, remainingY = 0;  // camera units, never below 0
    int32_t stepX = 0, stepY = 0;            // camera units per frame; a map set-up makes them 4

    bool operator==(const MapScroll&) const = default;
};

// One shake channel: 1 horizontal, 0 vertical.
struct ShakeChannel {
    int32_t amplitude = 0, speed = 0, framesLeft = 0, offset = 0, direction = 0;

    bool operator==(const ShakeChannel&) const = default;
};

struct MapZoom {
    int32_t targetX = 0, startX = 0, targetY = 0, startY = 0;
    int32_t targetPercent = 100, startPercent = 100;
    int32_t totalFrames = 0, framesLeft = 0;
    int32_t currentX = 0, currentY = 0, currentPercent = 100;

    bool operator==(const MapZoom&) const = default;
};

class CurrentMap {
  public:
    // Every member empty, then ResetCurrentMap.
    CurrentMap();

    // Map id -1, camera, zoom, shake, frame counter and the refresh request
    // back to their start, the lists cleared, the tileset list read again.
    // The map data, file names, attribute lists, scroll and loop flags stay.
    void ResetCurrentMap();
    // Loads the map of row `mapId` of the system database's map table. False,
    // with the scene number set to -1, when its file cannot be loaded.
    bool SetUpMap(int32_t mapId);

    int32_t GetMapWidth() const { return mapData.header.width; }
    int32_t GetMapHeight() const { return mapData.header.height; }
    // The tile number at a half-cell position of layer 0 to 2; every position
    // wraps into the map. -1 for an empty map or a layer outside 0 to 2.
    int32_t GetTileAt(int32_t x, int32_t y, int layer) const;
    // The footprint row y is passed for y; the loop flags lift the bounds.
    bool IsInsideMap(int32_t x, int32_t y) const;
    // Whether a character at (x, y) may move in `direction` (numeric keypad;
    // 0 asks whether the position can be stood on). The last two arguments
    // are accepted and not read.
    bool IsPassable(int32_t x, int32_t y, int32_t direction, int32_t characterId = 0,
                    int32_t stepSize = 0) const;
    bool IsTranslucentTile(int32_t x, int32_t y) const;
    bool IsCounterTile(int32_t x, int32_t y) const;
    // The largest tag under the footprint on the highest layer that has one.
    uint8_t GetTopTileTag(int32_t x, int32_t y) const;
    // The attribute word and tag of a tile number; 0 outside the lists.
    int32_t TileAttributeOf(int32_t tileNumber) const;
    uint8_t TileTagOf(int32_t tileNumber) const;

    void ScrollCameraLeft(int32_t d);
    void ScrollCameraRight(int32_t d);
    void ScrollCameraUp(int32_t d);
    void ScrollCameraDown(int32_t d);

    // Chooses the active pages again (when a map is set up) and clears the
    // refresh request.
    void RefreshEventPages();
    // Starts the BGM and BGS of the map's row; -2 keeps what plays.
    void PlayMapSounds() const;

    // --- the map's section of a save (map_save.cpp) ---
    void SaveCurrentMap(RecordWriter& writer) const;
    // Reads the section by the cursor's identity version; with `fullLoad` the
    // stored map is set up first and the tiles are taken. False, with the
    // cursor marked, at the first damaged or missing value.
    bool LoadCurrentMap(SaveStreamCursor& cursor, bool fullLoad);

    // --- effects (map_effects.cpp) ---
    // dx, dy in camera units; speed 0 to 8, 8 at once.
    void StartMapScroll(int32_t dx, int32_t dy, int32_t speed);
    bool IsMapScrolling() const { return scroll.remainingX > 0 || scroll.remainingY > 0; }
    void StartMapShake(int32_t amplitudeExponent, int32_t speedExponent, int32_t channel,
                       int32_t frames);
    void StopMapShake();
    void StepMapShake();
    void StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames);
    // One frame of the map.
    void UpdateMap();

    // --- tile changes while the map is played (map_tile_changes.cpp) ---
    // Attribute `tile` becomes `value`; nothing for a tile outside the list.
    bool SetTileAttribute(int32_t tile, int32_t value);
    // The attributes back to the tileset's own.
    void RestoreTileAttributes() { tileAttributes = backupTileAttributes; }
    // Tileset `number` of the list becomes the map's (record, graphic names,
    // attributes with their restore copy, tags); false, changing nothing, for
    // a number outside the list.
    bool ChangeTileset(int32_t number);
    // Fills a rectangle of layer 0 to 2 with tile `tile` (clipped to the
    // map) and re-shapes the autotiles of its border ring; false, changing
    // nothing, when the layer, tile or corner is outside.
    bool PaintTiles(int layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t tile);

    Tileset tileset;
    MapData mapData;
    int32_t mapId = -1;
    int32_t cameraX = 0, cameraY = 0;
    MapScroll scroll;
    std::string baseTileFile;
    std::array<std::string, 7> autotileFiles;
    uint8_t pageRefreshRequest = 0;  // PageRefreshRequest
    std::vector<uint8_t> tileTags;
    std::vector<int32_t> tileAttributes;
    std::vector<int32_t> backupTileAttributes;

    // The live map events: one per map event, in the map data's event
    // order, named by index or id, never by a kept pointer.
    std::vector<MapEventCharacter> liveEvents;

    // One runner per common event of start type 2 or 3: built at set-up,
    // their starts updated at each page refresh, run at each map update.
    CommonEventRunnerList commonEventRunners;

    int32_t frameCounter = 0;  // wraps at 2,400,000
    uint8_t loopX = 0, loopY = 0;
    int32_t shakeOffsetX = 0, shakeOffsetY = 0;  // pixels
    std::array<ShakeChannel, 2> shake{};
    std::vector<int32_t> reservedValues;  // carried by saves only
    TilesetList tilesets;
    MapZoom zoom;
};

// What the map events do at the map's steps (the common-event runners
// follow each of them). Their module fills the entries and the program
// refuses to start while one is empty; a test may leave one empty, which
// then does nothing.
struct MapEventSteps {
    // SetUpMap: the live events from the map data.
    void (*buildLiveEvents)(CurrentMap&) = nullptr;
    // RefreshEventPages: page selection of every live event.
    void (*selectPages)(CurrentMap&) = nullptr;
    // UpdateMap: one frame of every live event.
    void (*updateLiveEvents)(CurrentMap&) = nullptr;
};

MapEventSteps& EventSteps();

// The run's one current map, built on first use.
CurrentMap& TheCurrentMap();

}  // namespace vorn
