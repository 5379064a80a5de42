// What holds interpreters keeps them whole while they run: a child, a runner
// or any listed interpreter dropped by what its own step does stops after
// the command that dropped it and is freed only once the step has returned;
// assigning over an interpreter in its step ends the program rather than
// pull its state from under the handler.
#include <gtest/gtest.h>

#include "game/core/common_event_runner.h"
#include "game/core/event_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

constexpr int32_t kV0 = 2000000;

// 201 in these tests: runs `drop` once, then only reports done.
std::function<void()> drop;
bool DropOnce(EventInterpreter&) {
    if (drop) std::exchange(drop, nullptr)();
    return true;
}

class InterpreterOwnershipTest : public ::testing::Test {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;

    void SetUp() override {
        RegisterCommandHandler(121, test::AddToVariable);
        RegisterCommandHandler(201, DropOnce);
    }
    void TearDown() override { drop = nullptr; }
};

TEST_F(InterpreterOwnershipTest, AChildDroppedByItsOwnCommandStopsThereAndTheParentGoesOn) {
    EventInterpreter parent;
    parent.StartInterpreterCopy(test::CommandListBuilder().Add({121, kV0, 100}).Build(), -1, -1);
    EventInterpreter& child = parent.children.emplace_back();
    child.StartInterpreterCopy(test::CommandListBuilder().Add({201}).Add({121, kV0, 1}).Build(), -1, -1);
    const uint64_t handle = child.handle();
    child.HandOffMessage("held");
    child.suspended = 0;
    drop = [&] {
        parent.children.clear();
        // Dropped, it waits on no window any more, yet it is still whole.
        EXPECT_EQ(System().messageWaiter, 0u);
        EXPECT_EQ(FindInterpreter(handle), &child);
        EXPECT_TRUE(child.retired());
    };
    parent.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(kV0), 100);
    EXPECT_EQ(FindInterpreter(handle), nullptr);
    EXPECT_FALSE(parent.IsInterpreterRunning());
}

TEST_F(InterpreterOwnershipTest, ARunnerListRebuiltByItsOwnEventStopsItAndTheNewOneStartsOver) {
    CommonEvents().Resize(1);
    CommonEvent& event = CommonEvents().events[0];
    event.SetTrigger(3, 0);
    event.commands = test::CommandListBuilder().Add({201}).Add({121, kV0, 1}).Build();
    CommonEventRunnerList list;
    list.Build();
    const uint64_t first = list.runners[0].interpreters.front().handle();
    drop = [&] { list.Build(); };
    list.RunAll();
    EXPECT_EQ(Variables().ReadVariable(kV0), 0);
    EXPECT_EQ(FindInterpreter(first), nullptr);
    ASSERT_EQ(list.runners.size(), 1u);
    EXPECT_NE(list.runners[0].interpreters.front().handle(), first);
    list.RunAll();
    EXPECT_EQ(Variables().ReadVariable(kV0), 1);
}

TEST_F(InterpreterOwnershipTest, ListsCopyDeeplyAndKeepAddressesAsTheyGrow) {
    InterpreterList list;
    EventInterpreter& first = list.emplace_back();
    first.children.emplace_back().StartInterpreterCopy(test::CommandListBuilder().Add({121, kV0, 1}).Build(), -1,
                                                       -1);
    for (int i = 0; i < 40; ++i) list.emplace_back();
    EXPECT_EQ(&list.front(), &first);
    const InterpreterList copy = list;
    ASSERT_EQ(copy.size(), list.size());
    EXPECT_NE(copy.front().handle(), first.handle());
    ASSERT_EQ(copy.front().children.size(), 1u);
    EXPECT_NE(&copy.front().children.front(), &first.children.front());
    EXPECT_EQ(copy.front().children.front().List(), &copy.front().children.front().ownList);
    list.resize(1);
    EXPECT_EQ(list.size(), 1u);
    list.pop_front();
    EXPECT_TRUE(list.empty());
}

TEST_F(InterpreterOwnershipTest, AssigningOverAnInterpreterInItsStepEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            EventInterpreter it;
            it.StartInterpreterCopy(test::CommandListBuilder().Add({201}).Build(), -1, -1);
            drop = [&] { it = EventInterpreter(); };
            it.RunInterpreter();
        },
        "");
}

}  // namespace
}  // namespace vorn
