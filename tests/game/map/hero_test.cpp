/*
 * Drives the hero frame by frame on a small test grid and checks which events it requests, how its
 * followers trail it, where the camera goes and when input or a route moves it. Each test opens a
 * GridScope before it touches the hero, then adds events to the grid and runs updates, often
 * through Frame or Walk. Events answer by setting startRequested, which the tests read back.
 * Positions are in half cells, so cell 5 is 10 and a step adds 2; the camera counts 128 units to a
 * cell.
 */
#include "game/map/hero.h"

#include <gtest/gtest.h>

#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/game_basic_data.h"
#include "tests/game/map/character_grid.h"

namespace vorn {
namespace {

using test::GridScope;
using test::MakeEvent;

// One frame of the hero with a held direction (0 none) and the decision key.
void Frame(int direction, bool decision = false) {
    // Both direction fields are filled, so the same helper serves the four- and the
    // eight-direction setting. The reset at the end keeps a key from lasting into the next frame.
    InputState& input = CurrentInputState();
    input.direction4 = direction;
    input.direction8 = direction;
    input.actionPressed[kInDecision] = decision ? 1 : 0;
    CurrentHero().UpdateHero();
    input = InputState();
}

// Holds a direction for one step and runs frames until the hero stands again.
void Walk(int direction) {
    // The direction is held for the first frame only, so no second step begins. The limit of 100
    // ends the loop if the hero never comes to rest.
    Frame(direction);
    for (int i = 0; i < 100 && CurrentHero().UpdateMovingFlag(); ++i) Frame(0);
}

// A whole-cell game's hero on a cell, its followers on it too.
Hero& HeroOn(int32_t cellX, int32_t cellY, int16_t facing = 2) {
    BasicData().settings[kSettingWholeCellSteps] = 1;
    CurrentHero() = Hero();
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    hero.PlaceHero(cellX, cellY);
    // Comes after PlaceHero, because the followers are gathered on the cell where the hero stands
    // at that moment.
    hero.ResetFollowerTrail();
    hero.facing = facing;
    return hero;
}

// Lists the ids in grid order and leaves the flags set, so a test that asks twice has to clear
// them in between.
std::vector<int> Requested(test::GridGround& grid) {
    std::vector<int> ids;
    for (const MapEventCharacter& e : grid.events)
        if (e.startRequested) ids.push_back(e.id);
    return ids;
}

TEST(HeroConfirm, TheEventInFrontFirstMatchOnly) {
    GridScope scope;
    auto& grid = scope.grid();
    HeroOn(5, 5, 6);
    grid.events.push_back(MakeEvent(1, 7, 5, kTriggerConfirmKey));  // two cells away: out of reach
    // Events 2 and 3 share the cell in front of the hero, half column 12. The decision key
    // requests the first in list order and stops there.
    grid.events.push_back(MakeEvent(2, 6, 5, kTriggerConfirmKey));
    grid.events.push_back(MakeEvent(3, 6, 5, kTriggerConfirmKey));
    Frame(0, true);
    EXPECT_EQ(Requested(grid), std::vector<int>{2});
}

TEST(HeroConfirm, KindsAcceptedInFront) {
    struct Case {
        int trigger;
        bool graphic;
        bool requested;
    } cases[] = {
        {kTriggerConfirmKey, true, true},
        {kTriggerAutoRun, true, true},
        {kTriggerParallel, true, true},
        {kTriggerHeroTouch, true, false},
        {kTriggerEventTouch, true, false},
        {kTriggerConfirmKey, false, false},  // underfoot: not in front
    };
    // A new scope for each case means that the event under test is the only one and sits at index
    // 0.
    for (const Case& c : cases) {
        GridScope scope;
        HeroOn(5, 5, 2);
        scope.grid().events.push_back(MakeEvent(1, 5, 6, c.trigger, c.graphic));
        Frame(0, true);
        EXPECT_EQ(scope.grid().events[0].startRequested, c.requested)
            << c.trigger << " " << c.graphic;
    }
}

TEST(HeroConfirm, AcrossACounter) {
    struct Case {
        bool counter;
        int eventY;  // half cells; the hero stands on half row 10 facing up
        bool requested;
    } cases[] = {
        {true, 6, true},                      // two steps
        {true, 5, true},                      // and a further half cell
        {true, 4, false}, {false, 6, false},  // no counter: only the front cell
        {false, 8, true},
    };
    for (const Case& c : cases) {
        GridScope scope;
        auto& grid = scope.grid();
        HeroOn(5, 5, 8);
        // Cell row 4 is half row 8, the cell in front of the hero on 10. With a counter there the
        // check goes on to 6, and an event on 5 is still met, but one on 4 is not.
        if (c.counter) grid.counters.insert({5, 4});
        MapEventCharacter e = MakeEvent(1, 5, 0, kTriggerConfirmKey);
        // Set directly, since MakeEvent takes whole cells and half row 5 lies between two of them.
        e.y = c.eventY;
        grid.events.push_back(e);
        Frame(0, true);
        EXPECT_EQ(grid.events[0].startRequested, c.requested) << c.counter << " " << c.eventY;
    }
}

TEST(HeroConfirm, FrontWrapsAtTheRightEdge) {
    GridScope scope;
    auto& grid = scope.grid();
    HeroOn(19, 3, 6);  // half column 38: the front is 40, moved back by 2W - 1 to 1
    // The event is on half column 0, one short of the wrapped front at 1, and is still found.
    grid.events.push_back(MakeEvent(1, 0, 3, kTriggerConfirmKey));
    Frame(0, true);
    EXPECT_EQ(Requested(grid), std::vector<int>{1});
}

TEST(HeroConfirm, NothingWhileAWindowIsOpenOrATransitionHoldsPlay) {
    for (int which = 0; which < 2; ++which) {
        GridScope scope;
        auto& grid = scope.grid();
        HeroOn(5, 5, 2);
        grid.events.push_back(MakeEvent(1, 5, 6, kTriggerConfirmKey));
        if (which == 0) {
            System().windowOpen = 1;
        } else {
            // The case sets both fields: a transition is running and play has to wait for it.
            System().transitionRunning = 1;
            System().transitionWait = 1;
        }
        Frame(0, true);
        // The second frame holds left. The hero must neither step nor turn, so x stays 10 and
        // facing stays 2.
        Frame(4);
        EXPECT_FALSE(grid.events[0].startRequested);
        EXPECT_EQ(CurrentHero().x, 10);
        EXPECT_EQ(CurrentHero().facing, 2);
    }
}

TEST(HeroTouch, TwoUnderfootEventsAreBothRequested) {
    GridScope scope;
    auto& grid = scope.grid();
    HeroOn(5, 5);
    // Without a graphic the events do not block, so the hero can step onto their cell.
    grid.events.push_back(MakeEvent(1, 6, 5, kTriggerHeroTouch, false));
    grid.events.push_back(MakeEvent(2, 6, 5, kTriggerHeroTouch, false));
    grid.events.push_back(MakeEvent(3, 6, 5, kTriggerConfirmKey, false));
    Walk(6);
    EXPECT_EQ(CurrentHero().x, 12);
    // Arriving requests every matching touch event on the cell, unlike the decision key, which
    // stops at the first event in front. The confirm event is left alone.
    EXPECT_EQ(Requested(grid), (std::vector<int>{1, 2}));
    // Nothing in this test runs the requested events, so their flags would still be set at the
    // next look.
    grid.events[0].startRequested = grid.events[1].startRequested = 0;
    Frame(0, true);  // the decision key starts the confirm event under the hero
    EXPECT_EQ(Requested(grid), std::vector<int>{3});
}

TEST(HeroTouch, WalkingIntoASolidTouchEvent) {
    GridScope scope;
    auto& grid = scope.grid();
    HeroOn(5, 5, 2);
    // With its graphic the event is solid. The hero cannot enter the cell, so the touch has to be
    // noticed when the step is refused.
    grid.events.push_back(MakeEvent(1, 6, 5, kTriggerHeroTouch));
    Frame(6);
    EXPECT_EQ(CurrentHero().x, 10);      // blocked
    EXPECT_EQ(CurrentHero().facing, 6);  // yet turned
    EXPECT_EQ(Requested(grid), std::vector<int>{1});
}

TEST(HeroTouch, NothingWhileTheInterpreterRuns) {
    GridScope scope;
    auto& grid = scope.grid();
    HeroOn(5, 5, 2);
    grid.events.push_back(MakeEvent(1, 5, 6, kTriggerConfirmKey));
    // A started interpreter counts as running, and the confirm check then refuses even an event
    // straight in front.
    MainInterpreter().StartInterpreterCopy({EventCommand({101}), EventCommand()}, -1, -1);
    EXPECT_FALSE(CurrentHero().CheckConfirmTriggers({1, 1, 1, 0, 0}));
    EXPECT_FALSE(CurrentHero().CheckHeroTouchAt(10, 12));
    MainInterpreter().ResetInterpreter();
    // The same call now succeeds, which shows that the running interpreter was what held it back.
    EXPECT_TRUE(CurrentHero().CheckConfirmTriggers({1, 1, 1, 0, 0}));
}

TEST(HeroTouch, ReachWidensTheTest) {
    GridScope scope;
    auto& grid = scope.grid();
    HeroOn(5, 5);
    MapEventCharacter e = MakeEvent(1, 5, 5, kTriggerHeroTouch, false);
    // Half column 13 is three to the right of the hero on 10, too far for an event without reach.
    e.x = 13;
    grid.events.push_back(e);
    EXPECT_FALSE(CurrentHero().CheckTouchTriggers({0, 0, 0, 1, 1}));
    // The second byte widens the event's area along x, enough here to cover the three half columns
    // to the hero.
    grid.events[0].optionBytes = {0, 3, 0};
    EXPECT_TRUE(CurrentHero().CheckTouchTriggers({0, 0, 0, 1, 1}));
    grid.events[0].optionBytes = {0, 3};  // fewer than three bytes: no reach
    EXPECT_FALSE(CurrentHero().CheckTouchTriggers({0, 0, 0, 1, 1}));
}

TEST(HeroFollowers, TrailAtSpacingTwo) {
    GridScope scope;
    HeroOn(2, 7);
    Hero& hero = CurrentHero();
    const int steps[] = {6, 6, 2, 6, 8, 6};
    std::vector<int32_t> f0, f1;
    for (int d : steps) {
        Walk(d);
        // Packs both coordinates into one number: 614 is x 6, y 14. This is readable as long as y
        // stays below 100.
        f0.push_back(hero.followers[0].x * 100 + hero.followers[0].y);
        f1.push_back(hero.followers[1].x * 100 + hero.followers[1].y);
    }
    // Follower 0 repeats step n - 2, follower 1 step n - 4.
    EXPECT_EQ(f0, (std::vector<int32_t>{414, 414, 614, 814, 816, 1016}));
    // The start is 414. After the fifth step follower 1 repeats the first one, to the right, and
    // reaches 614.
    EXPECT_EQ(f1, (std::vector<int32_t>{414, 414, 414, 414, 614, 814}));
    EXPECT_EQ(hero.trail.size(), kTrailLength);
    EXPECT_EQ(hero.trail[0], 6);
    // At spacing 2 the fifth follower looks ten steps back. Only six have been made, so it still
    // stands on the starting column.
    EXPECT_EQ(hero.followers[4].x, 4);
}

TEST(HeroFollowers, FormationModeAndSpacingLimit) {
    GridScope scope;
    HeroOn(2, 7);
    Hero& hero = CurrentHero();
    hero.formationMode = 1;
    Walk(6);
    // In formation mode the followers step together with the hero, from 4 to 6, and do not read
    // the trail.
    for (const Character& f : hero.followers) EXPECT_EQ(f.x, 6);
    EXPECT_EQ(hero.trail.size(), kTrailLength - 1);  // not filled, still shrinking
    MainInterpreter().sv37 = 500;
    // The spacing is held between 1 and the maximum, so no value of sv37 can make it zero,
    // negative or huge.
    EXPECT_EQ(FollowerSpacing(), kMaxFollowerSpacing);
    MainInterpreter().sv37 = -4;
    EXPECT_EQ(FollowerSpacing(), 1);
    hero.formationMode = 0;
    MainInterpreter().sv37 = 500;
    Walk(6);  // reads index 19 x 5 = 95: inside the trail
    // At spacing 19 even the first follower reads index 19, past the end of three entries. It must
    // stay on 6, where the formation step left it.
    hero.trail.resize(3);
    Walk(6);  // a short trail reads no step
    EXPECT_EQ(hero.followers[0].x, 6);
}

TEST(HeroFollowers, Shadows) {
    GridScope scope;
    HeroOn(2, 7);
    MainInterpreter().partyValue = 7;
    MainInterpreter().userValues = {-1, -2, 300, 4, -9};
    Frame(0);
    Hero& hero = CurrentHero();
    EXPECT_EQ(hero.optionBytes[0], 7);
    // The value -1 takes the party's 7, and lower values give 255. The others are cut to a byte,
    // so 300 becomes 300 - 256 = 44.
    const uint8_t want[] = {7, 255, 44, 4, 255};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(hero.followers[i].optionBytes[0], want[i]) << i;
}

TEST(HeroCamera, CentredAndClamped) {
    // The view is 20 x 15 cells. A 30-cell map lets the camera go to (30 - 20) x 128 = 1280 at
    // most. Away from the edges the hero's cell begins 9.5 cells from the left, since 38 x 32 =
    // 1216 units. A looping axis has no limits, so the camera may go below zero there.
    struct Case {
        int width, height;
        bool loopX;
        int cellX, cellY;
        int wantX, wantY;
    } cases[] = {
        {20, 15, false, 10, 7, 0, 0},
        {30, 20, false, 29, 19, 10 * 128, 5 * 128},
        {30, 20, false, 12, 9, 128 * 12 - 38 * 32, 128 * 9 - 28 * 32},
        {10, 8, false, 5, 5, 0, 0},  // smaller than the view
        {30, 20, true, 0, 0, -38 * 32, 0},
    };
    for (const Case& c : cases) {
        GridScope scope;
        scope.grid().width = c.width;
        scope.grid().height = c.height;
        scope.grid().loopX = c.loopX;
        CurrentHero().PlaceHero(c.cellX, c.cellY);
        EXPECT_EQ(scope.grid().cameraX, c.wantX) << c.width << " " << c.cellX;
        EXPECT_EQ(scope.grid().cameraY, c.wantY) << c.height << " " << c.cellY;
    }
}

TEST(HeroCamera, FollowsTheWalk) {
    GridScope scope;
    // On 40 columns the camera begins at 10 x 128 - 1216 = 64 and has room to the right, so no
    // limit hides the movement.
    scope.grid().width = 40;
    HeroOn(10, 7);
    const int32_t before = scope.grid().cameraX;
    Walk(6);
    EXPECT_EQ(scope.grid().cameraX, before + 128);
    // The hero still walks under the lock, but the camera stays where the first step brought it.
    MainInterpreter().scrollValue = 1;  // the camera lock
    Walk(6);
    EXPECT_EQ(scope.grid().cameraX, before + 128);
}

TEST(HeroCamera, LoopWrapWithoutAJumpOnScreen) {
    GridScope scope;
    auto& grid = scope.grid();
    grid.loopX = true;
    HeroOn(19, 7, 6);
    Hero& hero = CurrentHero();
    std::vector<int> screen;
    Frame(6);
    screen.push_back(hero.GetScreenX(true));
    for (int i = 0; i < 20 && hero.UpdateMovingFlag(); ++i) {
        Frame(0);
        screen.push_back(hero.GetScreenX(true));
    }
    EXPECT_EQ(hero.x, 0);
    // The drawn position has to wrap along with x, or the hero would glide back across the whole
    // map.
    EXPECT_EQ(hero.drawnX, 0);
    // Hero and camera must wrap in the same frame; otherwise one entry would jump by a map width.
    for (size_t i = 1; i < screen.size(); ++i)
        EXPECT_LE(std::abs(screen[i] - screen[i - 1]), 4) << i;
}

TEST(HeroInput, EightDirectionsAndFacingLock) {
    GridScope scope;
    BasicData().settings[kSettingRandomStepDirections] = 8;
    HeroOn(5, 5);
    Hero& hero = CurrentHero();
    // Direction 9 is up and to the right, so a single step changes both axes: x from 10 to 12, y
    // from 10 to 8.
    Walk(9);
    EXPECT_EQ(hero.x, 12);
    EXPECT_EQ(hero.y, 8);
    // The lock keeps the facing through a step but does not stop the step itself.
    hero.facingLock = 1;
    hero.facing = 2;
    Walk(4);
    EXPECT_EQ(hero.x, 10);
    EXPECT_EQ(hero.facing, 2);
    BasicData().settings[kSettingRandomStepDirections] = 6;  // reads no input
    Walk(4);
    EXPECT_EQ(hero.x, 10);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The installed step receives only the character, so its count is kept out here and set to zero
// for each case.
int routeSteps = 0;
void CountStep(Character&) {
    ++routeSteps;
}

// A route step is due once the hero has stood longer than frequency x frequency x 20 frames: for 3
// that is 180, so 181 passes. For 32767 the product is 21,473,525,780. Cut to 32 bits it would be
// -1,310,700, and the step would wrongly be taken.
TEST(HeroRoute, OwnRouteStepsAfterTheFrequencyPause) {
    struct Case {
        int16_t frequency;
        int32_t standing;
        bool interpreterRuns, moveFlag;
        int steps;
    } cases[] = {
        {1, 20, false, false, 0},  // not yet more than 1 x 1 x 20
        {1, 21, false, false, 1},
        {3, 181, false, false, 1},
        {3, 181, true, false, 0},              // paused while an event runs
        {3, 181, true, true, 1},               // unless moves go on during events
        {32767, 2000000000, false, false, 0},  // 32767^2 x 20 does not wrap
    };
    for (const Case& c : cases) {
        test::GridScope scope;
        SetForcedRouteStep(&CountStep);
        routeSteps = 0;
        Hero& hero = CurrentHero();
        hero.moveType = kMoveCustomRoute;
        hero.moveFrequency = c.frequency;
        hero.standCounter = c.standing - 1;  // the frame's update adds one
        MainInterpreter().moveFlag = c.moveFlag;
        if (c.interpreterRuns)
            MainInterpreter().StartInterpreterCopy({EventCommand({101}), EventCommand()}, -1, -1);
        hero.UpdateHero();
        EXPECT_EQ(routeSteps, c.steps) << c.frequency << " " << c.standing;
        hero.moveType = 2;  // random and approach do nothing for the hero
        hero.UpdateHero();
        EXPECT_EQ(routeSteps, c.steps);
        // Uninstalls the counter so that updates in later tests do not call it.
        SetForcedRouteStep(nullptr);
    }
}

}  // namespace
}  // namespace vorn
