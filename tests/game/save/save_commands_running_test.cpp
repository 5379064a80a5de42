// Commands 220, 221 and 222 run by a called common event and by a parallel
// common event while the main event waits on its window: the interpreters
// that run stay whole and keep running, the waits stay registered, and only a
// load that succeeds stops what ran.
#include <gtest/gtest.h>

#include <memory>

#include "game/commands/event_start_commands.h"
#include "game/commands/message_commands.h"
#include "game/commands/route_call_commands.h"
#include "game/commands/save_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/presentation/choice_window.h"
#include "game/presentation/message_window.h"
#include "game/presentation/picture_list.h"
#include "game/save/save_slot_store.h"
#include "game/save/slot_variables.h"
#include "platform/text/text.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/interpreter_doubles.h"

namespace vorn::test {
namespace {

constexpr int32_t V(int32_t n) { return 2000000 + n; }
constexpr int32_t kCalled = 1;    // start type 0: only called
constexpr int32_t kParallel = 2;  // start type 3: runs in a runner

class RunningSaveCommandsTest : public SaveTest {
protected:
    RunningSaveCommandsTest() {
        InstallSaveCommands();
        InstallRouteCallCommands();
        InstallEventStartCommands();
        InstallMessageCommands();
        Services().keyInput = std::unique_ptr<KeyStringInput>(keyInput = new FakeKeyStringInput());
        CommonEvents().Resize(3);
        CommonEvents().events[size_t(kParallel)].SetTrigger(3, 0);
        // Slot 1 on disk holds V[7] = 70 and 64 play seconds.
        Variables().WriteVariable(V(7), 70);
        MainInterpreter().playSeconds = 64;
        Start({{220, 0, 1}});
        MainInterpreter().RunInterpreter();
        Variables().WriteVariable(V(7), 7);
        MainInterpreter().playSeconds = 3;
        SlotStore() = SaveSlotStore();
    }
    ~RunningSaveCommandsTest() override {
        MainInterpreter().ResetInterpreter();
        TheCurrentMap().commonEventRunners.Clear();
        CommonEvents() = CommonEventTable();
        Services().keyInput.reset();
    }

    static void Start(std::vector<std::vector<int32_t>> commands) {
        CommandListBuilder list;
        for (auto& c : commands) list.Add(std::move(c));
        MainInterpreter().StartInterpreterCopy(list.Build(), -1, -1);
    }
    static void SetCommonEvent(int32_t number, std::vector<std::vector<int32_t>> commands) {
        CommandListBuilder list;
        for (auto& c : commands) list.Add(std::move(c));
        CommonEvents().events[size_t(number)].commands = list.Build();
    }
    // The parallel common event's runner, built as a map set-up builds it.
    static EventInterpreter& Runner() {
        CommonEventRunnerList& runners = TheCurrentMap().commonEventRunners;
        if (runners.runners.empty()) runners.Build();
        return runners.runners.front().interpreters.front();
    }
    static void Frame() {
        TheCurrentMap().commonEventRunners.RunAll();
        MainInterpreter().RunInterpreter();
        InterpreterStopFlag = false;
    }
    // The main event stopped on a message (or a choice) in its first frame.
    static uint64_t MainWaitsOn(std::vector<int32_t> command, std::vector<std::string> strings) {
        CommandListBuilder list;
        list.Add(std::move(command), 0, std::move(strings)).Add({121, V(9), 1, 0, 0});
        MainInterpreter().StartInterpreterCopy(list.Build(), -1, -1);
        MainInterpreter().RunInterpreter();
        EXPECT_EQ(MainInterpreter().suspended, 1);
        return MainInterpreter().handle();
    }

    FakeKeyStringInput* keyInput = nullptr;
};

TEST_F(RunningSaveCommandsTest, ACalledCommonEventReadsAndWritesASlotOnceAndReturns) {
    SetCommonEvent(kCalled, {{221, V(1), 1, V(7)}, {222, 55, 1, V(8)}, {121, V(2), 1, 0, 0x100}});
    Start({{210, 500000 + kCalled, 0}, {121, V(3), 1, 0, 0x100}});
    Frame();
    EXPECT_EQ(Variables().ReadVariable(V(1)), 70);
    // The call ran to its end once and the caller went on after it.
    EXPECT_EQ(Variables().ReadVariable(V(2)), 1);
    EXPECT_EQ(Variables().ReadVariable(V(3)), 1);
    EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
    EXPECT_TRUE(MainInterpreter().children.empty());
    Frame();
    EXPECT_EQ(Variables().ReadVariable(V(2)), 1);
    // The running game kept its own values; the slot took the written one.
    EXPECT_EQ(MainInterpreter().playSeconds, 3);
    EXPECT_EQ(Variables().ReadVariable(V(7)), 7);
    SlotStore() = SaveSlotStore();
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 1, V(8), ""), 55);
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 1, V(7), ""), 70);
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 1, 9000029, ""), 64);
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(RunningSaveCommandsTest, AParallelEventUsesASlotWhileTheMainEventWaitsOnItsWindow) {
    SetCommonEvent(kParallel, {{221, V(1), 1, V(7)}, {222, 56, 1, V(8)}, {121, V(2), 1, 0, 0x100}});
    struct Case {
        const char* name;
        std::vector<int32_t> command;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"message", {101}, {"hello"}},
        {"choice", {102, 2}, {"yes", "no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System() = SystemState();
        System().SceneNumber = 1;
        Variables().WriteVariable(V(2), 0);
        const uint64_t main = MainWaitsOn(c.command, c.strings);
        // A text input of the main interpreter is pending too.
        keyInput->inputs[4] = {0, ""};
        MainInterpreter().textInputHandle = 4;
        const uint64_t parallel = Runner().handle();
        TheCurrentMap().commonEventRunners.RunAll();
        EXPECT_EQ(Variables().ReadVariable(V(1)), 70);
        EXPECT_EQ(Variables().ReadVariable(V(2)), 1);
        EXPECT_EQ(Runner().handle(), parallel);
        EXPECT_EQ(MainInterpreter().handle(), main);
        EXPECT_EQ(MainInterpreter().textInputHandle, 4);
        EXPECT_TRUE(keyInput->deleted.empty());
        MainInterpreter().textInputHandle = 0;
        keyInput->inputs.clear();
        // The window that closes releases the main event, which goes on.
        if (c.command[0] == 101) {
            EXPECT_EQ(System().messageWaiter, main);
            ReleaseMessageWait(System());
        } else {
            EXPECT_EQ(System().choiceWaiter, main);
            StoreChoiceResult(System(), 1);
            EXPECT_EQ(MainInterpreter().BranchResult(0), 1);
        }
        EXPECT_EQ(MainInterpreter().suspended, 0);
        Variables().WriteVariable(V(9), 0);
        MainInterpreter().RunInterpreter();
        EXPECT_EQ(Variables().ReadVariable(V(9)), 1);
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(RunningSaveCommandsTest, AFailedLoadByAParallelEventChangesNothing) {
    // Slot 9 has no file; slot 8 holds slot 1's file cut short.
    std::vector<uint8_t> cut = ReadBytes("Save/SaveData01.sav");
    cut.resize(cut.size() - 12);
    WriteBytes("Save/SaveData08.sav", cut);
    const struct {
        int32_t slot;
        size_t boxes;  // the damaged save is reported
    } cases[] = {{9, 0}, {8, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        const size_t boxesBefore = Boxes();
        SetCommonEvent(kParallel, {{220, 1, c.slot}, {121, V(2), 1, 0, 0x100}});
        TheCurrentMap().commonEventRunners.Clear();
        Variables().WriteVariable(V(2), 0);
        Variables().WriteVariable(2000003, 33);
        Pictures().pictures.emplace_back().number = 5;
        TheCurrentMap().mapId = 3;
        CurrentHero().x = 14;
        const uint64_t main = MainWaitsOn({101}, {"wait"});
        keyInput->inputs[6] = {0, ""};
        MainInterpreter().textInputHandle = 6;
        const uint64_t parallel = Runner().handle();
        const RunningGame before = RunningGame::Take();
        TheCurrentMap().commonEventRunners.RunAll();
        EXPECT_EQ(MainInterpreter().textInputHandle, 6);
        EXPECT_TRUE(keyInput->deleted.empty());
        MainInterpreter().textInputHandle = 0;
        EXPECT_FALSE(InterpreterStopFlag);
        // The same interpreter went on with the command after the load.
        EXPECT_EQ(Runner().handle(), parallel);
        EXPECT_EQ(Variables().ReadVariable(V(2)), 1);
        EXPECT_EQ(RunningGame::Take(), before);
        EXPECT_EQ(System().messageWaiter, main);
        EXPECT_EQ(System().messageWaitKind, 1);
        EXPECT_TRUE(MainInterpreter().IsInterpreterRunning());
        ReleaseMessageWait(System());
        EXPECT_EQ(MainInterpreter().suspended, 0);
        EXPECT_EQ(Boxes() - boxesBefore, c.boxes);
        System().pendingMessageText.clear();
    }
}

TEST_F(RunningSaveCommandsTest, ALoadByAParallelEventReportsItsPendingDatabaseErrorAndStopsIt) {
    // Command 0 reads a cell of a user-database type that does not exist.
    SetCommonEvent(kParallel, {{121, V(5), 1005000000, 0, 0}, {220, 1, 1}, {121, V(2), 1, 0, 0x100}});
    const uint64_t main = MainWaitsOn({101}, {"wait"});
    const uint64_t parallel = Runner().handle();
    TheCurrentMap().commonEventRunners.RunAll();
    EXPECT_TRUE(InterpreterStopFlag);
    // The load rebuilt the map without the runner; the event that loaded ran
    // no further command and is gone once its step has returned.
    EXPECT_EQ(FindInterpreter(parallel), nullptr);
    EXPECT_EQ(Variables().ReadVariable(V(2)), 0);
    EXPECT_EQ(MainInterpreter().handle(), main);
    EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
    EXPECT_EQ(MainInterpreter().playSeconds, 64);
    EXPECT_EQ(Variables().ReadVariable(V(7)), 70);
    ASSERT_FALSE(reports->errorBoxes().empty());
    EXPECT_EQ(text::Cp932ToUtf8(reports->errorBoxes().back().line1),
              "Ev0 Common" + std::to_string(kParallel) + " Line1 DBの存在しない部分を読みに行こうとしました");
}

}  // namespace
}  // namespace vorn::test
