// The hero on maps set up from map files: real passability and counters.
#include <gtest/gtest.h>

#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "tests/game/map/character_grid.h"
#include "tests/support/map_grid.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::MapGrid;
using test::TilesetGrid;

// Each test sets up a map, places the hero and then drives it with Frame. Hero, settings and input
// are program-wide objects, so the constructor gives the hero and settings known values and the
// destructor puts fresh objects back for the next test.
class HeroOnMapTest : public ::testing::Test {
  protected:
    HeroOnMapTest() {
        System().SceneNumber = 1;
        BasicData() = GameBasicData();
        // Positions are counted in half cells, so with whole-cell steps one step changes x or y by
        // 2.
        BasicData().settings[kSettingWholeCellSteps] = 1;
        BasicData().settings[kSettingRandomStepDirections] = 4;
        BasicData().settings[kSettingAnimationPatterns] = 3;
        BasicData().settings[kSettingMoveSpeed2] = 4;
        TileSize = 32;
        FramesPerTick = 1;
        // '1' a counter one cannot stand on, '2' a wall.
        world.Tilesets({TilesetGrid(16).Plain('1', 0x8F).Plain('2', 0x0F).Build()});
        CurrentHero() = Hero();
    }
    ~HeroOnMapTest() override {
        CurrentHero() = Hero();
        BasicData() = GameBasicData();
        MainInterpreter() = MainInterpreterState();
        System() = SystemState();
        CurrentInputState() = InputState();
    }

    // Taking arguments, it does not override the framework's own SetUp, so each test has to call
    // it. A failed ASSERT leaves only this function; the test body still runs on.
    void SetUp(const MapData& map, test::MapTableRow row = {}) {
        world.AddMap(0, map, row);
        ASSERT_TRUE(TheCurrentMap().SetUpMap(0));
    }

    // Called after SetUp, because setting up a map also builds liveEvents. The reference points
    // into a vector, so a further AddEvent may invalidate it.
    static MapEventCharacter& AddEvent(int32_t id, int32_t cellX, int32_t cellY, int32_t trigger) {
        TheCurrentMap().liveEvents.push_back(test::MakeEvent(id, cellX, cellY, trigger));
        return TheCurrentMap().liveEvents.back();
    }

    // Fills only direction4, which fits the four-direction setting of the fixture. Clearing the
    // input afterwards makes a key last for a single update.
    static void Frame(int direction, bool decision = false) {
        InputState& input = CurrentInputState();
        input.direction4 = direction;
        input.actionPressed[kInDecision] = decision ? 1 : 0;
        CurrentHero().UpdateHero();
        input = InputState();
    }

    test::MapWorld world;
    test::ReportRecorder reports;
};

TEST_F(HeroOnMapTest, ShopkeeperAnswersAcrossTheCounter) {
    SetUp(MapGrid({".......", ".......", "2111112", ".......", "......."}).Build());
    // The event is on half row 2, the counter on 4 and the hero on 6.
    AddEvent(1, 3, 1, kTriggerConfirmKey);
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    hero.PlaceHero(3, 3);
    Frame(8);  // the counter blocks, the hero turns to it
    EXPECT_EQ(hero.y, 6);
    EXPECT_EQ(hero.facing, 8);
    EXPECT_FALSE(TheCurrentMap().liveEvents[0].startRequested);
    // The front cell, half row 4, is a counter, so the check goes on one cell further and finds
    // the event on 2.
    Frame(0, true);
    EXPECT_TRUE(TheCurrentMap().liveEvents[0].startRequested);
}

TEST_F(HeroOnMapTest, WithoutACounterOnlyTheFrontCell) {
    // The same layout as with the counter, but with plain walls between hero and event.
    SetUp(MapGrid({".......", ".......", "2222222", ".......", "......."}).Build());
    AddEvent(1, 3, 1, kTriggerConfirmKey);
    CurrentHero().PlaceHero(3, 3);
    CurrentHero().facing = 8;
    Frame(0, true);
    EXPECT_FALSE(TheCurrentMap().liveEvents[0].startRequested);
}

TEST_F(HeroOnMapTest, WallsStopTheHeroAndTouchEventsStart) {
    SetUp(MapGrid({"....", ".2..", "...."}).Build());
    MapEventCharacter& door = AddEvent(4, 2, 2, kTriggerHeroTouch);
    (void)door;
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    hero.PlaceHero(1, 2);
    Frame(8);
    EXPECT_EQ(hero.y, 4);  // the wall above
    Frame(6);              // walks into the solid touch event
    // Half column 2 is cell 1, where the hero began: the step is refused, yet the same frame
    // requests the event.
    EXPECT_EQ(hero.x, 2);
    EXPECT_TRUE(TheCurrentMap().liveEvents[0].startRequested);
}

TEST_F(HeroOnMapTest, LoopingMapWrapsHeroAndCameraTogether) {
    std::vector<std::string> rows(15, std::string(20, '.'));
    SetUp(MapGrid(rows).Build(), {"", -2, -2, 1, -2});
    Hero& hero = CurrentHero();
    hero.PlaceHero(0, 7);
    hero.ResetFollowerTrail();
    const int32_t cameraBefore = TheCurrentMap().cameraX;
    std::vector<int32_t> screen{hero.GetScreenX(true)};
    // A step left from half column 0 leads to -2, which a map of 40 half columns turns into 38.
    Frame(4);
    // The limit of 20 ends the loop even if the hero never comes to rest.
    for (int i = 0; i < 20 && hero.UpdateMovingFlag(); ++i) {
        screen.push_back(hero.GetScreenX(true));
        Frame(0);
    }
    screen.push_back(hero.GetScreenX(true));
    EXPECT_EQ(hero.x, 38);
    // One cell is 4 x 32 = 128 camera units. The step takes one cell off, and the wrap adds the
    // map width of 20 cells, 2560 units.
    EXPECT_EQ(TheCurrentMap().cameraX, cameraBefore - 128 + 4 * 32 * 20);
    // If hero and camera wrapped in different frames, two neighbouring entries would lie about a
    // map width apart.
    for (size_t i = 1; i < screen.size(); ++i)
        EXPECT_LE(std::abs(screen[i] - screen[i - 1]), 16) << i;
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(HeroOnMapTest, SetUpBuildsTheLiveEventsInMapOrder) {
    // InstallMapEvents replaces program-wide steps. They are put back right after the set-up,
    // before the ASSERT that could leave the test early.
    const MapEventSteps saved = EventSteps();
    const ForcedRouteStep savedRouteStep = CurrentForcedRouteStep();
    InstallMapEvents();
    MapData map = MapGrid({"....", "....", "...."}).Build();
    // Id 5 gives column 5 % 4 = 1 and row 5 % 3 = 2, hence the half cells 2 and 4 expected below.
    for (int32_t id : {2, 5, 9}) {
        MapEvent event(id);
        event.x = id % 4;
        event.y = id % 3;
        map.events.push_back(event);
    }
    MapEvent outside(11);
    outside.x = 4;  // one past the right edge: placed on the last column
    map.events.push_back(outside);
    map.header.eventCount = int32_t(map.events.size());
    SetUp(map);
    EventSteps() = saved;
    SetForcedRouteStep(savedRouteStep);
    const std::vector<MapEventCharacter>& events = TheCurrentMap().liveEvents;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].id, 5);
    EXPECT_EQ(events[1].x, 2);
    EXPECT_EQ(events[1].y, 4);
    EXPECT_EQ(events[1].mapId, 0);
    EXPECT_EQ(events[1].eventRecord, TheCurrentMap().mapData.events[1]);
    // Column 4 is pulled back to the last column, 3, which is half column 6.
    EXPECT_EQ(events[3].x, 6);
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
    // A page-less event neither blocks nor starts.
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    hero.PlaceHero(1, 1);
    hero.facing = 6;
    EXPECT_TRUE(hero.CanCharacterMove(2, 2, 6));
    EXPECT_FALSE(hero.CheckConfirmTriggers({1, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace vorn
