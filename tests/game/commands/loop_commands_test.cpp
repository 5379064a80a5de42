/*
 * Runs short command lists and checks, by variables that 121 commands raise, which commands ran
 * and how often. 179 opens a counted loop and 170 an endless one, 498 closes either, 171 breaks
 * out and 176 goes on to the next round. Open loops live in two parallel stacks of the
 * interpreter, one for indents and one for counters, and a loop end lowers the top counter by one.
 * Two tests fill the stacks and the program counter by hand and call the handlers directly. The
 * last test covers the wait and scene commands.
 */
#include <climits>

#include "game/commands/flow_commands.h"
#include "game/core/system_state.h"
#include "tests/game/commands/command_world.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {
namespace {

using LoopTest = CommandTest;

// Arguments of a 121 command that adds to variable n; the builder's own Add then takes them
// together with an indent.
std::vector<int32_t> Add(int32_t n, int32_t by = 1) { return {121, V(n), by}; }

TEST_F(LoopTest, CountedLoopsRunTheirBodyCountTimes) {
    struct Case {
        int32_t count, rounds;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {-4, 0}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        WriteV(0, 0);
        WriteV(1, 0);
        // The count goes in through variable 9, so the 179 has to resolve it. Negative counts down
        // to INT32_MIN must skip the body, although an endless loop's counter is negative as well.
        WriteV(9, c.count);
        EventInterpreter it;
        it.StartInterpreterCopy(CommandListBuilder()
                                    .Add({179, V(9)})
                                    .Add(Add(0), 1)
                                    .Add({498})
                                    .Add(Add(1))
                                    .Build(),
                                -1, -1);
        RunUntilIdle(it, 5);
        EXPECT_FALSE(it.IsInterpreterRunning()) << c.count;
        EXPECT_EQ(ReadV(0), c.rounds) << c.count;
        EXPECT_EQ(ReadV(1), 1) << c.count << ": the command after the loop runs once";
        EXPECT_TRUE(it.loopCounterStack.empty());
    }
}

TEST_F(LoopTest, BreakLeavesOnlyTheInnermostLoop) {
    EventInterpreter it;
    // Each of the three outer rounds enters the endless loop once and breaks out of it, so V(1)
    // and V(2) reach 3 like V(0), while the add behind the break never runs.
    it.StartInterpreterCopy(CommandListBuilder()
                                .Add({179, 3})
                                .Add(Add(0), 1)
                                .Add({170}, 1)
                                .Add(Add(1), 2)
                                .Add({171}, 2)
                                .Add(Add(9), 2)
                                .Add({498}, 1)
                                .Add(Add(2), 1)
                                .Add({498})
                                .Add(Add(3))
                                .Build(),
                            -1, -1);
    RunUntilIdle(it, 5);
    EXPECT_EQ(ReadV(0), 3);
    EXPECT_EQ(ReadV(1), 3);
    EXPECT_EQ(ReadV(9), 0) << "nothing after the break";
    EXPECT_EQ(ReadV(2), 3);
    EXPECT_EQ(ReadV(3), 1);
}

TEST_F(LoopTest, ContinueInTheLastRoundLeavesTheLoop) {
    EventInterpreter it;
    // The third 176 has no round left to go to, so it must land past the 498, or V(0) would reach
    // 4.
    it.StartInterpreterCopy(CommandListBuilder()
                                .Add({179, 3})
                                .Add(Add(0), 1)
                                .Add({176}, 1)
                                .Add(Add(1), 1)
                                .Add({498})
                                .Add(Add(2))
                                .Build(),
                            -1, -1);
    RunUntilIdle(it, 5);
    EXPECT_EQ(ReadV(0), 3);
    EXPECT_EQ(ReadV(1), 0);
    EXPECT_EQ(ReadV(2), 1);
}

TEST_F(LoopTest, AnEndlessLoopRunsUntilItsBreak) {
    // The body counts to 5 rounds through a nested counted loop that breaks
    // the endless one on its own last round.
    EventInterpreter it;
    // The 171 stands behind the inner loop's 498, so by then only the endless loop is open and the
    // break leaves that one: one outer round, four inner ones.
    it.StartInterpreterCopy(CommandListBuilder()
                                .Add({170})
                                .Add(Add(0), 1)
                                .Add({179, 4}, 1)
                                .Add(Add(1), 2)
                                .Add({498}, 1)
                                .Add({171}, 1)
                                .Add({498})
                                .Add(Add(2))
                                .Build(),
                            -1, -1);
    RunUntilIdle(it, 5);
    EXPECT_EQ(ReadV(0), 1);
    EXPECT_EQ(ReadV(1), 4);
    EXPECT_EQ(ReadV(2), 1);

    // Without a break it stays in the loop, its counter falling below -100000.
    ReportRecorder reports;  // the frame's command limit is reached
    EventInterpreter endless;
    endless.StartInterpreterCopy(CommandListBuilder().Add({170}).Add(Add(5), 1).Add({498}).Build(), -1, -1);
    endless.RunInterpreter();
    EXPECT_TRUE(endless.IsInterpreterRunning());
    ASSERT_EQ(endless.loopCounterStack.size(), 1u);
    EXPECT_LT(endless.loopCounterStack[0], -100000 - 1000);
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
}

TEST_F(LoopTest, LoopCommandsOnEmptyStacksPassOver) {
    // With no loop open, each of these codes must act as if it were not there, so both adds run.
    for (int32_t code : {498, 171, 176}) {
        WriteV(0, 0);
        EventInterpreter it;
        it.StartInterpreterCopy(CommandListBuilder().Add(Add(0)).Add({code}).Add(Add(0)).Build(), -1, -1);
        RunUntilIdle(it, 2);
        EXPECT_FALSE(it.IsInterpreterRunning()) << code;
        EXPECT_EQ(ReadV(0), 2) << code;
    }
}

TEST_F(LoopTest, TheEndlessCounterSaturates) {
    EventInterpreter it;
    it.StartInterpreterCopy(CommandListBuilder().Add({170}).Add(Add(0), 1).Add({176}, 1).Add({498}).Build(), -1, -1);
    it.loopIndentStack = {0};
    // One step above the minimum: the first loop end reaches INT32_MIN and the next two must hold
    // it. Wrapping to a positive counter would turn the endless loop into a counted one.
    it.loopCounterStack = {INT32_MIN + 1};
    it.programCounter = 3;
    for (int i = 0; i < 3; ++i) {
        it.currentArguments = {498};
        it.programCounter = 3;
        DoLoopEnd(it);
        EXPECT_EQ(it.programCounter, 0);
    }
    EXPECT_EQ(it.loopCounterStack[0], INT32_MIN);
    it.programCounter = 2;
    DoContinueLoop(it);
    EXPECT_EQ(it.loopCounterStack[0], INT32_MIN);
    EXPECT_EQ(it.programCounter, 0) << "still endless";
}

TEST_F(LoopTest, ALoopEndWithoutItsStartStopsAtTheFirstCommand) {
    // A stray loop end with a pushed loop: no earlier command at its indent.
    EventInterpreter it;
    // Command 0 sits at indent 1, so the search back for a command at the 498's indent 0 finds
    // none. The round is still counted, 5 to 4, but the program counter stays.
    it.StartInterpreterCopy(CommandListBuilder().Add(Add(0), 1).Add({498}).Build(), -1, -1);
    it.loopIndentStack = {0};
    it.loopCounterStack = {5};
    it.programCounter = 1;
    DoLoopEnd(it);
    EXPECT_EQ(it.programCounter, 1);
    EXPECT_EQ(it.loopCounterStack[0], 4);
    // A break with no loop end after it changes nothing.
    DoBreakLoop(it);
    EXPECT_EQ(it.programCounter, 1);
    EXPECT_EQ(it.loopCounterStack.size(), 1u);
}

TEST_F(LoopTest, WaitEndAndSceneCommands) {
    WriteV(4, 7);
    EventInterpreter wait = With({180, V(4)});
    EXPECT_TRUE(DoWait(wait));
    EXPECT_EQ(wait.waitFrames, 7);
    EventInterpreter negative = With({180, -3});
    DoWait(negative);
    EXPECT_EQ(negative.waitFrames, 0);

    struct Case {
        int32_t code, scene;
    } cases[] = {{172, 1}, {174, 0}, {175, -1}};
    // Each code must end the list before the add. Starting from scene 1 shows that 172 leaves the
    // scene as it is while 174 and 175 change it.
    for (const Case& c : cases) {
        System().SceneNumber = 1;
        EventInterpreter it;
        it.StartInterpreterCopy(CommandListBuilder().Add({c.code}).Add(Add(0)).Build(), -1, -1);
        WriteV(0, 0);
        it.RunInterpreter();
        EXPECT_FALSE(it.IsInterpreterRunning()) << c.code;
        EXPECT_EQ(System().SceneNumber, c.scene) << c.code;
        EXPECT_EQ(ReadV(0), 0) << c.code;
    }
}

}  // namespace
}  // namespace vorn::test
