/*
 * Checks the commands that change the current map: the move flag, tile painting, tile attributes,
 * the tileset, shaking and scrolling. Each test hands an argument list to Run, which calls the
 * matching handler once, and then reads the result from the current map, the system state or the
 * main interpreter. Those are globals shared by the whole program, so the fixture builds them anew
 * before each test and clears them afterwards.
 */
#include <map>
#include <utility>

#include "game/commands/map_commands.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/map/current_map.h"
#include "game/map/map_services.h"
#include "tests/game/commands/command_world.h"

namespace vorn::test {
namespace {

// The value of an unpainted cell. A cell painted with autotile 0 holds 104444 instead, so Painted
// would list it.
constexpr int32_t kBlank = 100000;

// The run's current map as a blank 10 x 8 map with twenty tiles, answering
// the commands through its own services.
class TileCommandTest : public ::testing::Test {
protected:
    TileCommandTest() {
        ClearCommandHandlers();
        InstallMapAndDatabaseCommands();
        MainInterpreter() = MainInterpreterState();
        Variables() = VariableStore();
        System() = SystemState();
        InstallMapServices();
        CurrentMap& map = TheCurrentMap();
        map.mapData = MapData();
        map.mapData.header.width = 10;
        map.mapData.header.height = 8;
        map.mapData.ClearTileLayers();
        map.tileAttributes.assign(20, 0);
        // Each tile's attribute is its own number, so a changed or restored entry can be told from
        // its neighbours. The backup holds the same values, which is what a restore must bring
        // back.
        for (int i = 0; i < 20; ++i) map.tileAttributes[size_t(i)] = i;
        map.backupTileAttributes = map.tileAttributes;
    }
    // Handlers, services and state are global; what stayed here would reach the next test in the
    // program.
    ~TileCommandTest() override {
        ClearCommandHandlers();
        TheCurrentMap() = CurrentMap();
        Services().map.reset();
        System() = SystemState();
        MainInterpreter() = MainInterpreterState();
        Variables() = VariableStore();
    }

    // Calls the handler itself instead of running the command list, so the result is the handler's
    // own answer. Any number without a case goes to the paint handler, so a test of a further
    // command needs a case of its own here.
    static bool Run(std::vector<int32_t> args) {
        EventInterpreter it;
        it.StartInterpreterCopy(CommandListBuilder().Add(args).Build(), -1, -1);
        // The builder has to read the arguments before this line, since they are moved from here;
        // the switch then reads them from the interpreter.
        it.currentArguments = std::move(args);
        switch (it.currentArguments[0]) {
            case 230:
                return DoSetMoveFlag(it);
            case 231:
                return DoClearMoveFlag(it);
            case 240:
                return DoChangeTileSetting(it);
            case 241:
                return DoChangeTileset(it);
            case 280:
                return DoShakeScreen(it);
            case 281:
                return DoScrollScreen(it);
            default:
                return DoPaintMapTiles(it);
        }
    }
    // Command 242 on layer 0 (written as 1).
    static void Paint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile) {
        EXPECT_TRUE(Run({242, 1, x, y, w, h, tile}));
    }
    static int32_t At(int32_t x, int32_t y, int layer = 0) { return TheCurrentMap().mapData.layers.Cell(layer, x, y); }
    // Every cell of layer 0 that is not blank.
    static std::map<std::pair<int, int>, int32_t> Painted() {
        std::map<std::pair<int, int>, int32_t> cells;
        // The bounds come from the layers and not from the map header, because one test makes the
        // header larger than the layers.
        const TileLayers& layers = TheCurrentMap().mapData.layers;
        for (int x = 0; x < layers.width(); ++x)
            for (int y = 0; y < layers.height(); ++y)
                if (At(x, y) != kBlank) cells[{x, y}] = At(x, y);
        return cells;
    }
};

TEST_F(TileCommandTest, MoveFlagCommandsSetAndClear) {
    EXPECT_TRUE(Run({230}));
    EXPECT_EQ(MainInterpreter().moveFlag, 1);
    EXPECT_TRUE(Run({231}));
    EXPECT_EQ(MainInterpreter().moveFlag, 0);
}

// An autotile cell holds (tile + 1) * 100000 plus four digits, one for each quarter: upper left,
// upper right, lower left, lower right. A digit tells which neighbours on that side are of the
// same kind: 0 neither, 1 only the vertical one, 2 only the horizontal one, 3 both but not the
// diagonal, 4 all three. The block's upper left cell is thus 300214: nothing joins its upper left
// quarter, and everything joins its lower right one.
TEST_F(TileCommandTest, AutotileBlockTakesItsShapesFromTheSameKindGrid) {
    Paint(3, 3, 3, 3, 2);
    const std::map<std::pair<int, int>, int32_t> expected = {
        {{3, 3}, 300214}, {{4, 3}, 302244}, {{5, 3}, 302041},  // top row
        {{3, 4}, 301414}, {{4, 4}, 304444}, {{5, 4}, 304141},  // middle row
        {{3, 5}, 301402}, {{4, 5}, 304422}, {{5, 5}, 304120},  // bottom row
    };
    EXPECT_EQ(Painted(), expected);
}

// Of the 5 x 5 block only columns 8 and 9 and rows 6 and 7 lie on the 10 x 8 map. Cell (9, 6) ends
// in 2244, not 2041, because its right side joins the edge.
TEST_F(TileCommandTest, PaintPastTheEdgeIsClippedAndTheEdgeJoins) {
    Paint(8, 6, 5, 5, 3);
    const std::map<std::pair<int, int>, int32_t> expected = {
        {{8, 6}, 400214}, {{9, 6}, 402244},  // the map's edge counts as the same kind
        {{8, 7}, 401414}, {{9, 7}, 404444},
    };
    EXPECT_EQ(Painted(), expected);
}

// Numbers below 8 are autotiles and the rest are plain tiles, so 10 is stored as 2. The cells
// around it must be reshaped too: (4, 3) goes from 302244 to 302222, as nothing of its kind is
// below it any more.
TEST_F(TileCommandTest, PlainTileStoresItsNumberLessEightAndReshapesAutotilesAround) {
    Paint(3, 3, 3, 3, 2);
    Paint(4, 4, 1, 1, 10);
    EXPECT_EQ(At(4, 4), 2);
    EXPECT_EQ(At(3, 3), 300213);  // its lower-right diagonal is gone
    EXPECT_EQ(At(4, 3), 302222);
    EXPECT_EQ(At(5, 5), 303120);
    EXPECT_EQ(At(4, 4, 1), kBlank);  // other layers untouched
    // Painting autotile 0 (blank) over it joins nothing.
    Paint(4, 4, 1, 1, 0);
    EXPECT_EQ(At(4, 4), 104444);
}

// The layer is written from 1, so the variable's 3 means layer 2, and tile 12 is stored as 4.
TEST_F(TileCommandTest, PaintsTheLayerAndTakesEveryArgumentAsAValue) {
    WriteV(1, 3);
    WriteV(2, 12);
    EXPECT_TRUE(Run({242, V(1), 0, 0, 2, 1, V(2)}));
    EXPECT_EQ(At(0, 0, 2), 4);
    EXPECT_EQ(At(1, 0, 2), 4);
    EXPECT_EQ(At(0, 0, 0), kBlank);
}

// A refused paint still returns true, so the event goes on. The rows cover layers outside 1 to 3,
// starts outside the map, tiles outside the twenty and an empty size. Layer -2147483647 less one
// is still just within 32 bits.
TEST_F(TileCommandTest, RefusedPaintsChangeNothing) {
    const MapData before = TheCurrentMap().mapData;
    const std::vector<std::vector<int32_t>> refused = {
        {242, 0, 0, 0, 2, 2, 9},  {242, 4, 0, 0, 2, 2, 9},   {242, -2147483647, 0, 0, 1, 1, 9},
        {242, 1, 10, 0, 2, 2, 9}, {242, 1, 0, 8, 2, 2, 9},   {242, 1, -1, 0, 2, 2, 9},
        {242, 1, 0, 0, 2, 2, 20}, {242, 1, 0, 0, 2, 2, -1},  {242, 1, 0, 0, 0, 0, 2},
    };
    for (const std::vector<int32_t>& args : refused) {
        EXPECT_TRUE(Run(args));
        EXPECT_EQ(TheCurrentMap().mapData, before) << args[1] << " " << args[2] << " " << args[3] << " " << args[6];
    }
}

TEST_F(TileCommandTest, HugeSizesAreClippedWithoutWrapping) {
    // Sizes that large can only come from variables.
    WriteV(1, 2147483647);
    // 1 + 2147483647 does not fit in 32 bits, so a plain sum for the far edge would turn negative.
    // Clipping leaves columns 1 to 9 and rows 1 to 7.
    Paint(1, 1, V(1), V(1), 9);
    EXPECT_EQ(Painted().size(), 9u * 7u);
    EXPECT_EQ(At(9, 7), 1);
    TheCurrentMap().mapData.ClearTileLayers();
    WriteV(2, -2147483647 - 1);
    Paint(5, 5, V(2), V(2), 2);
    EXPECT_TRUE(Painted().empty());
}

TEST_F(TileCommandTest, PaintStaysInsideLayersSmallerThanTheHeader) {
    // A damaged save: the header says 40 x 30, the layers hold 10 x 8.
    TheCurrentMap().mapData.header.width = 40;
    TheCurrentMap().mapData.header.height = 30;
    Paint(15, 2, 1, 1, 9);
    EXPECT_TRUE(Painted().empty());
    // The start is inside both sizes, but the paint must stop at the layers' edge. The shapes join
    // there as well, and not at the header's edge.
    Paint(8, 6, 30, 30, 2);
    const std::map<std::pair<int, int>, int32_t> expected = {
        {{8, 6}, 300214}, {{9, 6}, 302244}, {{8, 7}, 301414}, {{9, 7}, 304444}};
    EXPECT_EQ(Painted(), expected);
}

// The tile number may come from a variable, while the attribute is stored just as it stands in the
// command. A change that is made raises attributesChanged.
TEST_F(TileCommandTest, TileSettingChangesOneAttributeOrRestoresAll) {
    CurrentMap& map = TheCurrentMap();
    EXPECT_TRUE(Run({240, 5, 0x0F}));
    EXPECT_EQ(map.tileAttributes[5], 0x0F);
    EXPECT_EQ(System().attributesChanged, 1);
    // The attribute is taken as written, not as a variable.
    WriteV(1, 6);
    EXPECT_TRUE(Run({240, V(1), V(1)}));
    EXPECT_EQ(map.tileAttributes[6], V(1));
    // Outside the attributes: nothing, and no rebuild asked for.
    const std::vector<int32_t> before = map.tileAttributes;
    for (int32_t tile : {-1, 20, 999999}) {
        System().attributesChanged = 0;
        EXPECT_TRUE(Run({240, tile, 3}));
        EXPECT_EQ(map.tileAttributes, before) << tile;
        EXPECT_EQ(System().attributesChanged, 0) << tile;
    }
    // Only the literal restores; a variable holding it names no tile.
    WriteV(2, -1000000);
    EXPECT_TRUE(Run({240, V(2), 0}));
    EXPECT_EQ(map.tileAttributes, before);
    EXPECT_TRUE(Run({240, -1000000, 0}));
    EXPECT_EQ(map.tileAttributes, map.backupTileAttributes);
    EXPECT_EQ(map.tileAttributes[5], 5);
    EXPECT_EQ(System().attributesChanged, 1);
}

// The first graphic becomes the base tile file and the following ones the autotile files, so
// autotile file 6 is "g7". The backup attributes change as well; otherwise a later restore would
// bring back those of the old tileset.
TEST_F(TileCommandTest, TilesetChangeCopiesTheWholeRecord) {
    CurrentMap& map = TheCurrentMap();
    Tileset second;
    second.name = "bridge";
    for (size_t i = 0; i < second.graphicFiles.size(); ++i) second.graphicFiles[i] = "g" + std::to_string(i);
    second.tags = {9, 8, 7};
    second.attributes = {1, 2, 3, 4};
    map.tilesets.tilesets = {Tileset(), second};
    WriteV(1, 1);
    EXPECT_TRUE(Run({241, V(1)}));
    EXPECT_EQ(map.tileset, second);
    EXPECT_EQ(map.baseTileFile, "g0");
    EXPECT_EQ(map.autotileFiles[6], "g7");
    EXPECT_EQ(map.tileAttributes, second.attributes);
    EXPECT_EQ(map.backupTileAttributes, second.attributes);
    EXPECT_EQ(map.tileTags, second.tags);
    EXPECT_EQ(System().tilesetChanged, 1);
    // Outside the list: nothing.
    System().tilesetChanged = 0;
    for (int32_t number : {2, -1}) {
        EXPECT_TRUE(Run({241, number}));
        EXPECT_EQ(map.tileset, second);
        EXPECT_EQ(System().tilesetChanged, 0);
    }
}

TEST_F(TileCommandTest, ShakeAndScrollReachTheCurrentMap) {
    CurrentMap& map = TheCurrentMap();
    EXPECT_TRUE(Run({280, 0x021, 30}));
    EXPECT_EQ(map.shake[0].amplitude, 2);
    EXPECT_EQ(map.shake[0].speed, 4);
    // One more than the 30 frames asked for.
    EXPECT_EQ(map.shake[0].framesLeft, 31);
    EXPECT_EQ(map.shake[1].framesLeft, 0);
    EXPECT_TRUE(Run({280, 0x200, 0}));  // stops both, though one runs
    EXPECT_EQ(map.shake[0].framesLeft, 0);
    EXPECT_EQ(map.shake[1].framesLeft, 0);
    EXPECT_TRUE(Run({281, 0x130, 3, 0}));
    // The distance of 3 is kept as 384, that is 128 for each unit.
    EXPECT_EQ(map.scroll.remainingX, 384);
    EXPECT_EQ(map.scroll.directionX, 6);
    EXPECT_TRUE(map.IsMapScrolling());
    EXPECT_EQ(System().scrollWait, 1);
}

}  // namespace
}  // namespace vorn::test
