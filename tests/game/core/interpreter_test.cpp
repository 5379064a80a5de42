#include <gtest/gtest.h>

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/main_interpreter.h"
#include "game/core/processing_location.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "platform/text/text.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

// Operands from 2000000 up name variables, so this is variable 0 and kVar0 + 3 is variable 3.
// Smaller plain numbers such as 5 are literals and cannot be written to.
constexpr int32_t kVar0 = 2000000;

using test::AddToVariable;  // 121 in these tests

int returnsRun = 0;
// 180 in these tests: counts and reports done.
bool CountAndFinish(EventInterpreter&) {
    ++returnsRun;
    return true;
}
// 130 in these tests: never done.
bool NeverDone(EventInterpreter&) { return false; }

class InterpreterTest : public ::testing::Test {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;

    void SetUp() override {
        // The counter is a global that outlives the fixture, so it starts over for each test.
        returnsRun = 0;
        RegisterCommandHandler(121, AddToVariable);
        RegisterCommandHandler(180, CountAndFinish);
        RegisterCommandHandler(130, NeverDone);
    }

    // Runs frames until the interpreter is idle, at most `frames`.
    static int RunUntilIdle(EventInterpreter& it, int frames) {
        int n = 0;
        // The frame bound keeps a list that never finishes from hanging the test; the result is
        // then equal to frames.
        while (it.IsInterpreterRunning() && n < frames) {
            it.RunInterpreter();
            ++n;
        }
        return n;
    }
};

TEST_F(InterpreterTest, FallingThroughRunsPassOverOneCommandAtTheLimit) {
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Repeat(60000, {121, kVar0, 1}).Build(), 4, -1);
    it.RunInterpreter();
    // Each command adds 1, so the variable counts the commands that ran before the limit ended the
    // pass.
    EXPECT_EQ(Variables().ReadVariable(kVar0), 50000);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1,
              text::Sjis("1フレームあたりの処理が50000個を越えました！ イベント4 (コモン-1) 50000行"));
    EXPECT_EQ(it.waitFrames, 4);  // the pause began in the same pass
    RunUntilIdle(it, 20);
    EXPECT_FALSE(it.IsInterpreterRunning());
    // One short of 60000: the command at which the limit struck was stepped over and never ran.
    EXPECT_EQ(Variables().ReadVariable(kVar0), 59999);
}

TEST_F(InterpreterTest, ReturningCommandsStopAtTheLimitAndSkipNothing) {
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Repeat(60000, {180}).Build(), 1, 2);
    it.RunInterpreter();
    EXPECT_EQ(returnsRun, 50000);
    // Unlike the commands that fall through, these leave the counter on the first command not yet
    // run, so none is lost.
    EXPECT_EQ(it.programCounter, 50000);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1,
              text::Sjis("1フレームあたりの処理が50000個を越えました！ イベント1 (コモン2) 50000行"));
    // The pause after the limit holds the list still for four more frames; the remaining 10000
    // commands run after it.
    for (int frame = 0; frame < 4; ++frame) {
        it.RunInterpreter();
        EXPECT_EQ(returnsRun, 50000) << frame;
    }
    RunUntilIdle(it, 5);
    EXPECT_EQ(returnsRun, 60000);
}

TEST_F(InterpreterTest, NotDoneRunsTheSameCommandNextFrame) {
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 1}).Add({130}).Build(), -1, -1);
    for (int i = 0; i < 3; ++i) it.RunInterpreter();
    // The handler of 130 returns false, so the counter stays on index 1. The command before it is
    // not repeated, which is why the variable is still 1 after three frames.
    EXPECT_EQ(it.programCounter, 1);
    EXPECT_EQ(Variables().ReadVariable(kVar0), 1);
}

TEST_F(InterpreterTest, UnknownCodesAndCodesWithoutHandlersArePassedOver) {
    // Emptying the table leaves 101 and 10001 without handlers, while 999 and -5 are no command
    // codes at all. The 121 at the end shows that the pass got beyond all four.
    ClearCommandHandlers();
    RegisterCommandHandler(121, AddToVariable);
    // A code of unknown kind is refused at registration, so its handler could never be reached.
    EXPECT_FALSE(RegisterCommandHandler(999, AddToVariable));
    EXPECT_EQ(KindOfCommand(999), CommandKind::Unknown);
    EXPECT_EQ(KindOfCommand(10001), CommandKind::Returns);
    EXPECT_EQ(KindOfCommand(250), CommandKind::FallsThrough);
    EventInterpreter it;
    it.StartInterpreterCopy(
        test::CommandListBuilder().Add({999}).Add({-5}).Add({101}).Add({10001}).Add({121, kVar0, 2}).Build(), -1, -1);
    it.RunInterpreter();
    EXPECT_FALSE(it.IsInterpreterRunning());
    EXPECT_EQ(Variables().ReadVariable(kVar0), 2);
}

TEST_F(InterpreterTest, MissingArgumentsReadZeroAndIndentsOutsideTheSlotsAreInert) {
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Add({121}).Build(), -1, -1);
    // Index 0 is the code itself, so index 1 is already past the end and reads as 0.
    it.currentArguments = {121};
    EXPECT_EQ(it.Argument(1), 0);
    EXPECT_EQ(it.Argument(1000), 0);
    EXPECT_EQ(it.StringArgument(0), "");
    // There are 50 slots, 0 to 49. Writes just outside on either side are dropped and reads there
    // give 0, while slot 49 works.
    it.SetBranchResult(50, 7);
    it.SetBranchResult(-1, 7);
    EXPECT_EQ(it.BranchResult(50), 0);
    EXPECT_EQ(it.BranchResult(-1), 0);
    for (int32_t v : it.branchResults) EXPECT_EQ(v, 0);
    it.SetBranchResult(49, 3);
    EXPECT_EQ(it.BranchResult(49), 3);
    // A command without any argument (code 0) and one with only its code.
    EventInterpreter empty;
    // A default command is altered by hand here because the builder is given a code for each
    // command.
    std::vector<EventCommand> list(2);
    list[0].arguments.clear();
    list[1].arguments = {121};
    empty.StartInterpreterCopy(list, -1, -1);
    empty.RunInterpreter();
    EXPECT_FALSE(empty.IsInterpreterRunning());
    EXPECT_TRUE(reports.errorBoxes().size() == 1u);  // 121 wrote literal 0: the store reports it
}

TEST_F(InterpreterTest, OperandRewriting) {
    EventInterpreter it;
    world.map.mapNumber = 4;
    it.StartInterpreterCopy(test::CommandListBuilder().Build(), 3, 2);
    // The list runs as event 3 with common event 2. 1100007 keeps its last digit as the slot and
    // becomes 1000000 + 3 * 10 + 7 = 1000037; 1600042 keeps two digits and becomes 15000000 + 2 *
    // 100 + 42 = 15000242. The other rows sit on the edges of these ranges, where a number must
    // come back unchanged.
    struct Case {
        int32_t code, rewritten;
    } cases[] = {
        {999999, 999999},     {1000005, 1000005},   {1099999, 1099999},   {1100000, 1000030},
        {1100007, 1000037},   {1199999, 1000039},   {1200000, 1200000},   {1599999, 1599999},
        {1600000, 15000200},  {1600042, 15000242},  {1699999, 15000299},  {1700000, 1700000},
        {9189999, 9189999},   {9190000, 9100030},   {9199994, 9100034},   {9200000, 9200000},
        {-1100000, -1100000},
    };
    for (const Case& c : cases) EXPECT_EQ(it.RewriteCode(c.code), c.rewritten) << c.code;
    // Self variables are those of the map the list was started on.
    world.map.mapNumber = 9;
    // The map number is 9 by now, but the list began on map 4, so the value lands in map 4, event
    // 3, slot 5. The table grows to five maps, 0 to 4, to hold it.
    it.SetVariableValue(1100005, 77);
    EXPECT_EQ(Variables().mapSelf.size(), 5u);
    EXPECT_EQ(Variables().mapSelf[4][3][5], 77);
    EXPECT_EQ(it.GetVariableValue(1100005), 77);
    // Read straight from the store, the same event and slot belong to the current map, 9, and are
    // still 0.
    EXPECT_EQ(Variables().ReadVariable(1000035), 0);  // map 9
    EXPECT_EQ(it.GetVariableValue(-7), -7);
    it.SetStringVariable(1600006, "s");
    EXPECT_EQ(Variables().ReadStringVariable(15000206), "s");
    EXPECT_EQ(it.GetStringVariable(1600006), "s");
}

TEST_F(InterpreterTest, TextInputEndsWithTheWholeTextAndItsBackslashesDoubled) {
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 1}).Build(), -1, -1);
    // The bytes 95 5C are one CP932 character whose second byte equals a backslash. Doubling must
    // go by characters and leave that byte alone, while the two real backslashes, one of them at
    // the very end, are doubled.
    const std::string typed = std::string("a\\b") + "\x95\x5C" + std::string(600, 'z') + "\\";
    world.keyInput.inputs[5] = {0, typed};
    it.textInputHandle = 5;
    it.textInputTarget = 3000001;
    it.textInputText = "orig";
    MainInterpreter().textInputResult = 1;
    it.RunInterpreter();
    // State 0 means the input is still open, and the interpreter runs no command until it closes.
    EXPECT_EQ(Variables().ReadVariable(kVar0), 0);  // still typing
    world.keyInput.inputs[5].state = 1;
    it.RunInterpreter();
    const std::string expected = std::string("a\\\\b") + "\x95\x5C" + std::string(600, 'z') + "\\\\";
    EXPECT_EQ(Variables().ReadStringVariable(3000001), expected);
    EXPECT_EQ(it.textInputText, expected);
    EXPECT_EQ(it.textInputHandle, 0);
    EXPECT_EQ(MainInterpreter().textInputResult, 0);
    EXPECT_EQ(world.keyInput.deleted, std::vector<int>{5});
    // The command held back by the input ran in the same pass that took the text over.
    EXPECT_EQ(Variables().ReadVariable(kVar0), 1);
}

TEST_F(InterpreterTest, CancelledTextInputKeepsTheStartingText) {
    EventInterpreter it;
    // State 2 is a cancelled input: what was typed is dropped, the starting text goes to the
    // target and the result becomes -1 instead of 0. The input handle is deleted in both cases.
    world.keyInput.inputs[2] = {2, "typed"};
    it.textInputHandle = 2;
    it.textInputTarget = 3000000;
    it.textInputText = text::Sjis("元");
    it.RunInterpreter();
    EXPECT_EQ(Variables().ReadStringVariable(3000000), text::Sjis("元"));
    EXPECT_EQ(MainInterpreter().textInputResult, -1);
    EXPECT_EQ(world.keyInput.deleted, std::vector<int>{2});
}

TEST_F(InterpreterTest, ACopyRunsItsOwnList) {
    auto original = std::make_unique<EventInterpreter>();
    original->StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 5}).Build(), -1, -1);
    EventInterpreter copy = *original;
    // Changing the original's list and then destroying it shows that the copy shares nothing with
    // it: the variable gets 5, not 100.
    original->ownList = test::CommandListBuilder().Add({121, kVar0, 100}).Build();
    original.reset();
    // The list pointer must be set anew in a copy, or it would still lead into the original.
    ASSERT_EQ(copy.List(), &copy.ownList);
    copy.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kVar0), 5);
    // Children copied with their parent run their own copies too.
    EventInterpreter parent;
    parent.StartInterpreterCopy(test::CommandListBuilder().Build(), -1, -1);
    parent.children.emplace_back();
    parent.children[0].StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 1}).Build(), -1, -1);
    EventInterpreter parentCopy = parent;
    EXPECT_EQ(parentCopy.children[0].List(), &parentCopy.children[0].ownList);
    // Waits are recorded by handle, so a copy needs handles of its own or two interpreters would
    // answer to one wait.
    EXPECT_NE(parentCopy.children[0].handle(), parent.children[0].handle());
}

TEST_F(InterpreterTest, ListsOfCommonEventsAndPagesAreLookedUpWhenRun) {
    CommonEvents().Resize(3);
    CommonEvents().events[2].commands = test::CommandListBuilder().Add({121, kVar0, 3}).Build();
    EventInterpreter it;
    // Only the source and its numbers are given here; the commands are fetched from the table when
    // the interpreter runs.
    it.StartInterpreter({RunningList::Source::CommonEvent, 2, -1}, 0, 2);
    it.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kVar0), 3);
    world.map.pages[{6, 1}] = test::CommandListBuilder().Add({121, kVar0, 10}).Build();
    // The interpreter is started again after its first list ended, and the variable keeps its 3,
    // so the page's 10 makes 13.
    it.StartInterpreter({RunningList::Source::Page, 6, 1}, 6, -1);
    it.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kVar0), 13);
    // A page that is gone ends the list.
    it.StartInterpreter({RunningList::Source::Page, 7, 0}, 7, -1);
    it.RunInterpreter();
    EXPECT_FALSE(it.IsInterpreterRunning());
    // The table is global, so the events added here are taken out again for the tests that follow.
    CommonEvents() = CommonEventTable();
}

TEST_F(InterpreterTest, WaitersAreCheckedHandlesClearedAtResetAndDestruction) {
    auto it = std::make_unique<EventInterpreter>();
    it->HandOffMessage("hello");
    const uint64_t handle = it->handle();
    EXPECT_EQ(System().messageWaiter, handle);
    EXPECT_EQ(FindInterpreter(handle), it.get());
    EXPECT_EQ(System().pendingMessageText, "hello");
    EXPECT_EQ(it->suspended, 1);
    it->ResetInterpreter();
    EXPECT_EQ(System().messageWaiter, 0u);
    EXPECT_EQ(System().messageWaitKind, -1);

    it->HandOffMessage("again");
    world.keyInput.inputs[9] = {0, ""};
    it->textInputHandle = 9;
    MainInterpreter().textInputResult = 1;
    std::vector<EventInterpreter> moved;
    // Moving carries the handle along, so the lookup finds the new address and the wait stays
    // valid.
    moved.push_back(std::move(*it));
    EXPECT_EQ(FindInterpreter(handle), &moved[0]);
    it.reset();
    // The emptied interpreter has been destroyed by now. It must not clear a wait that belongs to
    // the one it was moved into.
    EXPECT_EQ(System().messageWaiter, handle);
    moved.clear();
    EXPECT_EQ(FindInterpreter(handle), nullptr);
    // Destroying the real holder releases what it held: the message wait, the open key input and
    // the pending result, which becomes -1 as for a cancelled input.
    EXPECT_EQ(System().messageWaiter, 0u);
    EXPECT_EQ(world.keyInput.deleted, std::vector<int>{9});
    EXPECT_EQ(MainInterpreter().textInputResult, -1);
}

TEST_F(InterpreterTest, CallsNestAtMostAHundredDeep) {
    EventInterpreter it;
    // Depth 100 is the last one accepted. At 101 the start is refused with one box and the
    // interpreter stays idle.
    EXPECT_TRUE(it.InitInterpreter(100, 0));
    EXPECT_EQ(it.callDepth, 100);
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_FALSE(it.InitInterpreter(101, 0));
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_FALSE(it.IsInterpreterRunning());
}

TEST_F(InterpreterTest, AChildIsServedFirstAndTheParentGoesOnInTheSamePass) {
    EventInterpreter parent;
    parent.StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 100}).Build(), -1, -1);
    parent.children.emplace_back();
    parent.children[0].StartInterpreterCopy(test::CommandListBuilder().Add({180}).Add({121, kVar0, 1}).Build(), -1, -1);
    parent.RunInterpreter();
    EXPECT_TRUE(parent.children.empty());
    // The child's 1 and the parent's 100 come from one pass; the child was removed once its list
    // ended, and the parent did not wait for another frame.
    EXPECT_EQ(Variables().ReadVariable(kVar0), 101);
    EXPECT_FALSE(parent.IsInterpreterRunning());
}

TEST_F(InterpreterTest, WaitsAreCheckedInOrder) {
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 1}).Build(), -1, -1);
    // Every call is one full pass, and the single command adds 1 only when nothing holds it, so
    // the steps below lift one hold and set the next.
    auto runs = [&] {
        it.RunInterpreter();
        return Variables().ReadVariable(kVar0) == 1;
    };
    it.suspended = 1;
    EXPECT_FALSE(runs());
    it.suspended = 0;
    System().transitionRunning = System().transitionWait = 1;
    EXPECT_FALSE(runs());
    // Only the running flag is cleared; the wait flag stays set and no longer holds the
    // interpreter once the transition is over.
    System().transitionRunning = 0;
    it.waitingForMoves = 1;
    world.map.forcedRoutes = true;
    EXPECT_FALSE(runs());
    world.map.forcedRoutes = false;
    System().scrollWait = 1;
    world.map.scrolling = true;
    EXPECT_FALSE(runs());
    world.map.scrolling = false;
    it.waitFrames = 3;
    // Each pass takes FramesPerTick off the wait, so 3 becomes 1. The next pass uses up the rest
    // but still runs no command.
    FramesPerTick = 2;
    EXPECT_FALSE(runs());
    EXPECT_EQ(it.waitFrames, 1);
    EXPECT_FALSE(runs());
    FramesPerTick = 1;
    System().SceneNumber = 0;
    EXPECT_FALSE(runs());
    System().SceneNumber = 1;
    InterpreterStopFlag = true;
    EXPECT_FALSE(runs());
    InterpreterStopFlag = false;
    EXPECT_TRUE(runs());
    // The flags for moves and scrolling were cleared by the interpreter itself when the map
    // reported that both had ended.
    EXPECT_EQ(it.waitingForMoves, 0);
    EXPECT_EQ(System().scrollWait, 0);
}

int polls = 0;
void CountPoll(EventInterpreter&) { ++polls; }
void StartPicked(EventInterpreter& it) {
    it.StartInterpreterCopy(test::CommandListBuilder().Add({121, kVar0, 1}).Build(), 0, 5);
}

TEST_F(InterpreterTest, HooksPollKeysAndPickTheNextAutomaticEvent) {
    polls = 0;
    // The first hook picks the next automatic event, the second polls keys while an interpreter
    // waits for one.
    SetInterpreterHooks({StartPicked, CountPoll});
    EventInterpreter it;
    it.waitingForKey = 1;
    it.RunInterpreter();
    EXPECT_EQ(polls, 1);
    it.waitingForKey = 0;
    it.RunInterpreter();  // not the main interpreter: nothing picked
    EXPECT_FALSE(it.IsInterpreterRunning());
    MainInterpreterState& main = MainInterpreter();
    main.RunInterpreter();
    // Picked, run to its end and picked again in the same frame: the starts
    // keep the frame's count, so the limit still ends the frame.
    EXPECT_GT(Variables().ReadVariable(kVar0), 1000);
    // The picked list ends and is picked again within the pass. If a start cleared the command
    // count, this loop would never end; as it is, the limit reports once and begins the pause.
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_GT(main.waitFrames, 0);
}

TEST_F(InterpreterTest, TheMainInterpreterTurnsItsEventBackAtTheEnd) {
    // Event 3 is given a character on the map, so there is one to turn back.
    world.map.characters[3] = {};
    MainInterpreterState& main = MainInterpreter();
    main.StartInterpreterCopy(test::CommandListBuilder().Build(), 3, -1);
    main.RunInterpreter();
    EXPECT_EQ(world.map.facingRestored, std::vector<int32_t>{3});
    // With the restart flag set the end of the list turns nobody back, so the earlier single entry
    // is all there is.
    System().restartFlag = 1;
    main.StartInterpreterCopy(test::CommandListBuilder().Build(), 3, -1);
    main.RunInterpreter();
    EXPECT_EQ(world.map.facingRestored.size(), 1u);
}

TEST_F(InterpreterTest, CharacterOperands) {
    world.map.characters[0] = {};
    world.map.characters[8] = {};
    EventInterpreter it;
    it.StartInterpreterCopy(test::CommandListBuilder().Build(), 8, -1);
    // -1 stands for the event that runs the list, here 8. The tested numbers -2 and -7 pass
    // through unchanged and -8 is refused, while 0 and 1 depend on whether the map has such a
    // character.
    EXPECT_EQ(it.ResolveCharacterOperand(-1), std::optional<int32_t>(8));
    EXPECT_EQ(it.ResolveCharacterOperand(-2), std::optional<int32_t>(-2));
    EXPECT_EQ(it.ResolveCharacterOperand(-7), std::optional<int32_t>(-7));
    EXPECT_EQ(it.ResolveCharacterOperand(-8), std::nullopt);
    EXPECT_EQ(it.ResolveCharacterOperand(0), std::optional<int32_t>(0));
    EXPECT_EQ(it.ResolveCharacterOperand(1), std::nullopt);
    Variables().WriteVariable(kVar0 + 3, 8);
    // A variable operand is read first: variable 3 holds 8, and character 8 exists.
    EXPECT_EQ(it.ResolveCharacterOperand(kVar0 + 3), std::optional<int32_t>(8));
}

TEST_F(InterpreterTest, SkipToSameIndentStopsBeforeTheNextCommandOfItsIndentOrAtTheEnd) {
    EventInterpreter it;
    it.StartInterpreterCopy(
        test::CommandListBuilder().Add({111}, 0).Add({121}, 1).Add({121}, 2).Add({499}, 0).Build(), -1, -1);
    it.SkipToSameIndent();
    // The next command with indent 0 is at index 3, and the skip stops one before it, on the last
    // of the deeper commands.
    EXPECT_EQ(it.programCounter, 2);
    EventInterpreter open;
    open.StartInterpreterCopy(test::CommandListBuilder().Add({111}, 1).Add({121}, 2).Build(), -1, -1);
    open.SkipToSameIndent();
    // No later command has indent 1, so the skip goes to the last entry, the blank one the list
    // ends with at index 2.
    EXPECT_EQ(open.programCounter, 2);  // the blank end has indent 0
}

TEST_F(InterpreterTest, ErrorBoxesShowTheLocationTheInterpreterPublished) {
    InstallInterpreterSources();
    EventInterpreter it;
    // The third command writes to a literal, which the store reports.
    it.StartInterpreterCopy(
        test::CommandListBuilder().Add({121, kVar0, 1}).Add({999}).Add({121, 5, 1}).Build(), 6, 2);
    it.RunInterpreter();
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line2,
              text::Sjis("処理地点:【マップEv 6 コモンEv 2 行2】  　※もし並列処理のｴﾗｰなら地点不明です"));
}

TEST_F(InterpreterTest, FiftyFiveCodesOfTwoKinds) {
    int returns = 0, fallsThrough = 0;
    // The range reaches past the lowest and highest codes on both sides. Each comparison adds 0 or
    // 1, so the sums are the number of codes of each kind.
    for (int32_t code = -1; code <= 10002; ++code) {
        const CommandKind kind = KindOfCommand(code);
        returns += kind == CommandKind::Returns;
        fallsThrough += kind == CommandKind::FallsThrough;
    }
    EXPECT_EQ(returns, 36);
    EXPECT_EQ(fallsThrough, 19);
    // These are 19 codes, as many as were counted above, so the list is complete for the scanned
    // range. A code added to this kind has to change both places.
    for (int32_t code : {111, 112, 121, 124, 140, 150, 170, 171, 176, 179, 212, 213, 250, 401, 402, 420, 421, 498, 499})
        EXPECT_EQ(KindOfCommand(code), CommandKind::FallsThrough) << code;
    EXPECT_EQ(KindOfCommand(INT32_MIN), CommandKind::Unknown);
}

TEST_F(InterpreterTest, TheTextExpanderDoubleReadsValueCodesAndTheAtLine) {
    world.map.mapNumber = 1;
    Variables().WriteVariable(2000004, 12);
    Variables().WriteStringVariable(3000001, "ab");
    Variables().WriteVariable(1000032, 9);  // map 1, event 3, slot 2
    Variables().WriteStringVariable(15000205, "c5");
    PresentationServices& p = *Services().presentation;
    // The first line, @42, is taken off and its number stored in sv0. The codes then read variable
    // 4, string 1, slot 2 of event 3 on map 1 and slot 5 of common event 2; the last code has no
    // closing bracket and stays as written.
    EXPECT_EQ(p.ExpandMessageText("@42\n" R"(x\v[4]/\s[1]/\self[2]/\cself[5]/\v[)", 3, 2, 1, false, true),
              R"(x12/ab/9/c5/\v[)");
    EXPECT_EQ(MainInterpreter().sv0, 42);
    // Without a line break only the sign is dropped and the 7 stays in the text. With the last
    // argument false, the line below is left whole.
    EXPECT_EQ(p.ExpandMessageText("@7", 0, 0, 0, false, true), "7");
    EXPECT_EQ(p.ExpandMessageText("@7\nz", 0, 0, 0, false, false), "@7\nz");
}

TEST_F(InterpreterTest, MainStateDefaultsFollowTheTileSize) {
    MainInterpreterState state;
    EXPECT_EQ(state.mainFlag, 1);
    EXPECT_EQ(state.fontSize, 22);
    EXPECT_EQ(state.messageLayout, (std::array<int16_t, 2>{320, 137}));
    EXPECT_EQ(state.textInputBox, (std::array<int16_t, 2>{150, 400}));
    // Going from 32 to 16 halves the positions in whole numbers, so 137 becomes 68. The font size
    // does not follow that rule: 22 becomes 12.
    SetTileSizeDefaults(state, 16);
    EXPECT_EQ(state.fontSize, 12);
    EXPECT_EQ(state.messageLayout, (std::array<int16_t, 2>{160, 68}));
    EXPECT_EQ(state.textInputBox, (std::array<int16_t, 2>{75, 200}));
    EXPECT_EQ(state.keyConfig, KeyConfig{});
    EXPECT_EQ(state.keyRepeat.delay, 16);
    EXPECT_EQ(state.keyRepeat.interval, 5);
    EXPECT_EQ(state.userValues, std::vector<int32_t>(5, -1));
}

TEST_F(InterpreterTest, SystemStateStartsWithTwoScreenWorkImages) {
    SystemState state = SystemState::Construct();
    EXPECT_EQ(world.platform.graphs, (std::vector<std::pair<int, int>>{{640, 480}, {640, 480}}));
    // The platform double hands out graph numbers in order from 1, so the two images show which
    // was made first.
    EXPECT_EQ(state.workImage1, 1);
    EXPECT_EQ(state.workImage2, 2);
    EXPECT_EQ(state.platformId, 2);
    EXPECT_EQ(state.transitionKind, 1);
    EXPECT_EQ(state.transitionRemaining, 20);
    EXPECT_EQ(state.choiceResult, -1);
    EXPECT_EQ(state.messageWaitKind, -1);
    EXPECT_EQ(state.choiceWaitKind, -1);
}

}  // namespace
}  // namespace vorn
