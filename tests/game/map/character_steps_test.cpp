/*
 * Exercises how a character decides whether it may step, how it moves and turns, and how it chases
 * or avoids a target. Positions are in half cells, so the usual step of 2 is one cell, while walls
 * are given in whole cells. Facings follow the numeric keypad: 2 is down, 4 left, 6 right, 8 up,
 * and the odd corners are diagonals. Each test that touches the map first creates a GridScope,
 * then changes its walls, events or looping and the shared hero before calling the character. Step
 * methods rely on the same collision rules that the first tests check directly.
 */
#include <gtest/gtest.h>

#include "game/core/game_random.h"
#include "game/data/game_basic_data.h"
#include "game/map/character.h"
#include "game/map/hero.h"
#include "tests/game/map/character_grid.h"

namespace vorn {
namespace {

using test::GridScope;
using test::MakeEvent;

// Builds a four-direction character at rest: one half cell is 64 drawn units, so the drawn
// position matches x and y. It has a graphic because a character without one would not be blocked
// by the hero.
Character At(int32_t x, int32_t y, int32_t stepSize = 2) {
    Character c;
    c.id = 50;
    c.x = x;
    c.y = y;
    c.drawnX = 64 * x;
    c.drawnY = 64 * y;
    c.stepSize = stepSize;
    c.eightDirectionSheet = 0;
    c.graphicFile = "someone.png";
    return c;
}

TEST(CharacterMove, CollisionsWithEventsAndTheHero) {
    // The mover steps down from (4, 8) to (4, 10). Characters are two half cells wide, so an event
    // blocks when its column differs by less than 2 and its row is 10. A two-row event also fills
    // the half row above its own, which is why y = 11 blocks.
    struct Case {
        const char* what;
        int32_t eventX, eventY;  // half cells of the one event
        bool eventGraphic, eventPassThrough, eventTwoRow;
        bool moverIsHero;
        bool allowed;
    } cases[] = {
        {"column difference 1 blocks", 5, 10, true, false, false, false, false},
        {"column difference 2 does not", 6, 10, true, false, false, false, true},
        {"column difference -1 blocks", 3, 10, true, false, false, false, false},
        {"another row does not", 4, 9, true, false, false, false, true},
        {"a two-row event one row below blocks", 4, 11, true, false, true, false, false},
        {"a pass-through event does not", 4, 10, true, true, false, false, true},
        {"a graphic-less event blocks an event", 4, 10, false, false, false, false, false},
        {"a graphic-less event never blocks the hero", 4, 10, false, false, false, true, true},
        {"an event with a graphic blocks the hero", 4, 10, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        GridScope scope;
        CurrentHero().x = 30;  // out of the way
        MapEventCharacter e = MakeEvent(7, 0, 0, kTriggerConfirmKey, c.eventGraphic);
        // MakeEvent takes whole cells, so the half-cell position is written afterwards.
        e.x = c.eventX;
        e.y = c.eventY;
        e.passThrough = c.eventPassThrough;
        e.twoRow = c.eventTwoRow;
        scope.grid().events.push_back(e);
        Character mover = At(4, 8);
        mover.heroFlag = c.moverIsHero;
        EXPECT_EQ(mover.CanCharacterMove(4, 8, 2), c.allowed) << c.what;
    }
}

TEST(CharacterMove, TheHeroBlocksOthersThatHaveAGraphic) {
    GridScope scope;
    Hero& hero = CurrentHero();
    hero.x = 5;
    hero.y = 10;
    Character mover = At(4, 8);
    // The hero at column 5 is one half cell from the target column 4, close enough to overlap.
    EXPECT_FALSE(mover.CanCharacterMove(4, 8, 2));
    mover.graphicFile.clear();  // a character without graphic passes the hero
    EXPECT_TRUE(mover.CanCharacterMove(4, 8, 2));
    mover.graphicFile = "x.png";
    hero.passThrough = 1;
    EXPECT_TRUE(mover.CanCharacterMove(4, 8, 2));
    hero.passThrough = 0;
    hero.twoRow = 1;
    hero.y = 11;  // its upper half row is 10
    EXPECT_FALSE(mover.CanCharacterMove(4, 8, 2));
}

TEST(CharacterMove, TilesMapEdgesAndPassThrough) {
    GridScope scope;
    auto& grid = scope.grid();
    // A step down from (6, 8) ends on (6, 10), which lies in cell (3, 5).
    grid.walls.insert({3, 5});
    Character c = At(6, 8);
    EXPECT_FALSE(c.CanCharacterMove(6, 8, 2));  // the wall is below
    EXPECT_TRUE(c.CanCharacterMove(6, 8, 6));
    EXPECT_FALSE(At(0, 0).CanCharacterMove(0, 0, 4));    // off the left edge
    EXPECT_FALSE(At(38, 0).CanCharacterMove(38, 0, 6));  // off the right edge
    // Passing through lifts the wall test but not the map's edges.
    c.passThrough = 1;
    EXPECT_TRUE(c.CanCharacterMove(6, 8, 2));
    EXPECT_FALSE(At(0, 0).CanCharacterMove(0, 0, 8));
    Character ghost = At(0, 0);
    ghost.passThrough = 1;
    EXPECT_FALSE(ghost.CanCharacterMove(0, 0, 8));  // inside the map even so
}

TEST(CharacterMove, LoopSeam) {
    GridScope scope;
    auto& grid = scope.grid();
    grid.loopX = true;
    CurrentHero().x = 20;
    Character c = At(38, 4);
    // Half column 38 + 2 = 40 wraps to 0 on this map, 40 half cells wide.
    EXPECT_TRUE(c.CanCharacterMove(38, 4, 6));  // tests column 0
    MapEventCharacter e = MakeEvent(1, 0, 2, kTriggerConfirmKey);
    grid.events.push_back(e);
    EXPECT_FALSE(c.CanCharacterMove(38, 4, 6));
    // The list holds its own copy of e, so the position is changed there. Half column 39 is next
    // to column 0 across the seam and blocks; 37 is three away and does not.
    grid.events[0].x = 39;  // (nx + 2W - 1) mod 2W seen across the seam
    grid.events[0].y = 6;
    Character d = At(0, 4);
    EXPECT_FALSE(d.CanCharacterMove(0, 4, 2));
    grid.events[0].x = 37;
    EXPECT_TRUE(d.CanCharacterMove(0, 4, 2));
}

TEST(CharacterMove, TwoRowTestsTheUpperHalfRowToo) {
    GridScope scope;
    auto& grid = scope.grid();
    CurrentHero().x = 30;
    // With a step size of 1 the character goes to (5, 9), and its upper half row is 8. The event
    // at (6, 8) overlaps by one column, so only the two-row character is stopped.
    Character c = At(4, 9, 1);
    c.twoRow = 1;
    MapEventCharacter e = MakeEvent(1, 0, 0, kTriggerConfirmKey);
    e.x = 6;
    e.y = 8;  // level with the upper half row after a step right
    grid.events.push_back(e);
    EXPECT_FALSE(c.CanCharacterMove(4, 9, 6));
    c.twoRow = 0;
    EXPECT_TRUE(c.CanCharacterMove(4, 9, 6));
}

TEST(CharacterMove, IsStepPossible) {
    GridScope scope;
    CurrentHero().x = 30;
    Character c = At(38, 0);
    EXPECT_FALSE(c.IsStepPossible(38, 0, 6));
    EXPECT_TRUE(c.IsStepPossible(36, 0, 6));
    // A follower is let over the map edge that stops others.
    c.followerFlag = 1;
    EXPECT_TRUE(c.IsStepPossible(38, 0, 6));
}

TEST(CharacterSteps, StraightStepsTurnFirstAndTrail) {
    GridScope scope;
    scope.grid().walls.insert({2, 4});
    CurrentHero().x = 30;
    Character c = At(6, 8);
    c.facing = 2;
    // The flag asks for the turn even when the step fails: false leaves a blocked character facing
    // 2, true turns it to 4. A step that succeeds turns it either way, unless the facing is
    // locked.
    c.StepLeft(false);
    EXPECT_EQ(c.x, 6);
    EXPECT_EQ(c.facing, 2);
    c.StepLeft(true);  // blocked, but turned
    EXPECT_EQ(c.x, 6);
    EXPECT_EQ(c.facing, 4);
    c.standCounter = 9;
    c.StepRight(false);
    EXPECT_EQ(c.x, 8);
    EXPECT_EQ(c.facing, 6);
    // A successful step restarts the standing count, and an ordinary character records no trail.
    EXPECT_EQ(c.standCounter, 0);
    EXPECT_TRUE(c.trail.empty());
    c.facingLock = 1;
    c.StepUp(true);
    EXPECT_EQ(c.y, 6);
    EXPECT_EQ(c.facing, 6);  // walks without turning
}

TEST(CharacterSteps, DiagonalsAndSlides) {
    // From (6, 8) the target is cell (2, 5), with corner cells (2, 4) to the left and (3, 5)
    // below. One free corner is enough for the diagonal. When the target is blocked and sliding is
    // on, the step takes whichever single direction is free.
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> walls;
        bool slide;
        int32_t wantX, wantY;
    } cases[] = {
        {"free", {}, false, 4, 10},
        {"one corner blocked: the other L path", {{2, 4}}, false, 4, 10},
        {"target blocked, no slide", {{2, 5}}, false, 6, 8},
        {"target blocked, slides down", {{2, 5}, {2, 4}}, true, 6, 10},
        {"down blocked too, slides left", {{2, 5}, {3, 5}}, true, 4, 8},
    };
    for (const Case& c : cases) {
        GridScope scope;
        CurrentHero().x = 30;
        for (auto w : c.walls) scope.grid().walls.insert(w);
        Character ch = At(6, 8);
        ch.diagonalSlide = c.slide;
        ch.StepDownLeft(false);
        EXPECT_EQ(ch.x, c.wantX) << c.what;
        EXPECT_EQ(ch.y, c.wantY) << c.what;
    }
}

TEST(CharacterSteps, ForwardBackwardAndJump) {
    GridScope scope;
    CurrentHero().x = 30;
    Character c = At(10, 10);
    c.facing = 6;
    c.StepBackward();
    EXPECT_EQ(c.x, 8);
    EXPECT_EQ(c.facing, 6);
    // Stepping back keeps the facing and must not leave the lock on, or the later turns would
    // fail.
    EXPECT_EQ(c.facingLock, 0);
    c.StepForward();
    EXPECT_EQ(c.x, 10);
    scope.grid().walls.insert({4, 5});
    c.facing = 2;
    // Jump distances are whole cells: -1 aims at half-cell (8, 10), inside the walled cell (4, 5).
    EXPECT_FALSE(c.JumpBy(-1, 0));  // refused, yet turned
    EXPECT_EQ(c.facing, 4);
    EXPECT_TRUE(c.JumpBy(0, 0));  // in place, even on a blocked cell
    EXPECT_EQ(c.jumpRemaining, 10);
    c.moveSpeed = 6;
    EXPECT_TRUE(c.JumpBy(0, -2));
    EXPECT_EQ(c.y, 6);
    EXPECT_EQ(c.facing, 8);
    // Two cells up are 4 half cells, so at speed 6 this is 2 * (13 / 2) = 12. The integer division
    // keeps the count even.
    EXPECT_EQ(c.jumpRemaining, 2 * ((4 + 15 - 6) / 2));
}

TEST(CharacterFacing, DiagonalsOnFourFacingSheets) {
    // With four facings a diagonal turn reverses the current facing: from 6, down-left gives 4,
    // and from 8 it gives 2. With eight facings the diagonal itself is taken.
    struct Case {
        void (Character::*call)();
        int16_t from;
        uint8_t eight;
        int16_t want;
    } cases[] = {
        {&Character::FaceDownLeft, 6, 0, 4},  {&Character::FaceDownLeft, 8, 0, 2},
        {&Character::FaceDownLeft, 8, 1, 1},  {&Character::FaceUpLeft, 6, 0, 4},
        {&Character::FaceUpLeft, 2, 0, 8},    {&Character::FaceUpLeft, 2, 1, 7},
        {&Character::FaceDownRight, 4, 0, 6}, {&Character::FaceDownRight, 8, 0, 2},
        {&Character::FaceDownRight, 8, 1, 3}, {&Character::FaceUpRight, 4, 0, 6},
        {&Character::FaceUpRight, 2, 0, 8},   {&Character::FaceUpRight, 2, 1, 9},
    };
    for (const Case& c : cases) {
        GridScope scope;
        Character ch;
        ch.facing = c.from;
        ch.eightDirectionSheet = c.eight;
        (ch.*c.call)();
        EXPECT_EQ(ch.facing, c.want) << c.from << " " << int(c.eight);
    }
}

TEST(CharacterFacing, Turns) {
    GridScope scope;
    // The tables are indexed by facing. Right runs clockwise through 2, 1, 4, 7, 8, 9, 6, 3 and
    // left runs back; entry 0 is not used and 5 has no direction, so it stays.
    const int16_t rightEighth[] = {0, 4, 1, 2, 7, 5, 3, 8, 9, 6};
    const int16_t leftEighth[] = {0, 2, 3, 6, 1, 5, 9, 4, 7, 8};
    for (int16_t f = 1; f <= 9; ++f) {
        Character ch;
        ch.eightDirectionSheet = 1;
        ch.facing = f;
        ch.TurnRight();
        EXPECT_EQ(ch.facing, rightEighth[f]) << f;
        ch.facing = f;
        ch.TurnLeft();
        EXPECT_EQ(ch.facing, leftEighth[f]) << f;
    }
    // Quarter turns run 2, 4, 8, 6. Facing 1 is not part of that ring and stays unchanged.
    const std::pair<int16_t, int16_t> rightQuarter[] = {{2, 4}, {4, 8}, {6, 2}, {8, 6}, {1, 1}};
    for (auto [from, want] : rightQuarter) {
        Character ch;
        ch.eightDirectionSheet = 0;
        ch.facing = from;
        ch.TurnRight();
        EXPECT_EQ(ch.facing, want);
        ch.TurnLeft();
        EXPECT_EQ(ch.facing, from);
    }
    Character locked;
    locked.facingLock = 1;
    locked.TurnRight();
    locked.TurnAround();
    EXPECT_EQ(locked.facing, 2);
    Character around;
    around.facing = 4;
    around.TurnAround();
    EXPECT_EQ(around.facing, 6);
}

TEST(CharacterFacing, TowardAndAwayFromTheHero) {
    // The character stands at (10, 10). A hero at (14, 12) is 4 across and 2 down, which still
    // counts as diagonal, while 10 across and 1 down does not. Facing away follows the larger
    // difference.
    struct Case {
        int32_t hx, hy;
        int16_t toward, away;
    } cases[] = {
        {10, 4, 8, 2},   // straight above
        {2, 10, 4, 6},   // left
        {14, 12, 3, 4},  // down-right within the diagonal cone; away is never diagonal
        {4, 4, 7, 2},    // up-left: a tie of the differences faces away down
        {20, 11, 6, 4},  // far right, a little below: not diagonal
    };
    for (const Case& c : cases) {
        GridScope scope;
        CurrentHero().x = c.hx;
        CurrentHero().y = c.hy;
        Character ch = At(10, 10);
        ch.eightDirectionSheet = 1;
        ch.FaceHero();
        EXPECT_EQ(ch.facing, c.toward) << c.hx << "," << c.hy;
        ch.FaceAwayFromHero();
        EXPECT_EQ(ch.facing, c.away) << c.hx << "," << c.hy;
    }
}

TEST(CharacterSteps, ApproachTheHero) {
    // The setting chooses between diagonal and straight chasing. With 8, a hero at (4, 4) draws
    // the character to (8, 8). With 4, the axis with the larger distance goes first: (9, 2) is 1
    // left and 8 up, so it moves up to (10, 8).
    struct Case {
        int directions;
        int32_t hx, hy;
        int32_t wantX, wantY;
    } cases[] = {
        {8, 4, 4, 8, 8},      // up-left
        {8, 10, 20, 10, 12},  // straight down
        {4, 2, 8, 8, 10},     // farther left than down: left first
        {4, 9, 2, 10, 8},     // farther up
        {5, 2, 2, 10, 10},    // a direction count of 5 does nothing
    };
    for (const Case& c : cases) {
        GridScope scope;
        BasicData().settings[kSettingRandomStepDirections] = int8_t(c.directions);
        CurrentHero().x = c.hx;
        CurrentHero().y = c.hy;
        Character ch = At(10, 10);
        ch.graphicFile.clear();  // so the hero never blocks the step
        ch.MoveTowardHero();
        EXPECT_EQ(ch.x, c.wantX) << c.directions << " " << c.hx << "," << c.hy;
        EXPECT_EQ(ch.y, c.wantY) << c.directions << " " << c.hx << "," << c.hy;
    }
}

TEST(CharacterSteps, ApproachFallsBackToTheOtherAxis) {
    GridScope scope;
    CurrentHero().x = 2;
    CurrentHero().y = 6;
    // The hero is 8 left and 4 up, so left is tried first; the wall forces the step up instead.
    scope.grid().walls.insert({4, 5});  // left of the character
    Character ch = At(10, 10);
    ch.graphicFile.clear();
    ch.MoveTowardHero();
    EXPECT_EQ(ch.x, 10);
    EXPECT_EQ(ch.y, 8);
    ch.x = 10;
    ch.y = 10;
    // The drawn position is put back along with x and y so that the second move starts from rest.
    ch.drawnX = 10 * 64;
    ch.drawnY = 10 * 64;
    ch.MoveAwayFromHero();
    EXPECT_EQ(ch.x, 12);
}

TEST(CharacterSteps, LoopAwareDifferences) {
    GridScope scope;
    scope.grid().loopX = true;
    CurrentHero().x = 38;
    CurrentHero().y = 10;
    Character ch = At(0, 10);
    ch.graphicFile.clear();
    ch.MoveTowardHero();
    // The direct distance is 38 to the right, but across the seam it is 2 to the left. The step
    // itself leaves x at -2 without wrapping it.
    EXPECT_EQ(ch.x, -2);  // the short way across the edge
    EXPECT_EQ(ch.facing, 4);
}

TEST(CharacterSteps, TowardAnEventOrACell) {
    GridScope scope;
    CurrentHero().x = 30;
    MapEventCharacter e = MakeEvent(5, 5, 1, kTriggerConfirmKey);
    scope.grid().events.push_back(e);
    Character ch = At(10, 10);
    ch.MoveTowardEvent(true, 99, 0);  // no such event: nothing
    EXPECT_EQ(ch.x, 10);
    EXPECT_EQ(ch.y, 10);
    // The flag tells an event ID from a cell. Event 5 is on cell (5, 1), half-cell (10, 2), so the
    // step is up. The next call takes (0, 4) as a cell, half-cell (0, 8), so it goes left.
    ch.MoveTowardEvent(true, 5, 0);
    EXPECT_EQ(ch.y, 8);  // farther up than right
    ch.MoveTowardEvent(false, 0, 4);
    EXPECT_EQ(ch.x, 8);
}

TEST(CharacterSteps, RandomStepsAndFacingsFollowTheGenerator) {
    GridScope scope;
    CurrentHero().x = 30;
    // A known seed lets the test compute the same draw with one generator step. The remainder by 4
    // indexes 2, 4, 6, 8 for steps but 8, 6, 4, 2 for facings, so the two orders must not be
    // swapped.
    GameRandom(kGameRandomSet, 12345);
    const uint32_t r = GameRandomGenerator::Step(12345);
    const int32_t dirs4[] = {2, 4, 6, 8};
    Character ch = At(10, 10);
    ch.StepRandom();
    const int32_t d = dirs4[r % 4];
    EXPECT_EQ(ch.x, 10 + (d == 6 ? 2 : d == 4 ? -2 : 0));
    EXPECT_EQ(ch.y, 10 + (d == 2 ? 2 : d == 8 ? -2 : 0));
    GameRandom(kGameRandomSet, 777);
    const uint32_t r2 = GameRandomGenerator::Step(777);
    const int16_t faces4[] = {8, 6, 4, 2};
    ch.FaceRandom();
    EXPECT_EQ(ch.facing, faces4[r2 % 4]);
    // With a count of 3 neither call may use the generator, so reading it back still gives the
    // seed 1.
    BasicData().settings[kSettingRandomStepDirections] = 3;
    GameRandom(kGameRandomSet, 1);
    ch.StepRandom();
    ch.FaceRandom();
    EXPECT_EQ(GameRandom(kGameRandomRead, 0), 1u);  // drew nothing
}

}  // namespace
}  // namespace vorn
