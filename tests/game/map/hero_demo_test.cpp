// The bundled demo's companion and merchant, on the demo's own data.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/event_starts.h"
#include "game/core/game_services.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/map/character_ground.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/map_services.h"
#include "media/media.h"
#include "tests/support/game_state_reset.h"
#include "tests/support/report_recorder.h"
#include "tests/support/demo_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

class HeroInTheDemo : public ::testing::Test {
  protected:
    // The old map services are moved out, and the step tables copied, before the two install calls
    // in the body replace them.
    HeroInTheDemo()
        : savedFolder_(DataFolderPath),
          savedSteps_(EventSteps()),
          savedRouteStep_(CurrentForcedRouteStep()),
          savedMap_(std::move(Services().map)) {
        made = static_cast<bool>(demo.Written());
        EXPECT_TRUE(demo.Written());
        DataFolderPath = "Data\\";
        System().SceneNumber = 1;
        InstallMapServices();
        InstallMapEvents();
    }
    // Hands the saved services and step tables back before the loaded game state is reset and the
    // folder path restored, so nothing of the demo is left for later tests.
    ~HeroInTheDemo() override {
        Services().map = std::move(savedMap_);
        EventSteps() = savedSteps_;
        SetForcedRouteStep(savedRouteStep_);
        test::ResetLoadedGameState();
        DataFolderPath = savedFolder_;
    }

    // Stops at the first failure: without a written demo no file is opened, and the databases are
    // loaded only after Game.dat.
    bool Load() { return made && LoadGameDat("Game.dat") && LoadGameDatabases(); }

    test::ReportRecorder reports;
    test::DemoGameFolder demo;
    bool made = false;

  private:
    std::string savedFolder_;
    MapEventSteps savedSteps_;
    ForcedRouteStep savedRouteStep_;
    std::unique_ptr<MapServices> savedMap_;
};

// What choosing the first page will give the live event: its graphic,
// trigger, commands and option bytes.
void TakeFirstPage(MapEventCharacter& e) {
    // The page is read through at(), so an event without pages throws here instead of reading past
    // the list.
    const EventPage& page = e.eventRecord.pages.at(0);
    e.activePage = 0;
    e.graphicFile = page.graphic.fileName;
    e.graphicId = page.graphic.graphicId;
    // Bit 0x08 of the route options becomes a plain 0 or 1: options 0x0C give 1, options 0x04 give
    // 0.
    e.passThrough = (page.route.options & 0x08) ? 1 : 0;
    e.triggerKind = page.conditions.trigger;
    e.commandList = page.commands;
    e.optionBytes = page.extraBytes;
}

TEST_F(HeroInTheDemo, TheMerchantAnswersAcrossTheCounter) {
    ASSERT_TRUE(Load());
    CurrentHero() = Hero();
    ASSERT_TRUE(TheCurrentMap().SetUpMap(1));
    // Event 3 is an id, not a place in the live list. The lookup gives the place, or a negative
    // number when the event is not on the map, so it is checked before it is used as an index.
    const int index = FindLiveEventIndex(3);
    ASSERT_GE(index, 0);
    MapEventCharacter& merchant = TheCurrentMap().liveEvents[size_t(index)];
    TakeFirstPage(merchant);
    Hero& hero = CurrentHero();
    hero.graphicFile = "CharaChip/Hero.png";
    hero.PlaceHero(7, 7);
    hero.facing = 8;
    EXPECT_FALSE(hero.CanCharacterMove(hero.x, hero.y, 8));  // the counter
    InputState& input = CurrentInputState();
    input.actionPressed[kInDecision] = 1;
    // One update with the key pressed is enough. The hero cannot step forward from here, so the
    // request has to reach past the blocked square in front.
    hero.UpdateHero();
    EXPECT_TRUE(merchant.startRequested);
    ASSERT_TRUE(Services().map->FirstRequestedEvent());
    // The service reports the event's id, 3, and not the index used above. It is dereferenced only
    // after the assertion that there is a request.
    EXPECT_EQ(*Services().map->FirstRequestedEvent(), 3);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(HeroInTheDemo, AWalkToRinaAndTheDecisionKeyStartHerPage) {
    ASSERT_TRUE(Load());
    InstallMapEvents();
    CurrentHero() = Hero();
    ASSERT_TRUE(TheCurrentMap().SetUpMap(0));
    const int index = FindLiveEventIndex(1);
    ASSERT_GE(index, 0);
    // No TakeFirstPage is needed here: with the map events installed, SetUpMap itself has chosen
    // page 0 and filled in its graphic.
    EXPECT_EQ(TheCurrentMap().liveEvents[size_t(index)].activePage, 0);
    EXPECT_EQ(TheCurrentMap().liveEvents[size_t(index)].graphicFile, "CharaChip/Girl.png");
    Hero& hero = CurrentHero();
    hero.graphicFile = "CharaChip/Hero.png";
    hero.PlaceHero(7, 11);
    InputState& input = CurrentInputState();
    // Walks up until the hero is at y 20 and has finished the step; the moving flag is asked for
    // only once y is right. The hero is placed at row 11 yet ends at the larger y 20 after going
    // up, so y counts in finer units than PlaceHero takes. The limit of 200 frames keeps a blocked
    // walk from hanging the test.
    for (int frame = 0; frame < 200 && (hero.y != 20 || hero.UpdateMovingFlag()); ++frame) {
        input.direction4 = 8;
        TheCurrentMap().UpdateMap();
        hero.UpdateHero();
    }
    // Lets go of the direction key, so the next update sees the decision key by itself.
    input = InputState();
    ASSERT_EQ(hero.y, 20);
    // Walking up to her must not start the event; the request may come from the decision key
    // alone.
    EXPECT_FALSE(TheCurrentMap().liveEvents[size_t(index)].startRequested);
    input.actionPressed[kInDecision] = 1;
    hero.UpdateHero();
    input = InputState();
    EXPECT_TRUE(TheCurrentMap().liveEvents[size_t(index)].startRequested);
    // The request only marks the event. This call passes it to the main interpreter, which then
    // runs under the event's id, 1.
    PickAutoRunEvent(MainInterpreter());
    EXPECT_TRUE(MainInterpreter().IsInterpreterRunning());
    EXPECT_EQ(MainInterpreter().eventNumber, 1);
    EXPECT_EQ(TheCurrentMap().liveEvents[size_t(index)].facing, 2);  // turned to the hero
    EXPECT_TRUE(reports.errorBoxes().empty());
    SetForcedRouteStep(nullptr);
}

TEST_F(HeroInTheDemo, TheCompanionIsTheFirstFollower) {
    ASSERT_TRUE(Load());
    // The start event names the companion's sheet as system string 11.
    const CommonEvent* start = CommonEvents().Find(0);
    ASSERT_NE(start, nullptr);
    std::string sheet;
    for (const EventCommand& c : start->commands)
        if (c.code() == 122 && c.arguments.size() > 1 && c.arguments[1] == 9900011 &&
            !c.strings.empty())
            sheet = c.strings[0];
    ASSERT_EQ(sheet, "CharaChip/Friend.png");
    EXPECT_TRUE(std::filesystem::exists(demo.path() + "/Data/CharaChip/Friend.png"));
    SetSystemString(11, sheet);
    // Setting the system string must reach the first follower's graphic directly, with no map set
    // up and no update in between, and reading the string must give the same name back.
    EXPECT_EQ(CurrentHero().followers[0].graphicFile, sheet);
    EXPECT_EQ(GetSystemString(11), sheet);
}

}  // namespace
}  // namespace vorn
