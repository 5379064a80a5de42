// Commands 201, 202, 210, 211, 212 and 213.
#include <gtest/gtest.h>

#include "game/commands/route_call_commands.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "platform/text/text.h"
#include "tests/game/commands/command_world.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {
namespace {

// Records routes and start requests in call order instead of acting on them.
struct RouteMap : CommandMap {
    std::vector<std::pair<int32_t, MoveRoute>> routes;
    std::vector<int32_t> requested;
    void SetMoveRoute(int32_t id, const MoveRoute& route) override { routes.emplace_back(id, route); }
    void RequestEventStart(int32_t id) override { requested.push_back(id); }
};

// The reference is taken before the move, which empties `service` but leaves the object where it
// is. The slot then owns it, so the reference holds until the slot is reset or refilled. The slot
// may have a base type, while the reference keeps the concrete one.
template <typename T>
T& InstallService(std::unique_ptr<T> service, auto& slot) {
    T& ref = *service;
    slot = std::move(service);
    return ref;
}

class RouteCallTest : public CommandTest {
protected:
    // The base fixture is built first and then Services().map is replaced, so tests here must set
    // up and inspect rmap. Test play is on by default, so failed calls raise boxes.
    RouteCallTest()
        : rmap(InstallService(std::make_unique<RouteMap>(), Services().map)),
          presentation(InstallService(std::make_unique<FakePresentation>(), Services().presentation)) {
        InstallRouteCallCommands();
        CommonEvents() = CommonEventTable();
        // Gives numbers 0 to 7; the clamping and missing-target cases depend on this size.
        CommonEvents().Resize(8);
        TestPlayFlag = 1;
    }
    // Resetting the presentation slot destroys the fake, so `presentation` must not be used after
    // that.
    ~RouteCallTest() override {
        CommonEvents() = CommonEventTable();
        TestPlayFlag = 0;
        Services().presentation.reset();
    }

    // Common event n adds `amount` to variable `variable` (121 of the fixture).
    static void CommonAdds(int32_t n, int32_t variable, int32_t amount) {
        CommonEvents().events[size_t(n)].commands = CommandListBuilder().Add({121, V(variable), amount}).Add({0}).Build();
    }

    // Starts a whole list for running by frames. The two numbers name the list's owner, which
    // relative targets and -1 operands are resolved against.
    static EventInterpreter Running(std::vector<EventCommand> list, int32_t eventNumber, int32_t commonEvent) {
        EventInterpreter it;
        it.StartInterpreterCopy(std::move(list), eventNumber, commonEvent);
        return it;
    }

    RouteMap& rmap;
    FakePresentation& presentation;
    ReportRecorder reports;
};

// A relative target is the caller's number plus t - 600100, held within the table: 5 - 1 gives 4,
// 0 - 1 stays at 0, and 6 + 5 = 11 becomes 7. From 500000 up, the caller's number plays no part.
TEST_F(RouteCallTest, RelativeCommonEventTargets) {
    struct Case {
        int32_t calling, t, expected;
    } cases[] = {
        {5, 600099, 4},   // the one before the caller
        {5, 600100, 5},   // the caller itself
        {0, 600099, 0},   // clamped at the first
        {6, 600105, 7},   // clamped at the last
        {-1, 500003, 3},  // plain numbers
    };
    for (const Case& c : cases) {
        EventInterpreter it;
        it.commonEventNumber = c.calling;
        EXPECT_EQ(CommonEventTarget(it, c.t), c.expected) << c.calling << " " << c.t;
    }
}

TEST_F(RouteCallTest, CallFromCommonEventFiveRunsFourInTheSameFrame) {
    CommonAdds(4, 1, 10);
    EventInterpreter it = Running(CommandListBuilder().Add({210, 600099, 0}).Add({121, V(2), 1}).Add({0}).Build(), -1, 5);
    it.RunInterpreter();
    EXPECT_EQ(ReadV(1), 10);  // the child ran within the same frame
    EXPECT_EQ(ReadV(2), 1);   // and the caller went on after it
    EXPECT_FALSE(it.IsInterpreterRunning());
}

// The operand 0x12 packs the counts: 2 integers in the low four bits and 1 string in the next
// four. Self variables lie at 15000000 + event * 100 + slot, so slot 5 of event 3 is 15000305. The
// integer slots receive values, not variable IDs, so V(7) arrives as 42.
TEST_F(RouteCallTest, ParametersLandInSelfVariablesZeroOneAndFive) {
    Variables().WriteStringVariable(3000002, "hello");
    WriteV(7, 42);
    // Two integers (a literal and variable 7) and the string variable 2.
    EventInterpreter it = With({210, 500003, 0x12, 11, V(7), 3000002});
    it.RunInterpreter();
    EXPECT_EQ(Variables().ReadVariable(15000000 + 3 * 100 + 0), 11);
    EXPECT_EQ(Variables().ReadVariable(15000000 + 3 * 100 + 1), 42);
    EXPECT_EQ(Variables().ReadStringVariable(15000000 + 3 * 100 + 5), "hello");
}

TEST_F(RouteCallTest, MissingTargetsCallNothingAndReportInTestPlay) {
    struct Case {
        std::vector<int32_t> arguments;
        bool testPlay;
        size_t boxes;
    } cases[] = {
        {{210, 500008, 0}, true, 1},   // beyond the table
        {{210, 500008, 0}, false, 0},  // silent outside test play
        {{210, 5, 0}, true, 1},        // no such map event
        {{210, 4, -1}, true, 1},       // a negative page names none
    };
    for (const Case& c : cases) {
        TestPlayFlag = c.testPlay ? 1 : 0;
        // The recorder gathers boxes over all cases, so each case is judged by the difference.
        const size_t before = reports.errorBoxes().size();
        EventInterpreter it = With(c.arguments);
        // Page 0 of event 4 does exist, so a page of -1 wrongly taken as 0 would change variable
        // 3, which is checked after the loop.
        rmap.pages[{4, 0}] = CommandListBuilder().Add({121, V(3), 1}).Add({0}).Build();
        ASSERT_TRUE(it.ExecuteEventCommands());
        EXPECT_TRUE(it.children.empty() || !it.children.front().IsInterpreterRunning());
        EXPECT_EQ(reports.errorBoxes().size() - before, c.boxes) << c.arguments[1] << "," << c.arguments[2];
    }
    EXPECT_EQ(ReadV(3), 0);
}

// The target -1 becomes the owner, event 4, and the last operand selects its page 1.
TEST_F(RouteCallTest, MapEventPageCallRunsACopyAsThisEvent) {
    rmap.pages[{4, 1}] = CommandListBuilder().Add({121, V(3), 5}).Add({0}).Build();
    EventInterpreter it = Running(CommandListBuilder().Add({210, -1, 1}).Add({0}).Build(), 4, -1);
    it.RunInterpreter();
    EXPECT_EQ(ReadV(3), 5);
}

// The two counters differ on purpose in their start values. A page restarts callDepth at 0 while a
// common event takes it from 3 to 4; callNesting goes from 7 to 8 for both, so it still grows when
// pages call pages.
TEST_F(RouteCallTest, ACalledPageRunsAtDepthZeroAndACalledCommonEventOneDeeper) {
    rmap.pages[{4, 0}] = CommandListBuilder().Add({121, V(3), 1}).Add({0}).Build();
    CommonAdds(2, 3, 1);
    const struct {
        std::vector<int32_t> call;
        int32_t depth;
    } cases[] = {{{210, 4, 0}, 0}, {{210, 500002, 0}, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call[1]);
        EventInterpreter it = With(c.call);
        it.callDepth = 3;
        it.callNesting = 7;
        ASSERT_TRUE(it.ExecuteEventCommands());
        ASSERT_EQ(it.children.size(), 1u);
        EXPECT_EQ(it.children.front().callDepth, c.depth);
        // Nesting counts every call, pages too.
        EXPECT_EQ(it.children.front().callNesting, 8);
    }
}

// Too deep a chain does not end the program: the box, the call not made,
// and every caller goes on after its call.
TEST_F(RouteCallTest, SelfCallingCommonEventStopsAtTheDepthBound) {
    // 600100 is the event itself, so each level adds 1 to variable 0 before calling the next, and
    // variable 0 ends as the number of levels that ran.
    CommonEvents().events[2].commands = CommandListBuilder().Add({121, V(0), 1}).Add({210, 600100, 0}).Add({0}).Build();
    EventInterpreter it =
        Running(CommandListBuilder().Add({210, 500002, 0}).Add({121, V(1), 9}).Add({0}).Build(), -1, -1);
    it.RunInterpreter();
    EXPECT_EQ(ReadV(0), kMaxCallDepth);
    EXPECT_EQ(ReadV(1), 9);
    EXPECT_FALSE(it.IsInterpreterRunning());
    // Only the refused call reports; the levels that finish after it add no boxes.
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    // The box holds CP932 text, which is converted for the comparison.
    EXPECT_EQ(text::Cp932ToUtf8(reports.errorBoxes()[0].line1), "コモンイベントの呼び出しが100段を越えました");
}

TEST_F(RouteCallTest, SelfCallingPageStopsAtTheDepthBoundToo) {
    rmap.characters[4] = {};
    // Page 0 of event 4 calls itself through -1. Since callDepth restarts at 0 on a page, it
    // cannot stop this chain; the same limit has to be applied to the nesting count.
    rmap.pages[{4, 0}] = CommandListBuilder().Add({121, V(0), 1}).Add({210, -1, 0}).Add({0}).Build();
    EventInterpreter it = Running(CommandListBuilder().Add({210, 4, 0}).Add({0}).Build(), 4, -1);
    it.RunInterpreter();
    EXPECT_EQ(ReadV(0), kMaxCallDepth);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(text::Cp932ToUtf8(reports.errorBoxes()[0].line1), "コモンイベントの呼び出しが100段を越えました");
}

// A reserved common event is noted in System(), while a map event goes to RequestEventStart, and
// only if the page exists. Here -1 does not stand for the owner as it does in command 210: event 7
// owns the list and has page 0, yet it is not requested.
TEST_F(RouteCallTest, ReservationsOfCommonAndMapEvents) {
    EventInterpreter it = Running(CommandListBuilder().Add({211, 600099, 0}).Add({0}).Build(), -1, 5);
    it.RunInterpreter();
    EXPECT_EQ(System().reservedCommonEvent, 4);

    rmap.pages[{7, 0}] = CommandListBuilder().Add({101}).Add({0}).Build();
    struct Case {
        int32_t t, page;
        bool requested;
    } cases[] = {{7, 0, true}, {7, 1, false}, {-1, 0, false}, {8, 0, false}};
    for (const Case& c : cases) {
        rmap.requested.clear();
        EventInterpreter r = Running(CommandListBuilder().Add({211, c.t, c.page}).Add({0}).Build(), 7, -1);
        r.RunInterpreter();
        EXPECT_EQ(rmap.requested == std::vector<int32_t>{7}, c.requested) << c.t << " " << c.page;
    }
}

// Command 202 keeps its place for the three frames in which forcedRoutes is set. The frame that
// finds it cleared goes straight on to the next command, without an extra pause.
TEST_F(RouteCallTest, WaitForMovesHoldsUntilEveryForcedRouteEnds) {
    rmap.forcedRoutes = true;
    EventInterpreter it = Running(CommandListBuilder().Add({202}).Add({121, V(0), 1}).Add({0}).Build(), -1, -1);
    for (int i = 0; i < 3; ++i) it.RunInterpreter();
    EXPECT_EQ(ReadV(0), 0);
    rmap.forcedRoutes = false;
    it.RunInterpreter();
    EXPECT_EQ(ReadV(0), 1);
}

// Labels are compared after expansion, so which one matches depends on the variables at the time
// of the jump. The add between jump and label must be skipped and the one after the label must
// run.
TEST_F(RouteCallTest, JumpFindsTheLabelWhoseTextExpandsAlike) {
    WriteV(0, 3);
    // The fake expansion turns \v[0] into 3: "to3" matches the label "to\v[0]".
    const std::vector<EventCommand> list = CommandListBuilder()
                                               .Add({213}, 0, {"to3"})
                                               .Add({121, V(1), 1})
                                               .Add({212}, 0, {"to\\v[0]"})
                                               .Add({121, V(2), 1})
                                               .Add({0})
                                               .Build();
    EventInterpreter it = Running(list, -1, -1);
    it.RunInterpreter();
    EXPECT_EQ(ReadV(1), 0);
    EXPECT_EQ(ReadV(2), 1);
}

// The scan pushes and pops as it passes. The 498 at index 1 finds nothing to pop, and the pair at
// 2 and 3 cancels out. Then 179 pushes indent 0 with counter 0, and 170 pushes indent 1 with
// -100000, the mark of an endless loop. The label is at index 6.
TEST_F(RouteCallTest, JumpScanKeepsLoopStacksInStep) {
    // Before the label: a stray loop end, a closed loop, then a counted loop
    // and an endless one that enclose the label.
    EventInterpreter it = Running(CommandListBuilder()
                                      .Add({213}, 0, {"in"})
                                      .Add({498}, 0)
                                      .Add({170}, 0)
                                      .Add({498}, 0)
                                      .Add({179, 3}, 0)
                                      .Add({170}, 1)
                                      .Add({212}, 2, {"in"})
                                      .Add({0})
                                      .Build(),
                                  -1, -1);
    // Set by hand because the handler is called directly and not through RunInterpreter.
    it.currentArguments = {213};
    DoJumpToLabel(it);
    EXPECT_EQ(it.programCounter, 6);
    EXPECT_EQ(it.loopIndentStack, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(it.loopCounterStack, (std::vector<int32_t>{0, -100000}));
}

// The label stands before the jump, so it is found only if the scan begins at the start of the
// list. The loop at index 0 is then pushed on top of the entry already there, {5} becoming {5, 0},
// and that push stays even when no label matches.
TEST_F(RouteCallTest, JumpKeepsTheStacksItFinds) {
    const std::vector<EventCommand> list =
        CommandListBuilder().Add({179, 2}, 0).Add({212}, 1, {"in"}).Add({213}, 1, {"x"}).Add({0}).Build();
    for (const char* label : {"in", "x"}) {
        EventInterpreter it = Running(list, -1, -1);
        // Changes the interpreter's own copy, so `list` is the same for both labels.
        it.ownList[2].strings = {label};
        it.programCounter = 2;
        it.loopIndentStack = {5};
        it.loopCounterStack = {7};
        it.currentArguments = {213};
        DoJumpToLabel(it);
        // "x" names no label: the counter stays where it was.
        EXPECT_EQ(it.programCounter, std::string(label) == "in" ? 1 : 2);
        EXPECT_EQ(it.loopIndentStack, (std::vector<int32_t>{5, 0}));
        EXPECT_EQ(it.loopCounterStack, (std::vector<int32_t>{7, 0}));
    }
}

// The operand -1 becomes the owner's number, 3, before it reaches the map, while -2 is handed on
// as it is. One frame runs all three commands, so setting a route does not hold the list, and the
// absent event 9 does not end it.
TEST_F(RouteCallTest, SetMoveRouteHandsTheCommandsRouteToTheCharacter) {
    rmap.characters[3] = {};
    MoveRoute route;
    route.commands = {MoveCommand{0, {}, ""}, MoveCommand{0, {}, ""}};
    std::vector<EventCommand> list = CommandListBuilder().Add({201, -1}).Add({201, 9}).Add({201, -2}).Add({0}).Build();
    for (size_t i = 0; i < 3; ++i) list[i].routes = {route};
    EventInterpreter it = Running(list, 3, -1);
    it.RunInterpreter();
    ASSERT_EQ(rmap.routes.size(), 2u);  // event 9 is not on the map
    EXPECT_EQ(rmap.routes[0].first, 3);
    EXPECT_EQ(rmap.routes[1].first, -2);
    EXPECT_EQ(rmap.routes[0].second, route);
}

}  // namespace
}  // namespace vorn::test
