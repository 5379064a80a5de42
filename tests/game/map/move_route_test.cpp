// Forced and own move routes on an open grid: the stepper's frame rule,
// repeat and skip flags, saved routes, operands and the autonomous moves.
#include <gtest/gtest.h>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/variable_store.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/move_route.h"
#include "tests/game/map/character_grid.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

// Arguments left out give an empty operand list, which MissingOperandsReadZero relies on; the text
// member stays empty.
MoveCommand Cmd(uint8_t code, std::vector<int32_t> args = {}) {
    return MoveCommand{code, std::move(args), ""};
}

// Flags passed by a test replace the default instead of adding to it, so a route given
// kRouteRepeat alone no longer skips blocked steps.
MoveRoute Route(std::vector<MoveCommand> commands, uint8_t flags = kRouteSkipBlocked) {
    MoveRoute r;
    r.flags = flags;
    r.commands = std::move(commands);
    return r;
}

class MoveRouteTest : public ::testing::Test {
  protected:
    // The settings and the step handler are process-wide, so they are set up afresh for each test.
    // The hero starts at cell (10, 10), away from the cells where the tests put their events.
    MoveRouteTest() {
        BasicData().settings[kSettingMoveSpeed1] = 4;
        BasicData().settings[kSettingWholeCellSteps] = 1;
        InstallMoveRoutes();
        Variables() = VariableStore();
        MainInterpreter() = MainInterpreterState();
        CurrentHero().PlaceHero(10, 10);
    }
    // Undoes what a test may have changed globally, such as FramesPerTick in the wait test, so
    // that the next test starts from the same state.
    ~MoveRouteTest() override {
        SetForcedRouteStep(nullptr);
        FramesPerTick = 1;
        Variables() = VariableStore();
        TheCurrentMap() = CurrentMap();
    }

    // Takes cells, while the character's x and y count half cells: cell (8, 7) becomes x 16, y 14.
    // The reference points into the grid's own events and ends with events.clear(), so the loops
    // that clear fetch a new one.
    MapEventCharacter& Add(int32_t id, int32_t cellX, int32_t cellY) {
        scope.grid().events.push_back(test::MakeEvent(id, cellX, cellY, kTriggerConfirmKey));
        MapEventCharacter& e = scope.grid().events.back();
        // Two half cells, so one step command covers a whole cell.
        e.stepSize = 2;
        return e;
    }
    // Frames until the forced route ends, at most `limit`.
    static int RunForced(Character& c, int limit) {
        // Returns 0 when the route has already ended inside SetMoveRoute. The limit is what stops
        // the loop for a route that repeats.
        int frames = 0;
        while (c.forcedRoute && frames < limit) {
            c.UpdateCharacter();
            ++frames;
        }
        return frames;
    }

    test::GridScope scope;
    test::ReportRecorder reports;
};

TEST_F(MoveRouteTest, ForcedTwoStepsDownEndsOrRepeats) {
    for (uint8_t flags : {uint8_t(kRouteSkipBlocked), uint8_t(kRouteSkipBlocked | kRouteRepeat)}) {
        scope.grid().events.clear();
        MapEventCharacter& e = Add(1, 2, 0);
        SetMoveRoute(e, Route({Cmd(0), Cmd(0)}, flags));
        EXPECT_EQ(e.y, 2);  // the first step in the same frame
        // Two steps of 2 end at y 4. The repeating route is still going after 200 frames and has
        // passed that point.
        RunForced(e, 200);
        if (flags & kRouteRepeat) {
            EXPECT_TRUE(e.forcedRoute);
            EXPECT_GT(e.y, 4);
        } else {
            EXPECT_FALSE(e.forcedRoute);
            EXPECT_EQ(e.y, 4);
        }
    }
}

TEST_F(MoveRouteTest, OwnRouteStaysSavedUnderASecondForcedRoute) {
    MapEventCharacter& e = Add(1, 2, 2);
    e.route = Route({Cmd(8), Cmd(9), Cmd(10)}, kRouteRepeat);
    e.routeIndex = 1;
    const MoveRoute own = e.route;
    // The wait command keeps this first forced route unfinished when the second one replaces it.
    // Saving again at that moment would overwrite the character's own route with the forced one.
    SetMoveRoute(e, Route({Cmd(47, {5}), Cmd(11)}));
    SetMoveRoute(e, Route({Cmd(9)}));
    EXPECT_EQ(e.savedRoute, own);
    RunForced(e, 10);
    EXPECT_EQ(e.route, own);
    // The position within the own route comes back too, so it resumes at its second command and
    // not at the start.
    EXPECT_EQ(e.routeIndex, 1);
    EXPECT_TRUE(e.savedRoute.commands.empty());
}

TEST_F(MoveRouteTest, BlockedStepIsRetriedUnlessSkipped) {
    for (bool skip : {false, true}) {
        scope.grid().events.clear();
        // The wall is the cell straight below the start, so the step down fails. Without the skip
        // flag the route stays on that command and the character keeps facing down (2); with it
        // the route goes on to the turn up (8) and ends.
        scope.grid().walls = {{2, 1}};
        MapEventCharacter& e = Add(1, 2, 0);
        SetMoveRoute(e, Route({Cmd(0), Cmd(11)}, skip ? kRouteSkipBlocked : 0));
        for (int i = 0; i < 3; ++i) e.UpdateCharacter();
        EXPECT_EQ(e.y, 0);
        EXPECT_EQ(e.forcedRoute != 0, !skip) << skip;
        EXPECT_EQ(e.facing, skip ? 8 : 2);
    }
}

TEST_F(MoveRouteTest, WaitThenFaceAtOneAndTwoFramesPerTick) {
    struct Case {
        // The expected frame is the wait divided by the frames per tick, plus one update for the
        // turn: 30 / 1 + 1 = 31 and 30 / 2 + 1 = 16.
        int framesPerTick, expectedFrame;
    } cases[] = {{1, 31}, {2, 16}};
    for (const Case& c : cases) {
        FramesPerTick = c.framesPerTick;
        scope.grid().events.clear();
        MapEventCharacter& e = Add(1, 2, 2);
        SetMoveRoute(e, Route({Cmd(47, {30}), Cmd(9)}));
        int frame = 0;
        // The cap turns a character that fails to face left into a failed comparison instead of an
        // endless loop.
        while (e.facing != 4 && frame < 100) {
            e.UpdateCharacter();
            ++frame;
        }
        EXPECT_EQ(frame, c.expectedFrame) << c.framesPerTick;
    }
}

TEST_F(MoveRouteTest, OperandsNameTheCharactersOwnValues) {
    // For event 12, 1100003 becomes 1000000 + 12 * 10 + 3 = 1000123, and 9190004 becomes 9100000 +
    // 120 + 4 = 9100124. A plain 7 passes through unchanged.
    EXPECT_EQ(MapRouteOperands(Cmd(28, {1100003, 7}), 12), (std::vector<int32_t>{1000123, 7}));
    EXPECT_EQ(MapRouteOperands(Cmd(28, {9190004, 1100001}), 12), (std::vector<int32_t>{9100124, 1000121}));
    EXPECT_TRUE(reports.errorBoxes().empty());
    // An operand that cannot be mapped becomes 0 and reports its own box, hence two boxes for two
    // operands.
    EXPECT_EQ(MapRouteOperands(Cmd(28, {1600000, 1600001}), 12), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(reports.errorBoxes().size(), 2u);
}

TEST_F(MoveRouteTest, MissingOperandsReadZero) {
    MapEventCharacter& e = Add(1, 2, 2);
    e.opacity = 200;
    // No update follows, so all three commands have to take effect within this call.
    SetMoveRoute(e, Route({Cmd(45), Cmd(29), Cmd(21)}));
    EXPECT_EQ(e.opacity, 0);
    EXPECT_EQ(e.moveSpeed, 0);
    // A jump without operands has to stay on its own cell, (2, 2), which is (4, 4) in half cells.
    EXPECT_FALSE(e.IsJumping() && (e.x != 4 || e.y != 4));
}

TEST_F(MoveRouteTest, RepeatingRouteWithoutMovesEndsEachCall) {
    MapEventCharacter& e = Add(1, 2, 2);
    // Neither command moves or waits, so a repeating route could run on without end. One call goes
    // through the list once and returns, which the sums show: 1 and 2 are added per call.
    e.route = Route({Cmd(55, {2000000, 1}), Cmd(55, {2000001, 2})}, kRouteRepeat);
    TheCurrentMap().pageRefreshRequest = 0;
    for (int i = 1; i <= 3; ++i) {
        StepForcedMoveRoute(e);
        EXPECT_EQ(Variables().ReadVariable(2000000), i);
        EXPECT_EQ(Variables().ReadVariable(2000001), 2 * i);
    }
    EXPECT_TRUE(TheCurrentMap().pageRefreshRequest);
}

TEST_F(MoveRouteTest, ApproachFarAwayOnlyWandersAndNearbyCloses) {
    MapEventCharacter& far = Add(1, 0, 0);
    // How many of 60 approaches from the corner step right, toward the hero.
    auto stepsCloser = [&far](int heroX) {
        CurrentHero().PlaceHero(heroX, 0);
        int closer = 0;
        for (int i = 0; i < 60; ++i) {
            // Each approach starts again from the corner, so earlier steps do not change the
            // distance to the hero.
            far.x = 0;
            far.y = 0;
            far.drawnX = far.drawnY = 0;
            ApproachHero(far);
            if (far.x > 0 && far.y == 0) ++closer;
        }
        return closer;
    };
    // A random step goes right a quarter of the time at most.
    EXPECT_LT(stepsCloser(12), 40);
    EXPECT_GT(stepsCloser(4), 30);
}

TEST_F(MoveRouteTest, RandomMoverWaitsItsPauseAndSometimesOnlyWaitsAgain) {
    MapEventCharacter& e = Add(1, 8, 7);
    e.moveType = kMoveRandom;
    e.moveFrequency = 2;
    // At frequency 2 the character stands for 80 frames while the counter goes up by one a frame.
    for (int frame = 1; frame <= 80; ++frame) {
        e.UpdateMapEventCharacter();
        ASSERT_EQ(e.x, 16);
        ASSERT_EQ(e.y, 14);
        ASSERT_EQ(e.standCounter, frame);
    }
    e.UpdateMapEventCharacter();  // stood 81 frames: it acts
    EXPECT_EQ(e.standCounter, 0);

    int waits = 0;
    for (int i = 0; i < 600; ++i) {
        e.x = 16;
        e.y = 14;
        e.drawnX = e.drawnY = 0;
        // A nonzero mark: finding 0 afterwards shows that the call itself reset the pause.
        e.standCounter = 99;
        MoveRandomly(e);
        if (e.x == 16 && e.y == 14) {
            EXPECT_EQ(e.standCounter, 0);
            ++waits;
        }
    }
    // One action in six only resets the pause.
    EXPECT_GT(waits, 60);
    EXPECT_LT(waits, 140);
}

TEST_F(MoveRouteTest, OwnRouteRunsOnlyAfterThePause) {
    MapEventCharacter& e = Add(1, 2, 2);
    e.moveType = kMoveCustomRoute;
    e.moveFrequency = 1;
    e.route = Route({Cmd(9), Cmd(10)}, kRouteRepeat);
    int turns = 0;
    int16_t facing = e.facing;
    for (int frame = 0; frame < 100; ++frame) {
        e.UpdateMapEventCharacter();
        // A turn counts only when the facing changes, so the two commands must face different
        // ways. The turns fall on updates 21, 42, 63 and 84.
        if (e.facing != facing) ++turns;
        facing = e.facing;
    }
    // A turn each time it has stood more than 20 frames.
    EXPECT_EQ(turns, 100 / 21);
}

}  // namespace
}  // namespace vorn
