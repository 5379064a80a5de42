// ASCII pictures of maps and tilesets for the map tests, and a game folder
// in which the current map sets maps up.
//
//   Tileset tiles = TilesetGrid().Plain('#', kTileBlockAll).Plain('~', 0x40).Build();
//   MapData map = MapGrid({"..#",
//                          "~.."}).Layer(1, {"...", ".#."}).Build();
//
// Each string is one row (y), each character one cell (x). The legend:
// '.' the blank cell (100000); '0' to '9' the plain tiles 0 to 9 (tile
// numbers 8 to 17); 'A' to 'G' the autotiles 1 to 7. Other characters are
// named with Cell() or Plain(): a character given to Plain() in the tileset
// and used in the map stands for the same tile in both.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/database.h"
#include "game/data/map_data.h"
#include "game/data/tileset.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

// The stored cell value and the tile number of a legend character; a
// character outside the legend is -1.
int32_t GridCellValue(char c);
int32_t GridTileNumber(char c);
// Names an extra character as a plain tile (stored value, run-wide for the
// test program; the defaults cannot be renamed).
void NameGridTile(char c, int32_t storedValue);

class MapGrid {
  public:
    // Layer 0's rows; they set the map's size. Layers 1 and 2 start blank.
    explicit MapGrid(std::vector<std::string> rows);
    // Rows of another layer, of the same size.
    MapGrid& Layer(int layer, std::vector<std::string> rows);
    MapGrid& TilesetNumber(int32_t number);
    // An event at cell (x, y); the list is kept in the order given.
    MapGrid& Event(int32_t id, int32_t x, int32_t y, std::vector<EventPage> pages = {EventPage()});
    MapData Build() const;

  private:
    std::vector<MapEvent> events_;
    int32_t width_ = 0, height_ = 0;
    int32_t tileset_ = 0;
    std::vector<std::string> layers_[kTileLayerCount];
};

// A tileset of `count` tiles, every attribute 0 and tag 0 unless set.
class TilesetGrid {
  public:
    explicit TilesetGrid(size_t count = 32);
    TilesetGrid& Tile(int32_t tileNumber, int32_t attributes, uint8_t tag = 0);
    // The tile a grid character stands for (NameGridTile first for a new one).
    TilesetGrid& Plain(char c, int32_t attributes, uint8_t tag = 0);
    TilesetGrid& File(size_t index, std::string fileName);
    Tileset Build() const { return tileset_; }

  private:
    Tileset tileset_;
};

// A row of the map table (system database type 0).
struct MapTableRow {
    std::string file;
    int32_t bgm = -2, bgs = -2, loop = 0, parallax = -2;
};

// A system database holding only the map table with these rows.
Database MapTableDatabase(const std::vector<MapTableRow>& rows);

// A game folder in the current directory for the life of a scope: "Data\"
// with the map files written, the data folder path pointing at it, the
// system database's map table, and a fresh current map holding `tilesets`.
// Everything is put back afterwards.
class MapWorld {
  public:
    MapWorld();
    ~MapWorld();
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;

    // Writes the map as "Data\<file>" and makes it row `row` of the table
    // (rows between stay without a file).
    MapWorld& AddMap(int32_t row, const MapData& map, MapTableRow settings = {});
    // A table row whose file is not there.
    MapWorld& AddMissingMap(int32_t row, std::string file);
    MapWorld& Tilesets(std::vector<Tileset> tilesets);
    const TempDir& dir() const { return dir_; }

  private:
    void Publish();

    TempDir dir_;
    ScopedCwd cwd_;
    std::string savedDataFolder_;
    Database savedSystemDb_;
    std::vector<MapTableRow> rows_;
    std::vector<Tileset> tilesets_{Tileset()};
};

}  // namespace vorn::test
