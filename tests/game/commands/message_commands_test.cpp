// The message and choice commands over the run-wide state, and a list run
// through the interpreter and both windows frame by frame.
#include <gtest/gtest.h>

#include "game/commands/message_commands.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/presentation/message_window_screen.h"
#include "tests/game/commands/commands_fixture.h"
#include "tests/game/presentation/window_fixture.h"

namespace vorn {
namespace {

using test::CommandListBuilder;

// Packs the option word of command 102: the item count from bit 0, the cancel setting from bit 4,
// the exits from bit 8. Option(2, 3, 5) is 0x532.
constexpr int32_t Option(int count, int cancelBits, int exits) { return count | cancelBits << 4 | exits << 8; }

class MessageCommandTest : public test::CommandsTest {
protected:
    MessageCommandTest() { InstallMessageCommands(); }
    // A reference to the run-wide state and not a copy, so a test prepares and checks the same
    // object the handlers work on.
    SystemState& sys = System();
};

TEST_F(MessageCommandTest, AMessageHandsItsTextOverAndSuspends) {
    // Leftovers of an earlier message. The new one must clear both, since a surviving close
    // request would be aimed at the wrong message.
    sys.messageCloseRequest = 1;
    sys.secondMessageText = "old";
    SetSystemString(26, "<");
    SetSystemString(27, ">");
    Run(CommandListBuilder().Add({101}, 0, {"Hi"}).Add({101}, 0, {"Next"}));
    EXPECT_EQ(sys.pendingMessageText, "<Hi>");
    EXPECT_EQ(sys.lastMessageText, "<Hi>");
    EXPECT_EQ(sys.secondMessageText, "");
    EXPECT_EQ(sys.messageCloseRequest, 0);
    EXPECT_EQ(sys.messageWaitKind, 1);
    EXPECT_EQ(sys.messageWaiter, it.handle());
    EXPECT_EQ(it.suspended, 1);
    // Past the first 101 with the second not yet run: the suspension takes hold at once.
    EXPECT_EQ(it.programCounter, 1);
}

TEST_F(MessageCommandTest, ASecondMessageWaitsUntilTheFirstIsTakenAndClosed) {
    Run(CommandListBuilder().Add({101}, 0, {"One"}).Add({101}, 0, {"Two"}));
    it.suspended = 0;  // released, but the text is still pending
    it.RunInterpreter();
    // The second 101 finds text still pending, so it leaves the program counter on itself and is
    // tried again in the next run.
    EXPECT_EQ(it.programCounter, 1);
    EXPECT_EQ(sys.pendingMessageText, "One");
    sys.pendingChoiceText = "x\n";
    sys.pendingMessageText.clear();
    it.RunInterpreter();
    EXPECT_EQ(it.programCounter, 1) << "a pending choice holds it too";
    sys.pendingChoiceText.clear();
    it.RunInterpreter();
    EXPECT_EQ(sys.pendingMessageText, "Two");
}

TEST_F(MessageCommandTest, AnEmptyMessageShowsASpaceAndRemembersTheEmptyText) {
    sys.lastMessageText = "before";
    Run(CommandListBuilder().Add({101}, 0, {""}));
    EXPECT_EQ(sys.pendingMessageText, " ");
    EXPECT_EQ(sys.lastMessageText, "");
}

TEST_F(MessageCommandTest, AFollowingChoiceIsTakenAlong) {
    sys.choiceCloseRequest = 1;
    // The 101 looks at the command behind it and sets up a 102 found there in the same step, so
    // the program counter passes both. The cancel value is the cancel setting minus 2, here 3 - 2
    // = 1.
    Run(CommandListBuilder().Add({101}, 0, {"Q"}).Add({102, Option(2, 3, 5)}, 2, {"Yes", "No"}).Add({121}, 0));
    EXPECT_EQ(sys.pendingMessageText, "Q");
    EXPECT_EQ(sys.pendingChoiceText, "Yes\nNo\n");
    EXPECT_EQ(sys.choiceWithMessage, 1);
    EXPECT_EQ(sys.choiceClosedWithMessage, 0);
    EXPECT_EQ(sys.choicePositionValue, 0);
    EXPECT_EQ(sys.choiceItemCount, 2);
    EXPECT_EQ(sys.choiceCancelValue, 1);
    EXPECT_EQ(sys.choiceOptionBits, 5);
    EXPECT_EQ(sys.choiceCloseRequest, 0);
    EXPECT_EQ(sys.choiceWaitKind, 2) << "the choice command's indent";
    EXPECT_EQ(sys.choiceWaiter, it.handle());
    EXPECT_EQ(it.programCounter, 2) << "past the choice";
}

TEST_F(MessageCommandTest, AChoiceCommandSetsUpItsItems) {
    struct Case {
        std::vector<std::string> items;
        int32_t option;
        std::string text;
        int32_t cancel;
    };
    // Cancel settings 1, 0 and 15 give -1, -2 and 13. A lone empty item becomes a space, an empty
    // one between others stays empty, and the leading @5 line is dropped from the shown text.
    for (const Case& c : {Case{{""}, Option(1, 1, 0), " \n", -1}, Case{{"A", "", "C"}, Option(3, 0, 0), "A\n\nC\n", -2},
                          Case{{"@5\nA"}, Option(1, 15, 0), "A\n", 13}}) {
        SCOPED_TRACE(c.text);
        // Assigning through the reference resets the shared state itself, so nothing of the case
        // before is left.
        sys = SystemState();
        sys.SceneNumber = 1;
        sys.choiceWithMessage = 1;
        sys.choiceCloseRequest = 0;
        Run(CommandListBuilder().Add({102, c.option}, 1, c.items));
        EXPECT_EQ(sys.pendingChoiceText, c.text);
        EXPECT_EQ(sys.choiceCancelValue, c.cancel);
        EXPECT_EQ(sys.choiceWithMessage, 0);
        EXPECT_EQ(sys.choiceCloseRequest, 0) << "the set-up clears the command's own request";
        EXPECT_EQ(sys.choiceWaitKind, 1);
        EXPECT_EQ(it.suspended, 1);
    }
}

TEST_F(MessageCommandTest, CloseRequestsAreRaisedAndTheNextSetUpClearsTheChoiceOne) {
    // The 104 raises the choice's request, but the 102 later in the same list clears it again; the
    // message's request from the 105 stays up.
    Run(CommandListBuilder().Add({104}).Add({105}).Add({102, Option(1, 1, 0)}, 0, {"A"}));
    EXPECT_EQ(sys.messageCloseRequest, 1);
    EXPECT_EQ(sys.choiceCloseRequest, 0);
    Run(CommandListBuilder().Add({104}));
    EXPECT_EQ(sys.choiceCloseRequest, 1);
}

// The interpreter, the commands and both windows, one frame at a time as the
// frame step runs them.
class MessageFlowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ClearCommandHandlers();
        InstallEventStartCommands();
        InstallMessageCommands();
        System().SceneNumber = 1;
    }
    void TearDown() override {
        ClearCommandHandlers();
        WindowTest::TearDown();
    }
    // The parallel event runs after the runner and before the windows. A close request it raises
    // is therefore acted on in the same step, and the released runner goes on in the next one.
    void Step(const test::Keys& keys = {}) {
        runner.RunInterpreter();
        parallel.RunInterpreter();
        Frame(keys);
    }
    EventInterpreter runner, parallel;
};

// The value of a 401 branch is the item's index plus 2, so 2 stands for Yes and 3 for No.
CommandListBuilder TwoBranches() {
    CommandListBuilder b;
    b.Add({101}, 0, {"Hello"}).Add({102, Option(2, 1, 0)}, 0, {"Yes", "No"});
    b.Add({401, 2}, 0).Add({101}, 1, {"First"}).Add({0}, 1);
    b.Add({401, 3}, 0).Add({101}, 1, {"Second"}).Add({0}, 1);
    return b.Add({499}, 0);
}

TEST_F(MessageFlowTest, MessageAndChoiceOpenTogetherAndTheSecondItemTakesTheSecondBranch) {
    runner.StartInterpreterCopy(TwoBranches().Build(), 1, -1);
    bool together = false;
    // The keys are sent only when the choice's input delay has run down; 20 steps cap the wait.
    for (int i = 0; i < 20 && !(TheChoiceWindow().shown && TheChoiceWindow().inputDelay <= 0); ++i) {
        Step();
        together = together || (TheMessageWindow().shown && TheChoiceWindow().shown);
    }
    EXPECT_TRUE(together);
    EXPECT_EQ(runner.suspended, 1);
    Step(test::Down());
    Step(test::Decision());
    EXPECT_FALSE(TheChoiceWindow().shown);
    EXPECT_FALSE(TheMessageWindow().shown);
    EXPECT_EQ(runner.suspended, 0);
    // The runner had its turn before the windows released it, so it needs one more step to enter
    // the branch.
    Step();
    EXPECT_EQ(System().lastMessageText, "Second");
    EXPECT_EQ(System().pendingChoiceText, "") << "the choice is not run again";
}

TEST_F(MessageFlowTest, AParallelEventClosesAMessageWith105) {
    runner.StartInterpreterCopy(CommandListBuilder().Add({101}, 0, {"Wait"}).Add({101}, 0, {"After"}).Build(), 1,
                                -1);
    Step();
    Step();
    EXPECT_TRUE(TheMessageWindow().shown);
    parallel.StartInterpreterCopy(CommandListBuilder().Add({105}).Build(), 2, -1);
    Step();
    EXPECT_EQ(runner.suspended, 0);
    Step();
    EXPECT_EQ(System().pendingMessageText, "After");
}

TEST_F(MessageFlowTest, AParallelEventClosesAChoiceWith104) {
    runner.StartInterpreterCopy(CommandListBuilder().Add({102, Option(2, 1, 4)}, 3, {"A", "B"}).Build(), 1, -1);
    for (int i = 0; i < 8; ++i) Step();
    ASSERT_TRUE(TheChoiceWindow().shown);
    parallel.StartInterpreterCopy(CommandListBuilder().Add({104}).Build(), 2, -1);
    Step();
    // The outcome is kept under the indent of the 102, here 3. A choice closed by 104 leaves 102
    // there, which no item's value equals.
    EXPECT_EQ(runner.BranchResult(3), 102);
    EXPECT_EQ(runner.suspended, 0);
}

TEST_F(MessageFlowTest, Command105LeavesAMessageWithATakenAlongChoiceOpen) {
    runner.StartInterpreterCopy(TwoBranches().Build(), 1, -1);
    for (int i = 0; i < 8; ++i) Step();
    parallel.StartInterpreterCopy(CommandListBuilder().Add({105}).Build(), 2, -1);
    // Two steps follow the 105 so that a close arriving one frame late would show as well.
    Step();
    Step();
    EXPECT_TRUE(TheMessageWindow().shown);
    EXPECT_TRUE(TheChoiceWindow().shown);
}

}  // namespace
}  // namespace vorn
