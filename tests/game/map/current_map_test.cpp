/*
 * Tests how CurrentMap looks up tiles, what blocks a step, how far the camera scrolls, and how a
 * map is set up and reset. The query tests fill a map by hand from text grids in which a digit is
 * a plain tile; the set-up tests register maps and tilesets in a MapWorld and call SetUpMap on the
 * shared TheCurrentMap(). Positions are in half cells, so a map of W cells has 2 * W columns, and
 * the camera is in quarter pixels. Shared settings, the scene number and the sound service are put
 * back after use.
 */
#include "game/map/current_map.h"

#include <gtest/gtest.h>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/game_basic_data.h"
#include "platform/text/text.h"
#include "tests/support/map_grid.h"
#include "tests/support/quiet_services.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::MapGrid;
using test::TilesetGrid;

// Sets the movement unit (setting byte 8) for a scope.
class ScopedStepUnit {
  public:
    // The settings are copied before the resize, so the destructor restores their length too. The
    // new size is the larger of the present one and the byte's index + 1, so a longer list is not
    // cut.
    explicit ScopedStepUnit(int unit) : saved_(BasicData().settings) {
        BasicData().settings.resize(
            std::max<size_t>(BasicData().settings.size(), kSettingWholeCellSteps + 1));
        BasicData().settings[kSettingWholeCellSteps] = static_cast<int8_t>(unit);
    }
    ~ScopedStepUnit() { BasicData().settings = saved_; }

  private:
    std::vector<int8_t> saved_;
};

// A map set up in memory, without its file.
CurrentMap MapOf(const MapData& data, const Tileset& tiles) {
    CurrentMap map;
    map.mapData = data;
    map.tileAttributes = tiles.attributes;
    map.tileTags = tiles.tags;
    // With mapId at -1 the translucency, counter and tag queries would answer false or 0 whatever
    // the tiles are.
    map.mapId = 0;
    return map;
}

// Below 100000 a stored value is a plain tile and 8 is added; from 100000 on it is an autotile,
// numbered stored / 100000 - 1. So 99999 gives 100007, and 250000 gives 1 just as 200000 does.
// Numbers 0 to 7 are thus left to the autotiles, and plain tiles start at 8.
TEST(TileNumbers, StoredValuesMapToTileNumbers) {
    struct Case {
        int32_t stored, tile;
    } cases[] = {
        {0, 8},      {1, 9},      {99999, 100007}, {100000, 0}, {199999, 0},
        {200000, 1}, {250000, 1}, {899999, 7},     {-8, 0},     {2147483647, 21473},
    };
    for (const Case& c : cases) EXPECT_EQ(TileNumberOf(c.stored), c.tile) << c.stored;
}

TEST(TileLookup, PositionsWrapOnEveryMap) {
    // Layer 0 of a 3 x 2 map: plain tiles 0..5 by position; layer 2 an autotile.
    const CurrentMap map =
        MapOf(MapGrid({"012", "345"}).Layer(2, {"...", "..C"}).Build(), TilesetGrid().Build());
    // The map is 6 by 4 half cells. x = -1 must reach column 5, which is cell 2 and tile 10;
    // dividing first would round -1 / 2 to cell 0 and give 8. 2147483647 leaves 1 when divided by
    // 6, so it lands in cell 0. A blank cell on layer 1 or 2 gives 0, and a layer outside 0 to 2
    // gives -1.
    struct Case {
        int32_t x, y;
        int layer;
        int32_t tile;
    } cases[] = {
        {0, 0, 0, 8},   {1, 1, 0, 8},          {2, 0, 0, 9},
        {5, 3, 0, 13},  {-1, 0, 0, 10},        {-2, -1, 0, 13},
        {6, 0, 0, 8},   {-7, 4, 0, 10},        {4, 2, 2, 3},
        {0, 0, 2, 0},   {0, 0, 1, 0},          {0, 0, 3, -1},
        {0, 0, -1, -1}, {2147483647, 0, 0, 8}, {-2147483647 - 1, 0, 0, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.GetTileAt(c.x, c.y, c.layer), c.tile) << c.x << "," << c.y;

    CurrentMap empty;
    // A width of 0 has to be caught before the wrap, which would otherwise divide by zero.
    empty.mapData.header.width = 0;
    empty.mapData.layers.Clear();
    EXPECT_EQ(empty.GetTileAt(0, 0, 0), -1);
    EXPECT_FALSE(empty.IsPassable(0, 0, 0));
}

// A character covers columns x and x + 1, so with three cells across the last x is 2 * 3 - 2 = 4,
// while y may go up to 2 * 2 - 1 = 3. A looping axis has no limit, but the other axis is still
// tested: with loopX alone, y = 4 is outside.
TEST(TileLookup, InsideMapBoundsAndLoops) {
    CurrentMap map = MapOf(MapGrid({"...", "..."}).Build(), TilesetGrid().Build());  // W 3, H 2
    struct Case {
        uint8_t loopX, loopY;
        int32_t x, y;
        bool inside;
    } cases[] = {
        {0, 0, 0, 0, true},      {0, 0, 4, 0, true},  {0, 0, 5, 0, false},  {0, 0, -1, 0, false},
        {0, 0, 0, 3, true},      {0, 0, 0, 4, false}, {0, 0, 0, -1, false}, {1, 0, -1, 0, true},
        {1, 0, 5, 3, true},      {1, 0, 5, 4, false}, {0, 1, 0, -9, true},  {0, 1, -1, 0, false},
        {1, 1, -100, 100, true},
    };
    for (const Case& c : cases) {
        map.loopX = c.loopX;
        map.loopY = c.loopY;
        EXPECT_EQ(map.IsInsideMap(c.x, c.y), c.inside)
            << int(c.loopX) << int(c.loopY) << " " << c.x << "," << c.y;
    }
}

// One query of IsPassable: the tiles on three layers, the attributes of two of them, the position
// stepped from and the answer wanted.
struct PassCase {
    const char* what;
    std::vector<std::string> layer0, layer1, layer2;
    // As the cases show, 0x01, 0x02, 0x04 and 0x08 block down, left, right and up, and all four
    // together also block direction 0. 0x10 on an upper tile leaves the decision to the layers
    // below. 0x20 switches to quarters of a cell, where the low bits mean lower right, lower left,
    // upper right and upper left in the same order.
    int32_t attribute1, attribute2;  // of tiles '1' and '2'
    // Directions follow the number pad: 2 down, 4 left, 6 right, 8 up. 0 tests the place itself
    // rather than a step, and the odd directions test none of the four direction bits.
    int32_t x, y, direction;
    // With unit 0 a step that stays inside its cell ignores the direction bits, so down from y = 1
    // is free. Unit 1 steps by whole cells, and the same step is refused.
    int unit;
    bool passable;
};

// The 2 x 2 fixture: half-cell positions 0 to 3 on each axis; a character's
// footprint is columns x, x + 1 of row y + 1.
TEST(Passability, TwoByTwoFixture) {
    const std::vector<std::string> blank{"..", ".."};
    // At x = 1, y = -1 the footprint is columns 1 and 2 of row 0, one in each cell. Going right,
    // the 0x04 of the left cell blocks because its edge is crossed, while the same bit in the
    // right cell does not. A tile on an upper layer, even under one column, decides for both
    // columns and hides direction bits below it, but quarter bits below it still block.
    const PassCase cases[] = {
        {"all blank", blank, blank, blank, 0, 0, 0, 0, 6, 0, true},
        {"right, whole cell, own edge", {"1.", ".."}, blank, blank, 0x04, 0, 0, -1, 6, 0, false},
        {"right, odd x", {"1.", ".."}, blank, blank, 0x04, 0, 1, -1, 6, 0, false},
        {"right, odd x, bit of the cell ahead",
         {".1", ".."},
         blank,
         blank,
         0x04,
         0,
         1,
         -1,
         6,
         0,
         true},
        {"left, even x", {"1.", ".."}, blank, blank, 0x02, 0, 0, -1, 4, 0, false},
        {"left, odd x, next cell", {".1", ".."}, blank, blank, 0x02, 0, 1, -1, 4, 0, false},
        {"left, odd x, own cell", {"1.", ".."}, blank, blank, 0x02, 0, 1, -1, 4, 0, true},
        {"down, even y", {".1", ".."}, blank, blank, 0x01, 0, 1, 0, 2, 0, false},
        {"down, odd y stays in the cell", {"..", "1."}, blank, blank, 0x01, 0, 0, 1, 2, 0, true},
        {"up, odd y", {"..", "1."}, blank, blank, 0x08, 0, 0, 1, 8, 0, false},
        {"up, even y", {"..", "1."}, blank, blank, 0x08, 0, 0, 0, 8, 0, true},
        {"whole cells: down, odd y", {"..", "1."}, blank, blank, 0x01, 0, 0, 1, 2, 1, false},
        {"up, even y stays in the cell", {"..", "1."}, blank, blank, 0x08, 0, 0, 2, 8, 0, true},
        {"whole cells: up, even y", {"..", "1."}, blank, blank, 0x08, 0, 0, 2, 8, 1, false},
        {"whole cells: left, column 0", {"1.", ".."}, blank, blank, 0x02, 0, 1, -1, 4, 1, false},
        {"whole cells: left, column 1", {".1", ".."}, blank, blank, 0x02, 0, 1, -1, 4, 1, false},
        {"whole cells: right bit does not block left",
         {"1.", ".."},
         blank,
         blank,
         0x04,
         0,
         0,
         -1,
         4,
         1,
         true},
        {"movement unit 2: only the odd-column rule",
         {"1.", ".."},
         blank,
         blank,
         0x01,
         0,
         0,
         0,
         2,
         2,
         true},
        {"movement unit 2: odd column", {"1.", ".."}, blank, blank, 0x04, 0, 1, -1, 6, 2, false},
        {"0x0F, direction 0", {"1.", ".."}, blank, blank, 0x0F, 0, 0, -1, 0, 0, false},
        {"one bit, direction 0", {"1.", ".."}, blank, blank, 0x01, 0, 0, -1, 0, 0, true},
        {"diagonal tests no bit", {"1.", ".."}, blank, blank, 0x01, 0, 0, 0, 3, 0, true},
        {"diagonal, whole cells", {"1.", ".."}, blank, blank, 0x01, 0, 0, 0, 1, 1, true},
        {"odd direction 5", {"1.", ".."}, blank, blank, 0x07, 0, 0, 0, 5, 0, true},
        {"covered by a solid upper layer",
         {"1.", ".."},
         blank,
         {"2.", ".."},
         0x0F,
         0,
         0,
         -1,
         0,
         0,
         true},
        {"covered hides direction bits",
         {"1.", ".."},
         {"2.", ".."},
         blank,
         0x04,
         0,
         0,
         -1,
         6,
         0,
         true},
        {"upper tile leaves it to the layers below",
         {"1.", ".."},
         blank,
         {"2.", ".."},
         0x0F,
         0x10,
         0,
         -1,
         0,
         0,
         false},
        {"covered by one column covers both",
         {"11", ".."},
         {"2.", ".."},
         blank,
         0x0F,
         0,
         0,
         -1,
         0,
         0,
         true},
        {"quarter upper-left", {"1.", ".."}, blank, blank, 0x28, 0, 0, -1, 0, 0, false},
        {"quarter upper-left, other half", {"1.", ".."}, blank, blank, 0x28, 0, 1, -1, 0, 0, true},
        {"quarter upper-right", {"1.", ".."}, blank, blank, 0x24, 0, 1, -1, 0, 0, false},
        {"quarter lower-left", {"1.", ".."}, blank, blank, 0x22, 0, -0, 0, 0, 0, false},
        {"quarter lower-right", {"1.", ".."}, blank, blank, 0x21, 0, 1, 0, 0, 0, false},
        {"quarter lower-right, upper row", {"1.", ".."}, blank, blank, 0x21, 0, 1, -1, 0, 0, true},
        {"quarter under a covering layer",
         {"1.", ".."},
         blank,
         {"2.", ".."},
         0x28,
         0,
         0,
         -1,
         0,
         0,
         false},
        {"quarter mode ignores direction bits",
         {"1.", ".."},
         blank,
         blank,
         0x24,
         0,
         0,
         0,
         6,
         0,
         true},
        {"past the right edge", blank, blank, blank, 0, 0, 3, 0, 0, 0, false},
        {"past the bottom", blank, blank, blank, 0, 0, 0, 3, 0, 0, false},
        {"above the top", blank, blank, blank, 0, 0, 0, -2, 0, 0, false},
    };
    for (const PassCase& c : cases) {
        // Declared ahead of the query so that the unit holds while it runs, and put back before
        // the next case.
        ScopedStepUnit unit(c.unit);
        const Tileset tiles =
            TilesetGrid().Plain('1', c.attribute1).Plain('2', c.attribute2).Build();
        const CurrentMap map =
            MapOf(MapGrid(c.layer0).Layer(1, c.layer1).Layer(2, c.layer2).Build(), tiles);
        EXPECT_EQ(map.IsPassable(c.x, c.y, c.direction), c.passable) << c.what;
    }
}

// Layer 0 has no empty cells: a blank there is tile 0 and counts with its attributes, so 0x0F on
// tile 0 blocks.
TEST(Passability, BlankLayerZeroUsesTileZero) {
    const CurrentMap map =
        MapOf(MapGrid({"..", ".."}).Build(), TilesetGrid().Tile(0, 0x0F).Build());
    EXPECT_FALSE(map.IsPassable(0, 0, 0));
    // On layers 1 and 2 the blank tile is passed over.
    const CurrentMap upper = MapOf(MapGrid({"1.", ".."}).Layer(2, {"..", ".."}).Build(),
                                   TilesetGrid().Tile(0, 0x0F).Build());
    // If the blank on layer 2 counted, tile 0's 0x0F would block here too.
    EXPECT_TRUE(upper.IsPassable(0, -1, 0));
}

TEST(Passability, AttributesOutsideTheListReadZero) {
    // Tile 100007 (stored 99999) is far beyond a list of 32.
    MapData data = MapGrid({"..", ".."}).Build();
    data.layers.SetCell(0, 0, 0, 99999);
    CurrentMap map = MapOf(data, TilesetGrid().Build());
    EXPECT_TRUE(map.IsPassable(0, -1, 0));
    // The lists can also be empty, as after a set-up whose tileset was not found, so a read has to
    // check the size first.
    map.tileAttributes.clear();
    map.tileTags.clear();
    EXPECT_TRUE(map.IsPassable(0, 0, 2));
    EXPECT_EQ(map.GetTopTileTag(0, 0), 0);
}

TEST(TileQueries, TranslucentCounterAndTags) {
    // 0x40 marks a translucent tile and 0x80 a counter; the last argument is the tile's tag.
    const Tileset tiles =
        TilesetGrid().Plain('1', 0x40, 3).Plain('2', 0x80, 9).Plain('3', 0, 5).Build();
    CurrentMap map = MapOf(
        MapGrid({"11.", "2.3"}).Layer(1, {"...", "..."}).Layer(2, {"...", "3.."}).Build(), tiles);
    // Translucent needs both footprint columns.
    EXPECT_TRUE(map.IsTranslucentTile(0, -1));
    // x = 1 covers columns 1 and 2, so cells 0 and 1, and both hold a '1'.
    EXPECT_TRUE(map.IsTranslucentTile(1, -1));
    EXPECT_TRUE(map.IsTranslucentTile(2, -1));
    // Columns 3 and 4 reach into the blank third cell, and one translucent half is not enough.
    EXPECT_FALSE(map.IsTranslucentTile(3, -1));
    EXPECT_FALSE(map.IsTranslucentTile(0, 1));
    // Counter: the row itself and one column either side; -1 on no row.
    EXPECT_TRUE(map.IsCounterTile(1, 2));
    // The counter tile fills columns 0 and 1. From x = 2 the reach is columns 1 to 3 and touches
    // it; from x = 3 it is 2 to 4 and misses it. The '3' above it on layer 2 does not hide it.
    EXPECT_TRUE(map.IsCounterTile(2, 3));
    EXPECT_FALSE(map.IsCounterTile(3, 2));
    EXPECT_FALSE(map.IsCounterTile(4, 0));
    // Tags: the highest layer with one wins; the larger of the two columns.
    EXPECT_EQ(map.GetTopTileTag(0, 1), 5);  // layer 2 over the counter's 9
    EXPECT_EQ(map.GetTopTileTag(2, -1), 3);
    // Column 3 is in a blank cell and column 4 in the '3', so the larger of 0 and 5 is taken.
    EXPECT_EQ(map.GetTopTileTag(3, 1), 5);
    EXPECT_EQ(map.GetTopTileTag(2, 1), 0);
    // -1 stands for no map, and the three queries then ignore the tiles that are still held.
    map.mapId = -1;
    EXPECT_FALSE(map.IsTranslucentTile(0, -1));
    EXPECT_FALSE(map.IsCounterTile(1, 2));
    EXPECT_EQ(map.GetTopTileTag(0, 1), 0);
}

// The view is 20 by 15 cells, so without looping the camera stops at (width - 20) * 4 * 32: 30
// columns give 1280. A map of 10 columns gives -1280, so there a move right ends below 0, while a
// move left ends at 0.
TEST(Camera, ClampsKeepTheViewInsideUnlessTheMapLoops) {
    struct Case {
        int32_t width, height;
        uint8_t loopX, loopY;
        int32_t maxX, maxY;  // after a long move right and down
        int32_t minX, minY;  // after a long move back
    } cases[] = {
        {20, 15, 0, 0, 0, 0, 0, 0},
        {30, 20, 0, 0, 10 * 4 * 32, 5 * 4 * 32, 0, 0},
        {30, 20, 1, 0, 100000, 5 * 4 * 32, -100000, 0},
        {20, 15, 0, 1, 0, 100000, 0, -100000},
        {10, 5, 0, 0, -10 * 4 * 32, -10 * 4 * 32, 0, 0},  // smaller than the view
    };
    for (const Case& c : cases) {
        CurrentMap map;
        map.mapData.header.width = c.width;
        map.mapData.header.height = c.height;
        map.loopX = c.loopX;
        map.loopY = c.loopY;
        map.ScrollCameraRight(100000);
        map.ScrollCameraDown(100000);
        EXPECT_EQ(map.cameraX, c.maxX) << c.width;
        EXPECT_EQ(map.cameraY, c.maxY) << c.width;
        // Back to the start, so that the return move is measured from 0 and a looping axis shows
        // the full -100000.
        map.cameraX = map.cameraY = 0;
        map.ScrollCameraLeft(100000);
        map.ScrollCameraUp(100000);
        EXPECT_EQ(map.cameraX, c.minX) << c.width;
        EXPECT_EQ(map.cameraY, c.minY) << c.width;
    }
    // Steps add up and stop at the limit.
    CurrentMap map;
    map.mapData.header.width = 30;
    map.ScrollCameraRight(1000);
    map.ScrollCameraRight(1000);
    // 1000 + 1000 passes the limit of 1280, and the next move back starts from that limit, not
    // from 2000: 1280 - 300 = 980.
    EXPECT_EQ(map.cameraX, 1280);
    map.ScrollCameraLeft(300);
    EXPECT_EQ(map.cameraX, 980);
    // Saturates instead of wrapping on a looping map.
    map.loopX = 1;
    // This is 647 below the largest 32-bit value, so the sum with 100000 does not fit and has to
    // be limited.
    map.cameraX = 2147483000;
    map.ScrollCameraRight(100000);
    EXPECT_EQ(map.cameraX, 2147483647);
}

// Records the sound requests.
class RecordingSound : public vorn::test::QuietSound {
  public:
    // The defaulted comparison lets a test match the whole list at once, order included.
    struct Request {
        int kind;
        int32_t id, fade, start;
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> requests;
    void PlayGameSound(int kind, int32_t id, int32_t fade, int32_t start) override {
        requests.push_back({kind, id, fade, start});
    }
};

// SetUpMap can change the scene number and the first parallax setting, which outlive the test, so
// the fixture saves and restores them. Starting from scene 1 makes the change to -1 after a failed
// read visible.
class SetUpMapTest : public ::testing::Test {
  protected:
    SetUpMapTest()
        : savedScene_(System().SceneNumber), savedParallax_(MainInterpreter().parallaxSettings) {
        System().SceneNumber = 1;
    }
    ~SetUpMapTest() override {
        System().SceneNumber = savedScene_;
        MainInterpreter().parallaxSettings = savedParallax_;
    }

    test::MapWorld world;
    test::ReportRecorder reports;

  private:
    int32_t savedScene_;
    std::array<int32_t, 3> savedParallax_;
};

TEST_F(SetUpMapTest, ReadsTheMapItsTilesetAndItsRow) {
    const Tileset village = TilesetGrid(16)
                                .Plain('1', 0x0F, 4)
                                .File(0, "MapChip\\base.png")
                                .File(7, "MapChip\\water.png")
                                .Build();
    // The plain Tileset at 0 shows that the map's own number, 1, picks the entry.
    world.Tilesets({Tileset(), village});
    // After the first string the row holds the two sounds, the loop mode and the parallax number.
    // Mode 3 loops both ways, and a sound of -2 keeps what plays.
    world.AddMap(2, MapGrid({"1..", "..."}).TilesetNumber(1).Build(), {"", -2, -2, 3, 5});
    CurrentMap& map = TheCurrentMap();
    // These stand for values left over from an earlier map, which the set-up has to clear.
    map.cameraX = 77;
    map.cameraY = 88;
    map.pageRefreshRequest = 1;
    map.scroll.remainingX = 50;
    ASSERT_TRUE(map.SetUpMap(2));
    EXPECT_EQ(map.mapId, 2);
    EXPECT_EQ(map.GetMapWidth(), 3);
    EXPECT_EQ(map.GetMapHeight(), 2);
    EXPECT_EQ(map.GetTileAt(0, 0, 0), 9);
    EXPECT_EQ(map.tileset, village);
    EXPECT_EQ(map.tileAttributes, village.attributes);
    EXPECT_EQ(map.backupTileAttributes, village.attributes);
    EXPECT_EQ(map.tileTags, village.tags);
    EXPECT_EQ(map.baseTileFile, "MapChip\\base.png");
    // File 0 is the base picture, so file 7 lands at index 6 of the autotile list.
    EXPECT_EQ(map.autotileFiles[6], "MapChip\\water.png");
    EXPECT_EQ(map.cameraX, 0);
    EXPECT_EQ(map.cameraY, 0);
    EXPECT_EQ(map.pageRefreshRequest, 0);
    EXPECT_EQ(map.scroll, (MapScroll{0, 0, 0, 0, 4, 4}));
    EXPECT_EQ(map.loopX, 1);
    EXPECT_EQ(map.loopY, 1);
    EXPECT_EQ(MainInterpreter().parallaxSettings[0], 5);
    // The '1' is blocked by the 0x0F from the tileset, so the loaded attributes are the ones in
    // use.
    EXPECT_FALSE(map.IsPassable(0, -1, 0));
    EXPECT_EQ(System().SceneNumber, 1);
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// The events are added as 5 and then 1 and have to come out as 1 and then 5, each with its own
// position.
TEST_F(SetUpMapTest, TheMapsEventsComeWithItInIdOrder) {
    world.AddMap(0, MapGrid({"...", "..."}).Event(5, 2, 1).Event(1, 0, 0).Build());
    CurrentMap& map = TheCurrentMap();
    ASSERT_TRUE(map.SetUpMap(0));
    ASSERT_EQ(map.mapData.events.size(), 2u);
    EXPECT_EQ(map.mapData.events[0].id, 1);
    EXPECT_EQ(map.mapData.events[1].id, 5);
    EXPECT_EQ(map.mapData.events[1].x, 2);
    EXPECT_EQ(map.mapData.events[1].y, 1);
}

// Mode 1 loops x, 2 loops y, 3 loops both, and 0, 4 and -1 loop neither. A parallax number of -1
// or more replaces the setting, while -2 and -100 leave it as it was.
TEST_F(SetUpMapTest, LoopModesAndParallaxValues) {
    struct Case {
        int32_t loop;
        uint8_t loopX, loopY;
        int32_t parallax, expectedParallax;
    } cases[] = {
        {0, 0, 0, -1, -1},  {1, 1, 0, 7, 7}, {2, 0, 1, -2, 9},
        {3, 1, 1, -100, 9}, {4, 0, 0, 0, 0}, {-1, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        world.AddMap(0, MapGrid({"."}).Build(), {"", -2, -2, c.loop, c.parallax});
        // No row has 9 as its parallax number, so finding 9 afterwards means that nothing was
        // written.
        MainInterpreter().parallaxSettings[0] = 9;
        CurrentMap& map = TheCurrentMap();
        // Both loops start switched on, so a mode without them has to clear them.
        map.loopX = map.loopY = 1;
        ASSERT_TRUE(map.SetUpMap(0));
        EXPECT_EQ(map.loopX, c.loopX) << c.loop;
        EXPECT_EQ(map.loopY, c.loopY) << c.loop;
        EXPECT_EQ(MainInterpreter().parallaxSettings[0], c.expectedParallax) << c.parallax;
    }
}

TEST_F(SetUpMapTest, AMissingMapFileEndsTheGame) {
    world.AddMap(0, MapGrid({"1"}).Build());
    world.AddMissingMap(1, "Gone.mps");
    CurrentMap& map = TheCurrentMap();
    ASSERT_TRUE(map.SetUpMap(0));
    map.cameraX = 40;
    EXPECT_FALSE(map.SetUpMap(1));
    EXPECT_EQ(System().SceneNumber, -1);
    // The map number is set before the file is read, so it is already the new one although the
    // set-up failed.
    EXPECT_EQ(map.mapId, 1);
    EXPECT_EQ(map.cameraX, 40);  // nothing after the read ran
    EXPECT_EQ(reports.messageBoxes().size(), 1u);
}

// The list has one entry, number 0, and the map asks for number 1. The set-up still succeeds, with
// one error box, and must not fall back on tileset 0, whose 0x0F would block the '1'.
TEST_F(SetUpMapTest, ATilesetTheListLacksGivesAnEmptyTileset) {
    const Tileset one = TilesetGrid().Plain('1', 0x0F).File(0, "a.png").Build();
    world.Tilesets({one});
    world.AddMap(0, MapGrid({"1."}).TilesetNumber(1).Build());
    CurrentMap& map = TheCurrentMap();
    ASSERT_TRUE(map.SetUpMap(0));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, text::Sjis("エラー：マップ 0 のタイルセット番号 1 が存在しません"));
    EXPECT_TRUE(map.tileAttributes.empty());
    EXPECT_TRUE(map.tileTags.empty());
    EXPECT_EQ(map.baseTileFile, "");
    EXPECT_TRUE(map.IsPassable(0, -1, 0));
    EXPECT_EQ(System().SceneNumber, 1);
}

// -2 sends no request, so the sound in play goes on, while -1 and 0 are passed on as they are.
// Kind 0 is the row's first sound and kind 1 its second: map 0 with 3 and -2 sends one request,
// map 2 with -1 and 0 sends two.
TEST_F(SetUpMapTest, MapSoundsKeepWhatPlaysOnMinusTwo) {
    world.AddMap(0, MapGrid({"."}).Build(), {"", 3, -2});
    world.AddMap(1, MapGrid({"."}).Build(), {"", -2, 4});
    world.AddMap(2, MapGrid({"."}).Build(), {"", -1, 0});
    auto sound = std::make_unique<RecordingSound>();
    // Taken before the pointer moves into the services. The recorder itself stays where it is, so
    // the reference holds until the previous service is put back, which destroys it.
    RecordingSound& requests = *sound;
    auto previous = std::exchange(Services().sound, std::move(sound));
    CurrentMap& map = TheCurrentMap();
    for (int32_t id : {0, 1, 2}) {
        ASSERT_TRUE(map.SetUpMap(id));
        map.PlayMapSounds();
    }
    using R = RecordingSound::Request;
    EXPECT_EQ(requests.requests,
              (std::vector<R>{{0, 3, 5, 0}, {1, 4, 5, 0}, {0, -1, 5, 0}, {1, 0, 5, 0}}));
    Services().sound = std::move(previous);
}

// A reset forgets the map number, camera, zoom, shake, frame counter, refresh request and reserved
// values. The tiles, attributes, loop flags and scroll stay as they are until the next SetUpMap
// replaces them.
TEST(CurrentMapReset, ResetKeepsTheMapAndClearsTheRest) {
    CurrentMap map;
    map.mapData = MapGrid({"12"}).Build();
    map.mapId = 4;
    map.cameraX = 5;
    map.zoom.targetPercent = 150;
    map.shake[1].amplitude = 4;
    map.frameCounter = 99;
    map.pageRefreshRequest = 1;
    map.reservedValues = {1, 2};
    map.loopX = 1;
    map.scroll.remainingX = 30;
    map.tileAttributes = {1, 2, 3};
    map.ResetCurrentMap();
    EXPECT_EQ(map.mapId, -1);
    EXPECT_EQ(map.cameraX, 0);
    EXPECT_EQ(map.zoom, MapZoom());
    EXPECT_EQ(map.shake[1], ShakeChannel());
    EXPECT_EQ(map.frameCounter, 0);
    EXPECT_EQ(map.pageRefreshRequest, 0);
    EXPECT_TRUE(map.reservedValues.empty());
    EXPECT_EQ(map.loopX, 1);
    EXPECT_EQ(map.scroll.remainingX, 30);
    EXPECT_EQ(map.tileAttributes, (std::vector<int32_t>{1, 2, 3}));
    // Tile lookup does not depend on mapId, so the '2' in cell 1 still gives 2 + 8 = 10 after
    // mapId went to -1.
    EXPECT_EQ(map.GetTileAt(2, 0, 0), 10);
}

}  // namespace
}  // namespace vorn
