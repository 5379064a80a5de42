/*
 * These tests check what makes events start, from single comparisons up to whole frames. Condition
 * operators and page conditions are tested as plain calls, while the later tests fill the shared
 * common event table, run the main interpreter or a runner list, and read the outcome from
 * variables that the command lists add to. Variables, system state, the common event table and the
 * main interpreter are reached through global accessors, so the order of setup matters: events go
 * in first, then the interpreter state or runner list is built from them.
 */
#include <gtest/gtest.h>

#include "game/core/common_event_runner.h"
#include "game/core/event_interpreter.h"
#include "game/core/event_starts.h"
#include "game/core/interpreter_hooks.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::kV0;

using test::AddToVariable;  // 121 in these tests
// 180 in these tests: a returning command that is done at once.
bool Done(EventInterpreter&) { return true; }

// Operator 6 asks whether left has every bit of right: 0x7 & 0x5 is 0x5 and holds, 0x6 & 0x5 is
// 0x4 and does not, and a right side of 0 holds even for left 0. Numbers outside 0 to 6 are false
// even when the two sides are equal.
TEST(ConditionOperatorTest, Table) {
    struct Case {
        int op;
        int32_t left, right;
        bool holds;
    } cases[] = {
        {0, 2, 1, true},   {0, 1, 1, false},  {1, 1, 1, true},    {1, 0, 1, false},  {2, 5, 5, true},
        {2, 5, 6, false},  {3, 1, 1, true},   {3, 2, 1, false},   {4, 0, 1, true},   {4, 1, 1, false},
        {5, 1, 2, true},   {5, 2, 2, false},  {6, 0x7, 0x5, true}, {6, 0x6, 0x5, false}, {6, 0, 0, true},
        {6, -1, 0, true},  {7, 1, 1, false},  {7, 2, 1, false},   {15, 0, 0, false}, {-1, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckConditionOperator(c.op, c.left, c.right), c.holds) << c.op;
}

// Registers the two commands used throughout the tests and installs the hook that picks an
// auto-run event, so a test only has to describe its events and run frames.
class EventStartsTest : public ::testing::Test {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;

    void SetUp() override {
        RegisterCommandHandler(121, AddToVariable);
        RegisterCommandHandler(180, Done);
        SetInterpreterHooks({PickAutoRunEvent, nullptr});
    }

    // Stores one common event under its number. With op 2 the condition is that the variable
    // equals the value, so (2, kV0 + 20, 0) holds until something changes that variable from 0.
    static CommonEvent& Common(int32_t number, uint8_t type, uint8_t op, int32_t variable, int32_t value,
                               std::vector<EventCommand> commands) {
        CommonEventTable& table = CommonEvents();
        // The table only grows here, so events can be added in any order of number; skipped
        // numbers become entries that no test command fills.
        if (table.count() <= number) table.Resize(number + 1);
        CommonEvent& event = table.events[size_t(number)];
        event.SetTrigger(type, op);
        event.conditionVariable = variable;
        event.conditionValue = value;
        event.commands = std::move(commands);
        return event;
    }
};

TEST_F(EventStartsTest, PageConditionsRewriteLeftSelfCodesOfAnyEventAndRightOnlyThisEvents) {
    world.map.mapNumber = 0;
    VariableStore& store = Variables();
    // A self variable code is 1000000 + event * 10 + slot on the current map, so 1000071 is event
    // 7, slot 1.
    store.WriteVariable(1000071, 5);  // event 7, slot 1
    store.WriteVariable(1000011, 9);  // event 1, slot 1
    store.WriteVariable(1000072, 5);  // event 7, slot 2
    PageConditions block;
    // The high four bits hold the operator and the low ones mark the slot as used: 0x21 is a used
    // slot with operator 2, while 0x20 has no mark and is passed over.
    block.operators = {0x21, 0x20, 0x20, 0x20};  // slot 0: left = right
    struct Case {
        int32_t left, right;
        bool holds;
    } cases[] = {
        {1000001, 5, true},         // left reads event 7's slot 1; codes below 1000000 read as themselves
        {1000001, 9, false},
        {1000001, 1000072, true},   // right 1000072 is not rewritten: event 7 slot 2 = 5
        {1000001, 1000011, false},  // right 1000011 stays event 1's slot 1 (9)
        {1100001, 1100002, true},   // both rewritten to event 7
        {1000001, 1100002, true},
    };
    // In the first row 1000001 names event 0, is rewritten to 1000071 and reads 5, which equals
    // the plain 5. The fourth row compares the same 5 with event 1's 9 and fails.
    for (const Case& c : cases) {
        block.leftOperands[0] = c.left;
        block.rightOperands[0] = c.right;
        EXPECT_EQ(CheckPageConditions(block, 7), c.holds) << c.left << " " << c.right;
    }
}

TEST_F(EventStartsTest, PageConditionSlotsAndOperators) {
    Variables().WriteVariable(kV0 + 1, 6);
    PageConditions block;
    EXPECT_TRUE(CheckPageConditions(block, 0));  // first slot unused
    // Three used slots with operators 6, 0 and 2, which must all hold together.
    block.operators = {0x61, 0x01, 0x21, 0x20};
    block.leftOperands = {kV0 + 1, kV0 + 1, kV0 + 1, 0};
    block.rightOperands = {kV0 + 2, kV0 + 3, kV0 + 1, 0};
    Variables().WriteVariable(kV0 + 2, 4);
    Variables().WriteVariable(kV0 + 3, 5);
    EXPECT_TRUE(CheckPageConditions(block, 0));  // 6 has bit 4; 6 > 5; 6 = 6; slot 3 unused
    // Slot 1 now asks 6 > 6, so the block fails although slots 0 and 2 still hold.
    Variables().WriteVariable(kV0 + 3, 6);
    EXPECT_FALSE(CheckPageConditions(block, 0));
    // A map override left by another access does not redirect a page test.
    world.map.mapNumber = 2;
    // Written before the override is set, so the 8 belongs to map 2. The left code 1000001 becomes
    // 1000031 for event 3 and has to find it there.
    Variables().WriteVariable(1000031, 8);  // map 2, event 3
    Variables().mapOverride = 0;
    block = {};
    block.operators[0] = 0x21;
    block.leftOperands[0] = 1000001;
    block.rightOperands[0] = 8;
    EXPECT_TRUE(CheckPageConditions(block, 3));  // map 2's event 3, not map 0's
    block.rightOperands[0] = 9190000;  // this event's character x in cells: 0 (no character)
    // Operator 0 on the same left side: 8 > 0 holds, whereas the earlier equality would not.
    block.operators[0] = 0x01;
    EXPECT_TRUE(CheckPageConditions(block, 3));
}

// 0x55 is binary 1010101, so the even bits are set and the odd ones clear. Bit 6 is read from the
// same options byte as the move options.
TEST_F(EventStartsTest, OptionBits) {
    EventPage page;
    page.route.options = 0x55;
    const int expected[] = {1, 0, 1, 0, 1, 0, 1};
    int (*const getters[])(const EventPage&) = {GetMoveOptionBit0, GetMoveOptionBit1, GetMoveOptionBit2,
                                                GetMoveOptionBit3, GetMoveOptionBit4, GetMoveOptionBit5,
                                                GetPageOptionBit6};
    for (int bit = 0; bit < 7; ++bit) EXPECT_EQ(getters[bit](page), expected[bit]) << bit;
}

// None of the three lists waits, so a single run carries the reserved event, the map event and the
// auto-run event through to their ends.
TEST_F(EventStartsTest, StartPriorityFrameByFrame) {
    world.map.mapNumber = 1;
    Common(3, kCommonEventByCall, 2, kV0, 0, test::CommandListBuilder().Add({121, kV0 + 10, 1}).Build());
    Common(4, kCommonEventAutoRun, 2, kV0 + 20, 0, test::CommandListBuilder().Add({121, kV0 + 11, 1}).Add({121, kV0 + 20, 1}).Build());
    world.map.pages[{5, 1}] = test::CommandListBuilder().Add({121, kV0 + 12, 1}).Build();
    // Each entry gives event number, request flag, trigger and page index; event 5 therefore uses
    // the list stored under {5, 1}.
    world.map.liveEvents = {{2, false, 0, 0}, {5, true, 0, 1}};
    world.map.characters[5] = {};
    // The state is made anew after the events are in the table, because its auto-run list is
    // filled on construction. Event 3 starts by call and is left out of it.
    MainInterpreter() = MainInterpreterState();
    MainInterpreterState& main = MainInterpreter();
    ASSERT_EQ(main.autoRunCommonEvents.size(), 1u);
    System().reservedCommonEvent = 3;
    world.map.refreshRequest = true;

    // Frame 1: the reserved common event, once the pages were refreshed.
    main.RunInterpreter();
    EXPECT_EQ(world.map.refreshes, 1);
    EXPECT_EQ(System().reservedCommonEvent, 0);
    EXPECT_EQ(Variables().ReadVariable(kV0 + 10), 1);
    // It ended within the frame and the map event started in the same pass.
    EXPECT_EQ(Variables().ReadVariable(kV0 + 12), 1);
    EXPECT_EQ(world.map.turned, std::vector<int32_t>{5});
    // Starting a map event with trigger 0 uses up its request, unlike the auto-run map event in
    // the next test.
    EXPECT_FALSE(world.map.liveEvents[1].requested);
    EXPECT_EQ(world.map.facingRestored, std::vector<int32_t>{5});
    // And then the auto-run common event, which ends its own condition.
    EXPECT_EQ(Variables().ReadVariable(kV0 + 11), 1);
    EXPECT_EQ(Variables().ReadVariable(kV0 + 20), 1);
    // Variable kV0 + 20 is now 1, so the condition "equals 0" fails and the second frame adds
    // nothing.
    main.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kV0 + 11), 1);
}

TEST_F(EventStartsTest, ThreeIdleMomentsWhenEachListWaits) {
    // Each list waits one frame (a returning command that is not done at first).
    static int waits = 0;
    // Odd calls answer false and even calls true, so each list is held for one frame and passes on
    // the next. The counter is static so that the lambda can use it without a capture.
    RegisterCommandHandler(130, [](EventInterpreter&) { return ++waits % 2 == 0; });
    Common(3, kCommonEventByCall, 2, kV0, 0, test::CommandListBuilder().Add({130}).Add({121, kV0 + 10, 1}).Build());
    Common(4, kCommonEventAutoRun, 2, kV0 + 20, 0,
           test::CommandListBuilder().Add({130}).Add({121, kV0 + 11, 1}).Add({121, kV0 + 20, 1}).Build());
    world.map.pages[{5, 0}] = test::CommandListBuilder().Add({130}).Add({121, kV0 + 12, 1}).Build();
    world.map.liveEvents = {{5, true, 1, 0}};  // an auto-run map event keeps its request
    MainInterpreter() = MainInterpreterState();
    MainInterpreterState& main = MainInterpreter();
    System().reservedCommonEvent = 3;
    main.RunInterpreter();
    // The reserved event is still held at its first command, so its number stays visible after the
    // run.
    EXPECT_EQ(main.commonEventNumber, 3);
    main.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kV0 + 10), 1);
    EXPECT_EQ(main.eventNumber, 5);  // the requested map event took the next idle moment
    // With trigger 1 the event does not turn its character.
    EXPECT_TRUE(world.map.turned.empty());
    main.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kV0 + 12), 1);
    EXPECT_EQ(main.eventNumber, 5);  // still requested: it starts again
    // The request would otherwise keep putting event 5 ahead of common event 4, whose condition
    // has held since the first frame.
    world.map.liveEvents[0].requested = false;
    main.RunInterpreter();
    main.RunInterpreter();
    EXPECT_EQ(main.commonEventNumber, 4);
    EXPECT_EQ(main.eventNumber, 0);
    main.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kV0 + 11), 1);
    EXPECT_FALSE(main.IsInterpreterRunning());
}

TEST_F(EventStartsTest, ReservationOutsideTheTableStartsNothingAndIsCleared) {
    MainInterpreterState& main = MainInterpreter();
    for (int32_t number : {10, 1000000, -3}) {
        System().reservedCommonEvent = number;
        main.RunInterpreter();
        EXPECT_FALSE(main.IsInterpreterRunning()) << number;
        // Only positive numbers count as reservations: 10 and 1000000 are reset to 0 although
        // nothing starts, while -3 stays as it was.
        EXPECT_EQ(System().reservedCommonEvent, number > 0 ? 0 : number);
    }
}

TEST_F(EventStartsTest, TypeTwoRunnerStopsAtAPageRefreshAndRestartsAtItsFirstCommand) {
    // Runs only while kV0 is 0; the test stops and restarts it by writing that variable.
    Common(2, kCommonEventParallelWhile, 2, kV0, 0,
           test::CommandListBuilder().Add({121, kV0 + 1, 1}).Add({180}).Add({121, kV0 + 2, 1}).Build());
    Common(5, kCommonEventParallelAlways, 0, 0, 0, test::CommandListBuilder().Build());
    // An event started by call gets no runner, hence two runners for three events.
    Common(6, kCommonEventByCall, 0, 0, 0, test::CommandListBuilder().Build());
    CommonEventRunnerList list;
    list.Build();
    ASSERT_EQ(list.runners.size(), 2u);
    EXPECT_EQ(list.runners[0].number, 2);
    EXPECT_EQ(list.runners[1].number, 5);
    EXPECT_TRUE(list.runners[0].active());
    EXPECT_TRUE(list.runners[1].active());

    list.RunAll();  // 121, then 180 returns done and the list ends at the blank command, then starts over
    EXPECT_EQ(Variables().ReadVariable(kV0 + 1), 1);
    // This reference is used only up to the stop; after the restart the test fetches the front
    // interpreter again.
    EventInterpreter& it = list.runners[0].interpreters.front();
    EXPECT_EQ(it.commonEventNumber, 2);
    EXPECT_EQ(it.eventNumber, 0);
    // Hold it on a message with a text input pending, then let the condition go.
    it.suspended = 1;
    System().SetMessageWaiter(1, &it);
    it.textInputHandle = 9;
    world.keyInput.inputs[9] = {};
    MainInterpreter().textInputResult = 1;
    Variables().WriteVariable(kV0, 1);
    // Stopping the runner must also release what its interpreter was waiting for: the text input
    // is deleted, its result goes back to -1 and the message waiter is cleared, so nothing keeps
    // pointing at a stopped interpreter.
    list.UpdateStarts();
    EXPECT_FALSE(list.runners[0].active());
    EXPECT_TRUE(list.runners[1].active());
    EXPECT_EQ(world.keyInput.deleted, std::vector<int>{9});
    EXPECT_EQ(MainInterpreter().textInputResult, -1);
    EXPECT_EQ(System().messageWaiter, 0u);
    EXPECT_EQ(System().messageWaitKind, -1);
    list.RunAll();
    EXPECT_EQ(Variables().ReadVariable(kV0 + 1), 1);

    Variables().WriteVariable(kV0, 0);
    list.UpdateStarts();
    ASSERT_TRUE(list.runners[0].active());
    // UpdateStarts only makes the runner active again; its commands begin with the next RunAll,
    // from the first one, which raises kV0 + 1 to 2.
    EXPECT_FALSE(list.runners[0].interpreters.front().IsInterpreterRunning());
    list.RunAll();
    EXPECT_EQ(Variables().ReadVariable(kV0 + 1), 2);
    EXPECT_EQ(list.runners[0].interpreters.front().commonEventNumber, 2);
}

TEST_F(EventStartsTest, RunnerOfAnEventTheTableNoLongerHasStops) {
    Common(1, kCommonEventParallelAlways, 0, 0, 0, test::CommandListBuilder().Add({121, kV0, 1}).Build());
    CommonEventRunnerList list;
    list.Build();
    ASSERT_EQ(list.runners.size(), 1u);
    // Entry 0 remains and entry 1 goes, while the runner still carries number 1. RunAll has to
    // cope with that before UpdateStarts gets a chance to stop the runner.
    CommonEvents().Resize(1);
    list.RunAll();  // runs on nothing: the list is gone
    EXPECT_EQ(Variables().ReadVariable(kV0), 0);
    list.UpdateStarts();
    EXPECT_FALSE(list.runners[0].active());
}

// The system state keeps the interpreter's handle, with 0 and kind -1 meaning that nobody waits.
// Handing off a message registers the interpreter itself with kind 1.
TEST_F(EventStartsTest, WaiterSetters) {
    EventInterpreter it;
    System().SetChoiceWaiter(3, &it);
    EXPECT_EQ(System().choiceWaiter, it.handle());
    EXPECT_EQ(System().choiceWaitKind, 3);
    System().SetChoiceWaiter(-1, nullptr);
    EXPECT_EQ(System().choiceWaiter, 0u);
    EXPECT_EQ(System().choiceWaitKind, -1);
    it.HandOffMessage("x");
    EXPECT_EQ(System().messageWaiter, it.handle());
    EXPECT_EQ(System().messageWaitKind, 1);
}

}  // namespace
}  // namespace vorn
