/*
 * Checks how the tile layers of a map become draw calls over three passes, where a tile's
 * attribute decides which pass draws it. Tests put values into map cells, run a pass and compare
 * the recorded calls with the expected positions and graph entries. A plain value v is tile number
 * v + 8 in the attribute list and entry v + 1 of the sheet; values from 100000 up are autotiles,
 * drawn as four quarters. The renderer keeps its scroll, graphics and draw classes between calls:
 * pass 0 brings the scroll up to date and pass 2 draws with what it left.
 */
#include "game/map/tile_layer.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "tests/game/map/map_view_recorder.h"

namespace vorn {
namespace {

using test::CallsOf;

class TileLayerTest : public test::MapViewFixture {
  protected:
    // Clears the list first, so the result holds this pass alone. It keeps only unscaled "graph"
    // entries; a test with zoom has to call the renderer itself and look for "extend".
    std::vector<std::string> Draw(int pass, int32_t row = -1) {
        calls.clear();
        renderer.DrawTileLayer(pass, row);
        return CallsOf(calls, "graph");
    }
    // The entry is one more than the cell's value, so a cell holding 5 expects entry 6.
    std::string Graph(int x, int y, const std::string& file, int entry) {
        return "graph " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(GraphicHandle(FindGraphic(file), entry)) + " 1";
    }
    TileLayerRenderer renderer;
};

TEST_F(TileLayerTest, PlainTileGoesToThePassOfItsClass) {
    struct Case {
        int32_t attribute;
        int pass;
    };
    // Bit 0x10 alone sends a tile to pass 2. Bit 0x100 sends it to pass 1 and wins when both are
    // set.
    for (const Case& c : {Case{0, 0}, Case{0x10, 2}, Case{0x110, 1}, Case{0x100, 1}}) {
        CurrentMap& map = MakeMap(20, 15);
        map.tileAttributes[13] = c.attribute;
        map.mapData.layers.SetCell(1, 2, 3, 5);  // tile number 13
        // A new renderer holds no draw classes from the previous case's attributes.
        renderer = TileLayerRenderer();
        for (int pass = 0; pass < 3; ++pass) {
            // Row 3 is the row of the cell under test, needed for pass 1 to find it.
            const auto drawn = Draw(pass, 3);
            if (pass == c.pass) {
                ASSERT_EQ(drawn.size(), 1u) << c.attribute;
                EXPECT_EQ(drawn[0], Graph(64, 96, "tiles.png", 6)) << c.attribute;
            } else {
                EXPECT_TRUE(drawn.empty()) << c.attribute << " pass " << pass;
            }
        }
    }
}

TEST_F(TileLayerTest, AutotileQuartersFollowTheShapeDigitsAndTheFrame) {
    CurrentMap& map = MakeMap(20, 15);
    // The graphic's index is the value's hundred thousands less 2, so 300000 uses graphic 1.
    map.autotileFiles[1] = "water.png";
    fake->AddFile("Data\\water.png", 4 * 32, 32 * 4);  // four frames
    // This count selects the third frame. Its quarters lie 4 entries further right, so entry 1
    // becomes 5.
    map.frameCounter = 6 * 20;
    struct Case {
        int32_t value;
        std::array<int, 4> entries;
    };
    const Case cases[] = {
        {300000, {5, 6, 13, 14}},
        // digits 1, 2, 3, 0: rows 2 and 4 above, 7 and 1 below
        {301230, {1 + 4 + 16, 2 + 4 + 32, 1 + 4 + 8 * 7, 2 + 4 + 8}},
    };
    for (const Case& c : cases) {
        map.mapData.layers.SetCell(0, 1, 1, c.value);
        const auto drawn = Draw(0);
        ASSERT_EQ(drawn.size(), 4u) << c.value;
        EXPECT_EQ(drawn[0], Graph(32, 32, "water.png", c.entries[0]));
        EXPECT_EQ(drawn[1], Graph(48, 32, "water.png", c.entries[1]));
        EXPECT_EQ(drawn[2], Graph(32, 48, "water.png", c.entries[2]));
        EXPECT_EQ(drawn[3], Graph(48, 48, "water.png", c.entries[3]));
    }
    // The sheet is 4 * 32 pixels wide, which makes four frames.
    EXPECT_EQ(renderer.autotileFrames[1], 4);
}

TEST_F(TileLayerTest, BlankAndMissingAutotilesAndEntriesBeyondTheListsDrawNothing) {
    CurrentMap& map = MakeMap(20, 15, 10);
    map.mapData.layers.SetCell(0, 0, 0, 100000);  // blank
    map.mapData.layers.SetCell(0, 1, 0, 500000);  // autotile graphic 3: no file
    map.mapData.layers.SetCell(0, 2, 0, 900000);  // beyond the seven
    map.mapData.layers.SetCell(0, 3, 0, 99990);   // a cell far beyond the sheet
    EXPECT_TRUE(Draw(0).empty());
    // Row 0, because the cells set above lie there.
    EXPECT_TRUE(Draw(1, 0).empty());
    EXPECT_TRUE(Draw(2).empty());
    // A tile number beyond the attribute list counts as lower.
    map.mapData.layers.SetCell(0, 4, 1, 20);
    const auto drawn = Draw(0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], Graph(128, 32, "tiles.png", 21));
    // Numbers outside the list on either side must give the lower class without reading the list.
    EXPECT_EQ(renderer.DrawClassOf(-5), kDrawLower);
    EXPECT_EQ(renderer.DrawClassOf(1 << 30), kDrawLower);
}

TEST_F(TileLayerTest, NegativeValueShowsItsBoxAndEnds) {
    CurrentMap& map = MakeMap(20, 15);
    map.mapData.layers.SetCell(2, 4, 6, -7);
    Draw(0);
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    // The box names the raw cell value with its layer and position, so the broken cell can be
    // found in the map.
    EXPECT_EQ(reports.messageBoxes()[0].text,
              text::Sjis("タイル番号が異常です=>-7 位置(Layer2 X:4 Y:6)"));
    EXPECT_EQ(reports.messageBoxes()[0].caption, "Error!");
    EXPECT_EQ(reports.messageBoxes()[0].buttons, MessageBoxButtons::OkCancel);
    // The exit is recorded here instead of ending the process, so the test can go on to compare
    // the code and the reason.
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_EQ(exitReasons, std::vector<std::string>{"the game ended: a map holds a tile number below 0"});
}

TEST_F(TileLayerTest, ColumnsWrapOnlyOnLoopingMapsWithANonNegativeRemainder) {
    CurrentMap& map = MakeMap(3, 2);
    map.mapData.layers.SetCell(0, 2, 0, 1);
    // Far left of the map: without the loop flag no column is drawn there.
    renderer.scrollX = -32 * 1000;
    renderer.scrollY = 0;
    EXPECT_TRUE(Draw(2).empty());
    const size_t plain = Draw(0).size();
    EXPECT_EQ(plain, 0u);
    map.loopX = 1;
    renderer.scrollX = -32 * 1000 - 5;
    const auto drawn = Draw(0);
    // Columns -1 to 20 at mx = -1001 + c: those with mx mod 3 = 2.
    std::vector<std::string> expected;
    // For c = 0 the column is -1000; its C++ remainder by 3 is -1, and adding 3 gives 2, the
    // filled column, drawn at x = 5. Rows repeat every 2 here as well, although the test sets only
    // loopX.
    for (int r = -1; r <= 15; ++r)
        for (int c = -1; c <= 20; ++c)
            if (((-1000 + c) % 3 + 3) % 3 == 2 && ((r % 2) + 2) % 2 == 0)
                expected.push_back(Graph(c * 32 + 5, r * 32, "tiles.png", 2));
    EXPECT_EQ(drawn, expected);
}

TEST_F(TileLayerTest, GraphicsAreLoadedOnlyWhenTheNamesChange) {
    CurrentMap& map = MakeMap(20, 15);
    Draw(0);
    Draw(2);
    EXPECT_EQ(fake->reads["Data\\tiles.png"], 1);
    map.baseTileFile = "other.png";
    fake->AddFile("Data\\other.png", 64, 64);
    // One pass is enough to notice the new name and take over its graphic.
    Draw(0);
    EXPECT_EQ(renderer.baseFile, "other.png");
    EXPECT_EQ(renderer.baseGraphic, FindGraphic("other.png"));
}

TEST_F(TileLayerTest, ShakeMovesTheScrollInTheLowerPassOnly) {
    CurrentMap& map = MakeMap(20, 15);
    map.mapData.layers.SetCell(0, 0, 1, 0);
    // The cell's value 0 is tile number 8, and this attribute moves it to pass 2.
    map.tileAttributes[8] = 0x10;
    renderer.BuildTileDrawFlags();
    map.shakeOffsetX = 6;
    map.shakeOffsetY = -3;
    renderer.scrollX = renderer.scrollY = 0;
    Draw(0);
    EXPECT_EQ(renderer.scrollX, -6);
    EXPECT_EQ(renderer.scrollY, 3);
    const auto drawn = Draw(2);
    // Still -6 and not -12: a second pass in the same frame must not add the shake again.
    EXPECT_EQ(renderer.scrollX, -6);
    ASSERT_EQ(drawn.size(), 1u);
    // Cell (0, 1) lies at (0, 32); the shake of (6, -3) moves it to (6, 29).
    EXPECT_EQ(drawn[0], Graph(6, 29, "tiles.png", 1));
}

TEST_F(TileLayerTest, ClassesAreRebuiltAtTheAttributeCount) {
    CurrentMap& map = MakeMap(20, 15, 4);
    map.tileAttributes = {0, 0x10, 0x100, 0x110};
    renderer.BuildTileDrawFlags();
    EXPECT_EQ(renderer.drawClasses, (std::vector<uint8_t>{0, 2, 1, 1}));
    map.tileAttributes.push_back(0x10);
    // A longer attribute list has no effect by itself, so whoever changes the attributes has to
    // call BuildTileDrawFlags.
    EXPECT_EQ(renderer.drawClasses.size(), 4u);  // until rebuilt
    renderer.BuildTileDrawFlags();
    EXPECT_EQ(renderer.drawClasses.size(), 5u);
}

TEST_F(TileLayerTest, ScaledTilesAreStretchedAboutTheZoomCentre) {
    CurrentMap& map = MakeMap(20, 15);
    map.mapData.layers.SetCell(0, 1, 1, 0);
    map.zoom.currentPercent = 200;
    map.zoom.currentX = 320;
    map.zoom.currentY = 240;
    calls.clear();
    renderer.DrawTileLayer(0, -1);
    const auto drawn = CallsOf(calls, "extend");
    // An edge moves to (edge - centre) * 2 + centre: (32 - 320) * 2 + 320 = -256 and (64 - 240) *
    // 2 + 240 = -112.
    ASSERT_EQ(drawn.size(), 1u);
    // (32, 32) - (64, 64) doubled away from (320, 240).
    EXPECT_EQ(drawn[0], "extend -256 -176 -192 -112 " +
                            std::to_string(GraphicHandle(FindGraphic("tiles.png"), 1)) + " 1");
}

}  // namespace
}  // namespace vorn
