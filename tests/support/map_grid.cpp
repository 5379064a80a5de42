/*
 * Turns rows of characters into map cells and tileset entries, and sets up a game folder and
 * database through which the current map can find such maps. GridCellValue gives a character its
 * meaning for maps and tilesets alike, so an extra character has to be named before Build or Plain
 * meets it. MapGrid stores rows as given and checks their shape and characters only in Build.
 * MapWorld keeps its own table rows and tilesets and copies them into the program's shared state
 * after every change.
 */
#include "tests/support/map_grid.h"

#include <stdexcept>

#include "game/core/run_values.h"
#include "game/data/map_file.h"
#include "game/map/current_map.h"

namespace vorn::test {
namespace {

std::map<char, int32_t>& ExtraNames() {
    // A function-local static is made at the first call, so names can be given even while other
    // static objects are being set up.
    static std::map<char, int32_t> names;
    return names;
}

}  // namespace

int32_t GridCellValue(char c) {
    if (c == '.') return kBlankCell;
    if (c >= '0' && c <= '9') return c - '0';
    // Counting starts at 2 because 1 * 100000 is the blank cell: 'A' is 200000 and 'G' is 800000.
    if (c >= 'A' && c <= 'G') return (c - 'A' + 2) * kBlankCell;
    auto it = ExtraNames().find(c);
    return it == ExtraNames().end() ? -1 : it->second;
}

int32_t GridTileNumber(char c) {
    const int32_t value = GridCellValue(c);
    // An unknown character is caught here, so that -1 is not converted as if it were a cell value.
    return value < 0 ? -1 : TileNumberOf(value);
}

void NameGridTile(char c, int32_t storedValue) {
    // A character with a value but no entry in the extra names is a default one. 'A' throws, while
    // an extra character may be named again and takes the new value.
    if (GridCellValue(c) != -1 && ExtraNames().count(c) == 0)
        throw std::invalid_argument("a default grid name");
    ExtraNames()[c] = storedValue;
}

MapGrid::MapGrid(std::vector<std::string> rows)
    : width_(rows.empty() ? 0 : static_cast<int32_t>(rows[0].size())),
      height_(static_cast<int32_t>(rows.size())) {
    layers_[0] = std::move(rows);
}

MapGrid& MapGrid::Layer(int layer, std::vector<std::string> rows) {
    if (layer < 0 || layer >= kTileLayerCount) throw std::out_of_range("layer");
    layers_[layer] = std::move(rows);
    return *this;
}

MapGrid& MapGrid::TilesetNumber(int32_t number) {
    tileset_ = number;
    return *this;
}

MapGrid& MapGrid::Event(int32_t id, int32_t x, int32_t y, std::vector<EventPage> pages) {
    MapEvent event(id);
    event.x = x;
    event.y = y;
    // Counted before the move below, which takes the list's contents away.
    event.pageCount = static_cast<int32_t>(pages.size());
    event.pages = std::move(pages);
    events_.push_back(std::move(event));
    return *this;
}

MapData MapGrid::Build() const {
    MapData map;
    map.header.width = width_;
    map.header.height = height_;
    map.header.tilesetNumber = tileset_;
    map.header.eventCount = static_cast<int32_t>(events_.size());
    map.events = events_;
    // Done once the size is set and before any cell is written, so a layer without rows can simply
    // be skipped below.
    map.ClearTileLayers();
    for (int layer = 0; layer < kTileLayerCount; ++layer) {
        const std::vector<std::string>& rows = layers_[layer];
        if (rows.empty()) continue;
        if (static_cast<int32_t>(rows.size()) != height_)
            throw std::invalid_argument("layer height");
        for (int32_t y = 0; y < height_; ++y) {
            const std::string& row = rows[static_cast<size_t>(y)];
            if (static_cast<int32_t>(row.size()) != width_)
                throw std::invalid_argument("row width");
            for (int32_t x = 0; x < width_; ++x) {
                const int32_t value = GridCellValue(row[static_cast<size_t>(x)]);
                // Also refuses a character that NameGridTile gave a negative value.
                if (value < 0)
                    throw std::invalid_argument(std::string("grid character ") +
                                                row[static_cast<size_t>(x)]);
                map.layers.SetCell(layer, x, y, value);
            }
        }
    }
    return map;
}

TilesetGrid::TilesetGrid(size_t count) {
    tileset_.tags.assign(count, 0);
    tileset_.attributes.assign(count, 0);
}

TilesetGrid& TilesetGrid::Tile(int32_t tileNumber, int32_t attributes, uint8_t tag) {
    if (tileNumber < 0) throw std::out_of_range("tile number");
    const auto index = static_cast<size_t>(tileNumber);
    if (index >= tileset_.attributes.size()) {
        // Both lists grow together, as they share one index. From the default 32 tiles, setting
        // tile 40 makes 41, with 32 to 39 left at 0.
        tileset_.attributes.resize(index + 1, 0);
        tileset_.tags.resize(index + 1, 0);
    }
    tileset_.attributes[index] = attributes;
    tileset_.tags[index] = tag;
    return *this;
}

TilesetGrid& TilesetGrid::Plain(char c, int32_t attributes, uint8_t tag) {
    const int32_t tile = GridTileNumber(c);
    if (tile < 0) throw std::invalid_argument(std::string("grid character ") + c);
    return Tile(tile, attributes, tag);
}

TilesetGrid& TilesetGrid::File(size_t index, std::string fileName) {
    // at() throws for an index the list does not have; unlike Tile, this never grows it.
    tileset_.graphicFiles.at(index) = std::move(fileName);
    return *this;
}

Database MapTableDatabase(const std::vector<MapTableRow>& rows) {
    Database db;
    DbTypeData type;
    // The second number is the place in the row's list of that kind: the file is string 0, and
    // bgm, bgs, loop and parallax are integers 0 to 3. The order of row.integers below has to
    // match.
    type.columns = {DbColumnDescriptor(kDbKindString, 0), DbColumnDescriptor(kDbKindInt, 0),
                    DbColumnDescriptor(kDbKindInt, 1), DbColumnDescriptor(kDbKindInt, 2),
                    DbColumnDescriptor(kDbKindInt, 3)};
    type.rows.clear();
    for (const MapTableRow& r : rows) {
        DbDataRow row;
        row.strings = {r.file};
        row.integers = {r.bgm, r.bgs, r.loop, r.parallax};
        type.rows.push_back(row);
    }
    DbTypeDef def;
    def.contentNames.assign(5, "");
    def.contentDefaults.assign(5, 0);
    db.types = {type};
    db.definitions = {def};
    return db;
}

MapWorld::MapWorld()
    : cwd_(dir_.path()), savedDataFolder_(DataFolderPath), savedSystemDb_(SystemDatabase()) {
    dir_.MakeDir("Data");
    DataFolderPath = "Data\\";
    // Reset before Publish, which puts the tilesets into this very object.
    TheCurrentMap() = CurrentMap();
    Publish();
}

MapWorld::~MapWorld() {
    TheCurrentMap() = CurrentMap();
    SystemDatabase() = savedSystemDb_;
    DataFolderPath = savedDataFolder_;
}

MapWorld& MapWorld::AddMap(int32_t row, const MapData& map, MapTableRow settings) {
    if (settings.file.empty()) settings.file = "Map" + std::to_string(row) + ".mps";
    // The file is written before the table is published, so a failed write throws with the table
    // unchanged.
    if (!WriteMapFile(map, "Data\\" + settings.file)) throw std::runtime_error("map not written");
    // Row 3 of an empty table makes four rows, and rows 0 to 2 keep an empty file name.
    if (rows_.size() <= static_cast<size_t>(row)) rows_.resize(static_cast<size_t>(row) + 1);
    rows_[static_cast<size_t>(row)] = settings;
    Publish();
    return *this;
}

MapWorld& MapWorld::AddMissingMap(int32_t row, std::string file) {
    if (rows_.size() <= static_cast<size_t>(row)) rows_.resize(static_cast<size_t>(row) + 1);
    // Only the file is given; the other settings keep their defaults of -2, -2, 0 and -2.
    rows_[static_cast<size_t>(row)] = MapTableRow{std::move(file)};
    Publish();
    return *this;
}

MapWorld& MapWorld::Tilesets(std::vector<Tileset> tilesets) {
    tilesets_ = std::move(tilesets);
    Publish();
    return *this;
}

void MapWorld::Publish() {
    // Replaces the whole database, so anything a test has put there itself is lost at the next
    // AddMap, AddMissingMap or Tilesets.
    SystemDatabase() = MapTableDatabase(rows_);
    TheCurrentMap().tilesets.tilesets = tilesets_;
}

}  // namespace vorn::test
