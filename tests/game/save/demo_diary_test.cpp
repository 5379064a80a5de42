// The demo's diary: its commands keep slot 1, and a save of the demo's own
// game comes back with its play time, in the diary's reading and in a load.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"
#include "media/media.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// Builds the demo game into a temporary folder that is also the working directory, and points the
// program's folders at it. The game's state is global, so the destructor sets it back to defaults
// for the tests that follow.
class DemoDiary : public ::testing::Test {
protected:
    DemoDiary() : cwd(dir.path()) {
        std::string error;
        // A constructor cannot use ASSERT, which returns from the function; `made` carries the
        // result to the test, which stops on it.
        made = mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path(), {}, &error);
        EXPECT_TRUE(made) << error;
        SetUseArchiveFlag(1);
        SetFileFunctionTable(nullptr);
        DataFolderPath = "Data\\";
        ProgramFolder = dir.path() + "/";
        System().SceneNumber = 1;
        // A callback that does nothing, so a load releases no graphics here.
        LoadMedia().releaseGraphics = [] {};
        SlotStore() = SaveSlotStore();
    }
    ~DemoDiary() override {
        TheCurrentMap() = CurrentMap();
        BasicData() = GameBasicData();
        SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
        CommonEvents() = CommonEventTable();
        MainInterpreter() = MainInterpreterState();
        Variables() = VariableStore();
        System() = SystemState();
        SlotStore() = SaveSlotStore();
        LoadMedia() = SaveLoadMedia();
        DataFolderPath.clear();
        ProgramFolder.clear();
        ReplayLog = InputLog(0u);
    }

    // The map that holds the diary, and its commands.
    int32_t DiaryMap(std::vector<EventCommand>& commands) {
        // Tries the map ids from 0 up, passing over those that cannot be set up, and stops at the
        // first page holding a command whose first argument is 221. That map stays the current
        // one. On -1 `commands` is left as it was.
        const int32_t count = SystemDatabase().GetDbDataCount(0);
        for (int32_t id = 0; id < count; ++id) {
            if (!TheCurrentMap().SetUpMap(id)) continue;
            for (const MapEvent& e : TheCurrentMap().mapData.events)
                for (const EventPage& p : e.pages)
                    for (const EventCommand& c : p.commands)
                        if (!c.arguments.empty() && c.arguments[0] == 221) {
                            commands = p.commands;
                            return id;
                        }
        }
        return -1;
    }

    // Declared before `cwd`, whose constructor argument is this folder's path.
    test::TempDir dir;
    test::ScopedCwd cwd;
    test::ReportRecorder reports;
    bool made = false;
};

TEST_F(DemoDiary, SavesLoadsAndReplaysSlotOneAndShowsItsPlayTime) {
    ASSERT_TRUE(made);
    ASSERT_TRUE(LoadGameDat("Game.dat"));
    ASSERT_TRUE(LoadGameDatabases());
    TheCurrentMap() = CurrentMap();
    std::vector<EventCommand> commands;
    const int32_t map = DiaryMap(commands);
    ASSERT_GE(map, 0);
    // Compares the whole argument list, so a command with one argument more or less does not
    // count.
    auto has = [&](std::vector<int32_t> arguments) {
        return std::any_of(commands.begin(), commands.end(),
                           [&](const EventCommand& c) { return c.arguments == arguments; });
    };
    EXPECT_TRUE(has({221, 2000007, 1, 9000029}));
    EXPECT_TRUE(has({220, 0, 1}));
    EXPECT_TRUE(has({220, 1, 1}));
    EXPECT_TRUE(has({220, 2, 1}));

    ASSERT_TRUE(TheCurrentMap().SetUpMap(map));
    MainInterpreter().playSeconds = 321;
    ASSERT_TRUE(SaveGame(SlotStore(), 1, true, kDefaultSaveName));
    // After saving 321 seconds, the running time is set to 5 and the slot store is emptied. A 321
    // read back from here on can only come from the saved file, first through the variable read
    // and then through the load.
    MainInterpreter().playSeconds = 5;
    SlotStore() = SaveSlotStore();
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 1, 9000029, ""), 321);
    ASSERT_TRUE(LoadGame(SlotStore(), 1, true, false, kDefaultSaveName));
    EXPECT_EQ(MainInterpreter().playSeconds, 321);
    EXPECT_EQ(TheCurrentMap().mapId, map);
    // A save or load that complained in a box would fail here even if its values came back right.
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_TRUE(reports.messageBoxes().empty());
}

}  // namespace
}  // namespace vorn
