// Live map events on maps set up from files: page selection, the erase
// fade, parallel and auto-run pages, the half-row placement and the save
// section of the map.
#include <gtest/gtest.h>

#include "game/core/event_interpreter.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/data_file.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/move_route.h"
#include "tests/support/map_grid.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::MapGrid;

// A variable is addressed as 2000000 plus its number, so V(1) is 2000001. Page conditions and
// WriteVariable take the same form, which lets a test switch a page on by writing 1.
constexpr int32_t V(int32_t n) {
    return 2000000 + n;
}

// A page of the trigger; with `variable` >= 0 it holds while that variable is 1.
EventPage Page(int32_t trigger, int32_t variable = -1, std::string graphic = "npc.png") {
    EventPage page;
    page.conditions.trigger = uint8_t(trigger);
    // Without a variable the condition slots stay as constructed, and the tests count on such a
    // page holding from the start.
    if (variable >= 0) {
        page.conditions.operators[0] = 0x21;  // in use, "equal"
        page.conditions.leftOperands[0] = V(variable);
        page.conditions.rightOperands[0] = 1;
    }
    page.graphic.fileName = std::move(graphic);
    // Command 212 is the one the fixture binds to CountLabel, so running a page's list shows up in
    // labelsRun.
    page.commands = {EventCommand({212}), EventCommand()};
    return page;
}

// Counts the runs of command 212. It is a global because the handler is a plain function; the
// fixture sets it back to 0 for each test.
int labelsRun = 0;
bool CountLabel(EventInterpreter&) {
    ++labelsRun;
    return true;
}

// Puts the global state these tests use into a known condition, and restores defaults afterwards
// so that nothing leaks into the next test. Events come alive when a test passes a built map to
// SetUp.
class MapEventPagesTest : public ::testing::Test {
  protected:
    MapEventPagesTest() {
        System().SceneNumber = 1;
        BasicData() = GameBasicData();
        BasicData().settings[kSettingRandomStepDirections] = 4;
        TileSize = 32;
        FramesPerTick = 1;
        Variables() = VariableStore();
        MainInterpreter() = MainInterpreterState();
        CurrentHero() = Hero();
        InstallMapEvents();
        // Clearing has to come before registering, or CountLabel would be dropped again and
        // labelsRun would stay at 0.
        ClearCommandHandlers();
        RegisterCommandHandler(212, CountLabel);
        labelsRun = 0;
    }
    ~MapEventPagesTest() override {
        // The event step table and the forced route hook are global as well, so they are emptied
        // along with the map, hero and variables.
        EventSteps() = MapEventSteps();
        SetForcedRouteStep(nullptr);
        ClearCommandHandlers();
        TheCurrentMap() = CurrentMap();
        CurrentHero() = Hero();
        Variables() = VariableStore();
        MainInterpreter() = MainInterpreterState();
        System() = SystemState();
        BasicData() = GameBasicData();
    }

    // Called by each test with its own map. It takes an argument, so it does not override the
    // framework's SetUp(), which runs earlier and does nothing here. The map is registered as
    // number 0 and then made current.
    void SetUp(const MapData& map) {
        world.AddMap(0, map);
        EXPECT_TRUE(TheCurrentMap().SetUpMap(0));
    }
    // Looks the event up again on each call. A reference kept by a test is valid just as long as
    // the liveEvents vector is not rebuilt or resized.
    static MapEventCharacter& Event(size_t i) { return TheCurrentMap().liveEvents[i]; }

    test::MapWorld world;
    test::ReportRecorder reports;
};

TEST_F(MapEventPagesTest, HighestHoldingPageWinsAtEachRefresh) {
    // Page 0 has no condition, page 1 needs variable 1 and page 2 needs variable 2. After both
    // writes all three hold, and the highest index, 2, is taken.
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(0), Page(0, 1, "b.png"), Page(3, 2, "c.png")}).Build());
    EXPECT_EQ(Event(0).activePage, 0);
    EXPECT_EQ(Event(0).graphicFile, "npc.png");
    Variables().WriteVariable(V(1), 1);
    TheCurrentMap().RefreshEventPages();
    EXPECT_EQ(Event(0).activePage, 1);
    EXPECT_EQ(Event(0).graphicFile, "b.png");
    Variables().WriteVariable(V(2), 1);
    TheCurrentMap().RefreshEventPages();
    EXPECT_EQ(Event(0).activePage, 2);
    EXPECT_EQ(Event(0).triggerKind, kTriggerHeroTouch);
}

TEST_F(MapEventPagesTest, AnUnchangedPageKeepsFacingAndRoute) {
    EventPage page = Page(0);
    page.route.commands = {MoveCommand{8, {}, ""}, MoveCommand{9, {}, ""}};
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {page}).Build());
    // Facing and route position are moved away from what the page set. If a refresh applied the
    // same page a second time, both values would be lost.
    Event(0).facing = 4;
    Event(0).routeIndex = 1;
    TheCurrentMap().RefreshEventPages();
    EXPECT_EQ(Event(0).facing, 4);
    EXPECT_EQ(Event(0).routeIndex, 1);
}

TEST_F(MapEventPagesTest, NoHoldingPageLeavesNothing) {
    // Variable 3 is not written in this test, so the single page does not hold.
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(1, 3)}).Build());
    const MapEventCharacter& e = Event(0);
    EXPECT_EQ(e.activePage, -1);
    EXPECT_FALSE(e.HasGraphic());
    EXPECT_TRUE(e.passThrough);
    Event(0).RequestEventStart();
    EXPECT_FALSE(Event(0).startRequested);
}

TEST_F(MapEventPagesTest, EraseFadesToNothingAndStaysErased) {
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(0)}).Build());
    Event(0).StartEraseEvent(30);
    // Opacity falls in proportion to the frames gone by: after 15 of 30 frames half of 255 is
    // left, cut down to 127. After 30 it is 0, but `erased` is set by the update after that, the
    // 31st.
    for (int i = 0; i < 15; ++i) Event(0).UpdateMapEventCharacter();
    EXPECT_EQ(Event(0).opacity, 127);
    for (int i = 0; i < 15; ++i) Event(0).UpdateMapEventCharacter();
    EXPECT_EQ(Event(0).opacity, 0);
    EXPECT_FALSE(Event(0).erased);
    Event(0).UpdateMapEventCharacter();
    EXPECT_TRUE(Event(0).erased);
    EXPECT_EQ(Event(0).opacity, 0);  // never below 0
    EXPECT_FALSE(Event(0).HasGraphic());
    // Page 0 has no condition and would hold again, so this shows that a refresh passes over an
    // erased event.
    TheCurrentMap().RefreshEventPages();
    EXPECT_EQ(Event(0).activePage, -1);
    Event(0).RequestEventStart();
    EXPECT_FALSE(Event(0).startRequested);
}

TEST_F(MapEventPagesTest, APageChangeCancelsTheFade) {
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(0), Page(0, 1)}).Build());
    Event(0).StartEraseEvent(30);
    for (int i = 0; i < 10; ++i) Event(0).UpdateMapEventCharacter();
    Variables().WriteVariable(V(1), 1);
    TheCurrentMap().RefreshEventPages();
    // -1 is the value for "no erase under way". The fade was 10 frames into 30 when page 1 took
    // over, and the new page starts at full opacity.
    EXPECT_EQ(Event(0).eraseTotal, -1);
    EXPECT_EQ(Event(0).opacity, 255);
}

TEST_F(MapEventPagesTest, ParallelPageRestartsEveryFrameAlsoDuringEvents) {
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(kTriggerParallel)}).Build());
    ASSERT_EQ(Event(0).interpreters.size(), 1u);
    for (int i = 0; i < 3; ++i) TheCurrentMap().UpdateMap();
    EXPECT_EQ(labelsRun, 3);
    // Gives the main interpreter a command list of its own, so the next update happens while an
    // event is running. The parallel page must still run, taking the count from 3 to 4.
    MainInterpreter().StartInterpreterCopy({EventCommand({180}), EventCommand()}, -1, -1);
    TheCurrentMap().UpdateMap();
    EXPECT_EQ(labelsRun, 4);
    // Erasing stops it.
    Event(0).StartEraseEvent(5);
    // The erase takes 5 frames and has only begun, yet the count stays at 4: the start of the fade
    // stops the page, not its end.
    TheCurrentMap().UpdateMap();
    EXPECT_EQ(labelsRun, 4);
}

// Empties the vector that owns the event whose interpreter is running this very command. The
// update loop must therefore not touch that event, or go on to the next index, without looking at
// the list again.
bool ClearLiveEvents(EventInterpreter&) {
    TheCurrentMap().liveEvents.clear();
    return true;
}

TEST_F(MapEventPagesTest, AParallelPageMayEmptyTheLiveEvents) {
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(kTriggerParallel)}).Event(2, 2, 1, {Page(0)}).Build());
    // Takes the place of CountLabel for 212. The second event is there so that the loop still
    // expects another entry when the first one has emptied the list.
    RegisterCommandHandler(212, ClearLiveEvents);
    TheCurrentMap().UpdateMap();  // the interpreter that ran is dropped with its event
    EXPECT_TRUE(TheCurrentMap().liveEvents.empty());
}

TEST_F(MapEventPagesTest, TriggerReachWidensTheTouchTest) {
    EventPage ghost = Page(kTriggerEventTouch);
    ghost.route.options = 0x03;
    SetUp(MapGrid({"........", "........", "........", "........"}).Event(1, 1, 0, {ghost}).Build());
    CurrentHero().PlaceHero(4, 0);  // half cell 8, the target column is 2
    struct Case {
        uint8_t reach;
        bool starts;
    } cases[] = {{0, false}, {4, false}, {5, true}};
    for (const Case& c : cases) {
        MapEventCharacter& e = Event(0);
        e.optionBytes = {0, c.reach, 0};
        // A request stays set until it is cleared, so one left from an earlier case would hide a
        // failure in a later one.
        e.ClearEventStartRequest();
        // Column 2 lies 6 half cells from the hero at 8. Reach 4 is too short and 5 is enough, so
        // the distance may exceed the reach by one.
        e.CheckEventTouch(2, 0);
        EXPECT_EQ(e.startRequested != 0, c.starts) << int(c.reach);
    }
}

TEST_F(MapEventPagesTest, AutoRunPageIsRequestedAgainEachFrame) {
    SetUp(MapGrid({"....", "...."}).Event(1, 1, 1, {Page(kTriggerAutoRun)}).Build());
    // The request is already there after set-up, before the first UpdateMap. The update further
    // down must then raise it again once it has been cleared.
    EXPECT_TRUE(Event(0).startRequested);
    Event(0).ClearEventStartRequest();
    TheCurrentMap().UpdateMap();
    EXPECT_TRUE(Event(0).startRequested);
}

TEST_F(MapEventPagesTest, HalfRowBitPlacesTheEventHigher) {
    EventPage high = Page(0);
    high.route.options |= 0x40;
    SetUp(MapGrid({"....", "....", "....", "....", "...."}).Event(1, 1, 3, {Page(0)}).Event(2, 2, 3, {high}).Build());
    // Cell row 3 is half row 6, and bit 0x40 in the route options lifts the event by one half row
    // to 5. At 2 * 32 drawn units to a half row that makes 320.
    EXPECT_EQ(Event(0).y, 6);
    EXPECT_EQ(Event(1).y, 5);
    EXPECT_EQ(Event(1).drawnY, 5 * 2 * 32);
}

TEST_F(MapEventPagesTest, EventTouchStartsWhenItWalksIntoTheHero) {
    EventPage ghost = Page(kTriggerEventTouch);
    ghost.route.options = 0x03;  // solid
    ghost.route.moveType = kMoveCustomRoute;
    ghost.route.moveFrequency = 0;
    ghost.route.commands = {MoveCommand{0, {}, ""}};  // step down
    BasicData().settings[kSettingWholeCellSteps] = 1;
    CurrentHero() = Hero();
    SetUp(MapGrid({"....", "....", "....", "...."}).Event(1, 1, 0, {ghost}).Build());
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    hero.PlaceHero(1, 1);
    // Ends at the first request, so the test does not depend on which of the three frames the step
    // is tried in.
    for (int i = 0; i < 3 && !Event(0).startRequested; ++i) TheCurrentMap().UpdateMap();
    EXPECT_TRUE(Event(0).startRequested);
    EXPECT_EQ(Event(0).y, 0);  // the hero blocks the step
}

TEST_F(MapEventPagesTest, ForcedRouteKeepsGoingOverAPageChange) {
    // This page takes over once variable 1 is 1. Its route has a single command 9, so it cannot be
    // mistaken for the forced route of two commands 0.
    EventPage own = Page(0, 1);
    own.route.commands = {MoveCommand{9, {}, ""}};
    SetUp(MapGrid({"....", "....", "....", "...."}).Event(1, 0, 0, {Page(0), own}).Build());
    MoveRoute forced;
    forced.commands = {MoveCommand{0, {}, ""}, MoveCommand{0, {}, ""}};
    SetMoveRoute(Event(0), forced);
    Variables().WriteVariable(V(1), 1);
    TheCurrentMap().RefreshEventPages();
    EXPECT_EQ(Event(0).activePage, 1);
    EXPECT_TRUE(Event(0).forcedRoute);
    // The forced route stays in `route` while the new page's own route is put in savedRoute.
    // Applying the page's route directly would cut the forced one off.
    EXPECT_EQ(Event(0).route, forced);
    EXPECT_EQ(Event(0).savedRoute, own.route);
}

TEST_F(MapEventPagesTest, SaveSectionRoundTrips) {
    SetUp(MapGrid({"1...", "..2."}).Event(1, 0, 0, {Page(0)}).Event(2, 1, 1, {Page(0)}).Event(5, 3, 1, {Page(0)}).Build());
    CurrentMap& map = TheCurrentMap();
    map.cameraX = 96;
    map.cameraY = -32;
    // 0x10F does not fit in one byte, so the comparison further down also shows that attributes
    // are stored as whole words.
    map.tileAttributes = {1, 2, 0x10F, 4};
    map.liveEvents[1].x = 5;
    map.liveEvents[2].graphicFile = "moved.png";
    map.reservedValues = {7};
    RecordWriter writer;
    map.SaveCurrentMap(writer);
    // A copy is needed, because `map` refers to the global map that the full load overwrites.
    const CurrentMap saved = map;

    SaveStreamCursor cursor(writer.bytes());
    // The section does not hold its own version. The reader goes by the cursor's, so it must be
    // set before loading.
    cursor.identityVersion = 105;
    CurrentMap slot;
    // With `false` the section is read into a separate object. The tile block must still be read
    // past, which the check for no remaining bytes confirms.
    ASSERT_TRUE(slot.LoadCurrentMap(cursor, false));
    EXPECT_EQ(cursor.remaining(), 0u);
    EXPECT_EQ(slot.mapId, 0);
    EXPECT_EQ(slot.cameraX, 96);
    EXPECT_EQ(slot.cameraY, -32);
    EXPECT_EQ(slot.tileAttributes, saved.tileAttributes);
    ASSERT_EQ(slot.liveEvents.size(), 3u);
    EXPECT_EQ(slot.liveEvents[1].x, 5);
    // The third event has id 5 at index 2, so ids and list positions must not be mixed up.
    EXPECT_EQ(slot.liveEvents[2].id, 5);
    EXPECT_EQ(slot.liveEvents[2].graphicFile, "moved.png");
    EXPECT_EQ(slot.reservedValues, saved.reservedValues);

    // A full load sets the map up again and takes the tiles.
    map.mapData.layers.SetCell(0, 0, 0, 100000);
    SaveStreamCursor full(writer.bytes());
    full.identityVersion = 105;
    ASSERT_TRUE(map.LoadCurrentMap(full, true));
    EXPECT_EQ(map.mapData.layers, saved.mapData.layers);
    EXPECT_EQ(map.liveEvents[1].x, 5);
    EXPECT_EQ(map.liveEvents[0].activePage, 0);
}

// The section as older versions wrote it: no tiles before 105, one byte per
// attribute word before 100.
std::vector<uint8_t> OldSection(int16_t version) {
    RecordWriter w;
    // Map number 0 comes first, then the camera at 12, 34. Each of the eight names has a stated
    // length of 2, which counts the NUL, and loads as "a".
    w.WriteInt32(0);
    w.WriteInt32(12);
    w.WriteInt32(34);
    for (int i = 0; i < 8; ++i) {
        w.WriteInt32(2);
        w.WriteUint8('a');
        w.WriteUint8(0);
    }
    w.WriteInt32(3);
    // Version 99 gets single bytes from 0x80 up. They must load as 128 and onward, so a signed
    // read would fail. Later versions get words from 0x180, which a one-byte read would cut short.
    for (int i = 0; i < 3; ++i) version <= 99 ? w.WriteUint8(uint8_t(0x80 + i)) : w.WriteInt32(0x180 + i);
    w.WriteInt32(0);
    w.WriteInt32(0);
    return w.bytes();
}

TEST_F(MapEventPagesTest, OlderVersionsLoad) {
    SetUp(MapGrid({"1...", "..2."}).Event(1, 0, 0, {Page(0)}).Build());
    // Copied before loading. Neither section carries tiles, so the layers must still equal this
    // copy after both loads.
    const TileLayers tiles = TheCurrentMap().mapData.layers;
    struct Case {
        int16_t version;
        std::vector<int32_t> attributes;
    } cases[] = {{99, {0x80, 0x81, 0x82}}, {104, {0x180, 0x181, 0x182}}};
    for (const Case& c : cases) {
        SaveStreamCursor cursor(OldSection(c.version));
        cursor.identityVersion = c.version;
        ASSERT_TRUE(TheCurrentMap().LoadCurrentMap(cursor, true)) << c.version;
        EXPECT_EQ(TheCurrentMap().tileAttributes, c.attributes);
        EXPECT_EQ(TheCurrentMap().cameraX, 12);
        EXPECT_EQ(TheCurrentMap().baseTileFile, "a");
        EXPECT_EQ(TheCurrentMap().mapData.layers, tiles);  // the map file's tiles stay
    }
}

TEST_F(MapEventPagesTest, SmallerSavedTilesStayInsideTheirLayers) {
    SetUp(MapGrid({"1111", "1111"}).Build());
    // A version 105 section written by hand: map number, camera, a 1 x 1 size, one cell for each
    // of three layers, eight names holding just their NUL, and three zero counts.
    RecordWriter w;
    w.WriteInt32(0);
    w.WriteInt32(0);
    w.WriteInt32(0);
    w.WriteInt32(1);  // one cell where the map file has eight
    w.WriteInt32(1);
    for (int layer = 0; layer < 3; ++layer) w.WriteInt32(layer == 0 ? 5 : 100000);
    for (int i = 0; i < 8; ++i) {
        w.WriteInt32(1);
        w.WriteUint8(0);
    }
    for (int i = 0; i < 3; ++i) w.WriteInt32(0);
    SaveStreamCursor cursor(w.bytes());
    cursor.identityVersion = 105;
    CurrentMap& map = TheCurrentMap();
    ASSERT_TRUE(map.LoadCurrentMap(cursor, true));
    EXPECT_EQ(map.GetMapWidth(), 4);
    // A tile number is the cell's value plus 8, so the saved 5 is reported as 13. The width stays
    // 4, as in the map file.
    EXPECT_EQ(map.GetTileAt(0, 0, 0), 13);
    // Half cell (6, 2) is cell (3, 1), which the map has but the saved tiles do not.
    EXPECT_EQ(map.GetTileAt(6, 2, 0), 0);  // outside the saved cell: blank
    EXPECT_TRUE(map.IsPassable(4, 0, 2));
}

TEST_F(MapEventPagesTest, DamagedSectionsAreRefused) {
    SetUp(MapGrid({"1...", "..2."}).Build());
    RecordWriter writer;
    TheCurrentMap().SaveCurrentMap(writer);
    const std::vector<uint8_t> good = writer.bytes();
    // Returns the good section with four bytes replaced, low byte first, which is the order the
    // section stores its integers in.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
        return b;
    };
    // Offset of the first name: five integers (map number, camera x and y, width, height) make 20
    // bytes, and three layers of 4 x 2 cells at 4 bytes make 96, so it is 116. Another map size in
    // this test would move it.
    const size_t names = 5 * 4 + 3 * 4 * 2 * 4;
    // The first name's field replaced by `body` (its stated length, its bytes).
    auto withName = [&](const std::string& body) {
        const size_t old = size_t(good[names]) | size_t(good[names + 1]) << 8;
        // Joins everything before the field, the new length and bytes, and everything after the
        // old field. The rest of the section stays in step even when the new name has another
        // length.
        std::vector<uint8_t> b(good.begin(), good.begin() + long(names));
        RecordWriter field;
        field.WriteInt32(int32_t(body.size()));
        field.WriteBytes(body.data(), body.size());
        b.insert(b.end(), field.bytes().begin(), field.bytes().end());
        b.insert(b.end(), good.begin() + long(names + 4 + old), good.end());
        return b;
    };
    {
        // 259 bytes and the NUL: the longest name the writer stores.
        CurrentMap slot;
        SaveStreamCursor cursor(withName(std::string(259, 'n') + '\0'));
        cursor.identityVersion = 105;
        ASSERT_TRUE(slot.LoadCurrentMap(cursor, false));
        EXPECT_EQ(slot.baseTileFile, std::string(259, 'n'));
    }
    // Width lies at offset 12 and height at 16. A case changes a single thing, so a refusal can be
    // put down to that. A length of 261 is the first one over the limit, and 260 bytes are
    // accepted only when the last is the NUL.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"width 0", patched(12, 0)},
        {"height -1", patched(16, -1)},
        {"huge width", patched(12, 1 << 30)},
        {"name over 260", patched(names, 261)},
        {"name of 260 bytes without its NUL", withName(std::string(260, 'n'))},
        {"negative name", patched(names, -1)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 2)},
    };
    for (const Case& c : cases) {
        CurrentMap slot;
        SaveStreamCursor cursor(c.bytes);
        cursor.identityVersion = 105;
        EXPECT_FALSE(slot.LoadCurrentMap(cursor, false)) << c.what;
        // A refusal is also marked on the cursor, not just in the return value.
        EXPECT_TRUE(cursor.overrun()) << c.what;
    }
}

}  // namespace
}  // namespace vorn
