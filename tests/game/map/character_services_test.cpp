// The interpreter core's map seam answered by the hero and the live events.
#include <gtest/gtest.h>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/map/hero.h"
#include "game/map/map_services.h"
#include "tests/game/map/character_grid.h"

namespace vorn {
namespace {

using test::GridScope;
using test::MakeEvent;

// Each test runs with newly installed map services and a grid of two events: number 3 on cell (2,
// 2) and number 8 on cell (6, 4), the latter with a second page whose first command has code 150.
// scope is declared before saved_, so the grid is set up before the previous services are moved
// out, and it is destroyed only after the destructor has put them back.
class CharacterServicesTest : public ::testing::Test {
  protected:
    CharacterServicesTest() : saved_(std::move(Services().map)) {
        InstallMapServices();
        auto& events = scope.grid().events;
        events.push_back(MakeEvent(3, 2, 2, kTriggerConfirmKey));
        events.push_back(MakeEvent(8, 6, 4, kTriggerAutoRun));
        events[1].eventRecord.pages.resize(2);
        events[1].eventRecord.pages[1].commands = {EventCommand({150}), EventCommand()};
    }
    ~CharacterServicesTest() override { Services().map = std::move(saved_); }

    GridScope scope;
    MapServices& map() { return *Services().map; }

  private:
    std::unique_ptr<MapServices> saved_;
};

// One number space covers the hero, the followers and the events: -7 is accepted while -8 is not,
// -4 names followers[1], and 8 is found by event ID. Reading an absent number yields an empty
// position or an empty graphic name.
TEST_F(CharacterServicesTest, NamesCharactersById) {
    EXPECT_TRUE(map().CharacterExists(kHeroId));
    EXPECT_TRUE(map().CharacterExists(-7));
    EXPECT_FALSE(map().CharacterExists(-8));
    EXPECT_TRUE(map().CharacterExists(8));
    EXPECT_FALSE(map().CharacterExists(5));
    map().SetCharacterPosition(8, {5, 9, 12});
    const auto pos = map().GetCharacterPosition(8);
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->halfX, 5);
    EXPECT_EQ(pos->halfY, 9);
    EXPECT_EQ(pos->height, 12);
    EXPECT_FALSE(map().GetCharacterPosition(99));
    map().SetCharacterPosition(99, {1, 1, 1});  // nothing happens
    map().SetCharacterGraphic(-4, "friend.png");
    EXPECT_EQ(CurrentHero().followers[1].graphicFile, "friend.png");
    EXPECT_EQ(map().CharacterGraphic(-4), "friend.png");
    EXPECT_EQ(map().CharacterGraphic(42), "");
}

TEST_F(CharacterServicesTest, VariableSpaceReachesTheEvents) {
    // Item 0 of event 3 through the variable IDs: x in cells.
    EXPECT_EQ(Variables().ReadVariable(9100000 + 3 * 10 + 0), 2);
    // The ID is 9100000 plus ten per event plus the item, here 9100033. Item 3 stores y in half
    // cells as given, while item 0 above reports half-cell x 4 as cell 2.
    Variables().WriteVariable(9100000 + 3 * 10 + 3, 11);
    EXPECT_EQ(scope.grid().events[0].y, 11);
}

TEST_F(CharacterServicesTest, ValuesAndEffects) {
    auto& e = scope.grid().events[0];
    e.facing = 6;
    e.optionBytes = {9, 0, 0};
    EXPECT_EQ(map().CharacterFacing(3), 6);
    EXPECT_EQ(map().CharacterFirstByte(3), 9);
    const auto screen = map().GetCharacterScreen(3, false);
    ASSERT_TRUE(screen);
    // The point is the bottom centre of cell (2, 2): 64 + 16 = 80 across and 64 + 32 = 96 down.
    EXPECT_EQ(screen->x, 2 * 32 + 16);
    EXPECT_EQ(screen->baseY, 2 * 32 + 32);
    scope.grid().tags[{2, 2}] = 5;
    EXPECT_EQ(map().GetTileTagUnder(3), 5);
    map().SetCharacterEffect(3, 0x646464, 10);
    map().SetCharacterShake(3, 4, 0, 2, 3);
    EXPECT_EQ(e.effectRemaining, 10);
    EXPECT_EQ(e.shakeCount, 2);
    map().SetCharacterShake(77, 4, 0, 2, 3);  // absent: nothing
}

TEST_F(CharacterServicesTest, HeroMovesAndSteps) {
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    // PlaceHero takes whole cells, so 2 becomes half-cell 4. It leaves the hero at rest, whereas
    // changing x alone further down makes HeroMoving true.
    map().PlaceHero(2, 6);
    EXPECT_EQ(hero.x, 4);
    EXPECT_FALSE(map().HeroMoving());
    // A step right from half-cell (4, 12) ends on (6, 12), which lies in cell (3, 6), the one
    // walled next.
    EXPECT_TRUE(map().CanHeroMove(4, 12, 6));
    scope.grid().walls.insert({3, 6});
    EXPECT_FALSE(map().CanHeroMove(4, 12, 6));
    hero.x = 6;
    EXPECT_TRUE(map().HeroMoving());
    EXPECT_FALSE(map().AnyForcedRouteRunning());
    scope.grid().events[1].forcedRoute = 1;
    EXPECT_TRUE(map().AnyForcedRouteRunning());
}

TEST_F(CharacterServicesTest, StartRequestsForTheMainInterpreter) {
    EXPECT_FALSE(map().FirstRequestedEvent());
    // The requests come in reverse list order, so the answer cannot depend on who asked first.
    // Reading a request does not consume it; it stands until it is cleared.
    map().RequestEventStart(8);
    map().RequestEventStart(3);
    ASSERT_TRUE(map().FirstRequestedEvent());
    EXPECT_EQ(*map().FirstRequestedEvent(), 3);  // list order
    EXPECT_EQ(map().EventTriggerKind(8), kTriggerAutoRun);
    EXPECT_EQ(map().EventCommandList(8), scope.grid().events[1].commandList);
    map().ClearEventStartRequest(3);
    EXPECT_EQ(*map().FirstRequestedEvent(), 8);
    ASSERT_NE(map().PageCommands(8, 1), nullptr);
    EXPECT_EQ(map().PageCommands(8, 1)->front().code(), 150);
    // Page indices start at zero, so two pages end at index 1. A page past the end and an unknown
    // event both give null.
    EXPECT_EQ(map().PageCommands(8, 2), nullptr);
    EXPECT_EQ(map().PageCommands(4, 0), nullptr);
}

TEST_F(CharacterServicesTest, FacingHoldThroughTheSeam) {
    Hero& hero = CurrentHero();
    // The hero is straight below the event, hence facing 2 after the turn. The old facing 6 has to
    // survive the turn for the restore to bring it back.
    hero.x = 4;
    hero.y = 8;
    auto& e = scope.grid().events[0];  // at (4, 4)
    e.facing = 6;
    map().TurnToHeroForEvent(3);
    EXPECT_EQ(e.facing, 2);
    map().RestoreFacingAfterEvent(3);
    EXPECT_EQ(e.facing, 6);
}

TEST_F(CharacterServicesTest, FormationAndRestart) {
    Hero& hero = CurrentHero();
    hero.x = 10;
    hero.followers[0].appliedShadow = 4;
    // Switching formation on gathers the followers on the hero, fills the trail with zeros and
    // sets appliedShadow back to -1.
    map().SetFormationMode(true);
    EXPECT_EQ(hero.formationMode, 1);
    EXPECT_EQ(hero.followers[0].appliedShadow, -1);
    EXPECT_EQ(hero.followers[3].x, 10);
    EXPECT_EQ(hero.trail, std::vector<int32_t>(kTrailLength, 0));
    map().RebuildHero();
    EXPECT_EQ(CurrentHero().x, 0);
    EXPECT_EQ(CurrentHero().formationMode, 0);
    EXPECT_EQ(CurrentHero().heroFlag, 1);
}

}  // namespace
}  // namespace vorn
