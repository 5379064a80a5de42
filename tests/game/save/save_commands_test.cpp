// Commands 220, 221 and 222 run by the main interpreter.
#include <gtest/gtest.h>

#include "game/commands/save_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/save/save_writer.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/interpreter_doubles.h"

namespace vorn::test {
namespace {

// The base constructor clears all command handlers, so the save commands are installed here, after
// it has run. Other commands have no handler in these tests unless a test installs them.
class SaveCommandsTest : public SaveTest {
protected:
    SaveCommandsTest() { InstallSaveCommands(); }
    // Runs the whole list within one RunInterpreter call, so a test can check the results right
    // after it. A command placed behind a load or a save therefore shows whether the event went
    // on.
    void Run(const CommandListBuilder& list) {
        MainInterpreter().StartInterpreterCopy(list.Build(), -1, -1);
        MainInterpreter().RunInterpreter();
    }
};

// Number of string variable n, for example S(1) is 3000001. Used as a command operand it stands
// for a save's name, or for the variable to read or write.
constexpr int32_t S(int32_t n) { return 3000000 + n; }

TEST_F(SaveCommandsTest, AStringOperandSavesUnderItsNameAsSlotZero) {
    Variables().WriteStringVariable(S(1), "Save\\Hero");
    Run(CommandListBuilder().Add({220, 0, S(1)}));
    EXPECT_TRUE(FileExists("Save/Hero"));
    EXPECT_FALSE(FileExists("Save/SaveData"));
    // An integer variable as operand gives a slot number, not a name: the value 4 leads to
    // SaveData04.sav, while the string above is used as the file name with no extension added.
    Variables().WriteVariable(V(1), 4);
    Run(CommandListBuilder().Add({220, 0, V(1)}));
    EXPECT_TRUE(FileExists("Save/SaveData04.sav"));
}

TEST_F(SaveCommandsTest, ANameBeginningWithASeparatorSavesInsideAndARefusedOneLetsTheEventGoOn) {
    Variables().WriteStringVariable(S(1), "\\Named");
    Variables().WriteStringVariable(S(2), "..\\Outside");
    MainInterpreter().playSeconds = 33;
    // The first save succeeds, the next save and load are refused with one box each, and the last
    // command writes 77 into slot 5. The file of slot 5 exists only if the event got past both
    // refusals.
    Run(CommandListBuilder().Add({220, 0, S(1)}).Add({220, 0, S(2)}).Add({220, 1, S(2)}).Add({222, 77, 5, V(2)}));
    EXPECT_TRUE(FileExists("Named"));
    EXPECT_EQ(Boxes(), 2u) << "the refused save and the refused load";
    EXPECT_FALSE(InterpreterStopFlag);
    EXPECT_TRUE(FileExists("Save/SaveData05.sav"));
    // Changed after the save, so the 33 expected below can only come from the file.
    MainInterpreter().playSeconds = 1;
    Run(CommandListBuilder().Add({220, 1, S(1)}));
    EXPECT_TRUE(InterpreterStopFlag);
    EXPECT_EQ(MainInterpreter().playSeconds, 33);
}

TEST_F(SaveCommandsTest, AFailedLoadLetsTheEventGoOn) {
    // Slot 9 has no file. The write into slot 5 serves as the trace that the following command
    // ran.
    Run(CommandListBuilder().Add({220, 1, 9}).Add({222, 77, 5, V(2)}));
    EXPECT_FALSE(InterpreterStopFlag);
    EXPECT_TRUE(FileExists("Save/SaveData05.sav"));
}

TEST_F(SaveCommandsTest, ALoadStopsTheEventAndBringsTheGameBack) {
    MainInterpreter().playSeconds = 64;
    Run(CommandListBuilder().Add({220, 0, 2}));
    MainInterpreter().playSeconds = 1;
    // The write behind the load must not run, so the missing file of slot 5 below proves that the
    // load ended the event at once.
    Run(CommandListBuilder().Add({220, 1, 2}).Add({222, 77, 5, V(2)}));
    EXPECT_TRUE(InterpreterStopFlag);
    EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
    EXPECT_EQ(MainInterpreter().playSeconds, 64);
    EXPECT_FALSE(FileExists("Save/SaveData05.sav"));
    EXPECT_EQ(System().screenHidden, 0);
}

TEST_F(SaveCommandsTest, ReadAndWriteOneVariableOfASave) {
    Variables().WriteVariable(V(7), 70);
    Variables().WriteStringVariable(S(3), "inside");
    Run(CommandListBuilder().Add({220, 0, 1}));
    Variables().WriteVariable(V(7), 0);
    // Set after the save, so slot 1 does not hold it. The read with flag 1 must therefore take the
    // ID 2000007 from the running game and only then look up V(7) in the slot.
    Variables().WriteVariable(V(8), 2000007);
    // Four arguments: int 3 itself is the ID; five with flag 1: its value is.
    Run(CommandListBuilder()
            .Add({221, V(1), 1, V(7)})
            .Add({221, V(2), 1, V(8), 1})
            .Add({221, S(4), 1, S(3)})
            .Add({222, 5, 1, V(7)}));
    EXPECT_EQ(Variables().ReadVariable(V(1)), 70);
    EXPECT_EQ(Variables().ReadVariable(V(2)), 70);
    EXPECT_EQ(Variables().ReadStringVariable(S(4)), "inside");
    // Reads back the 5 that command 222 put into the slot in the run before. The running game's
    // V(7) must still be 0, since 222 changes the save only.
    Run(CommandListBuilder().Add({221, V(3), 1, V(7)}));
    EXPECT_EQ(Variables().ReadVariable(V(3)), 5);
    EXPECT_EQ(Variables().ReadVariable(V(7)), 0);
}

TEST_F(SaveCommandsTest, LoadAndReplayPlaysTheRecordedKeysToTheLogsEnd) {
    ReplayLog = InputLog(99u);
    const std::vector<uint8_t> keys = {0x10, 0x10, 0x02, 0x00, 0x08};
    for (uint8_t k : keys) ReplayLog.RecordInputFrame(FrameOfKeyByte(k));
    Run(CommandListBuilder().Add({220, 0, 3}));
    // Replaces the recorded log, so the keys replayed below can only come from slot 3.
    ReplayLog = InputLog(1u);
    Run(CommandListBuilder().Add({220, 2, 3}));
    EXPECT_TRUE(InterpreterStopFlag);
    EXPECT_EQ(System().SceneNumber, 0);
    ASSERT_EQ(ReplayFlag, 1);
    std::vector<uint8_t> replayed;
    // The limit of 100 ends the loop if the log's end never raises the stop request.
    while (!ReplayStopRequest && replayed.size() < 100) {
        const InputFrame f = ReplayLog.ReplayInputFrame();
        // The request is raised inside the call that finds the log's end, so it is checked again
        // before the frame is kept. With five recorded keys, the sixth call raises it and its
        // frame is dropped.
        if (!ReplayStopRequest) replayed.push_back(KeyByteOf(f));
    }
    EXPECT_EQ(replayed, keys);
}

}  // namespace
}  // namespace vorn::test
