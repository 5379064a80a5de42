// The bundled demo's lever, pot, elder and charm, run on the demo's own data.
#include <gtest/gtest.h>

#include "game/commands/flow_commands.h"
#include "game/commands/map_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_services.h"
#include "media/media.h"
#include "tests/support/game_state_reset.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// Map numbers of the demo's data, passed to SetUpMap.
constexpr int32_t kVillage = 0, kHouse = 1;
constexpr int32_t kBushTile = 22;

// Uses the demo's own variable numbers, so V(32) reads ID 2000032.
int32_t V(int32_t n) { return Variables().ReadVariable(2000000 + n); }

// Builds the demo in a temporary folder and loads it through the normal loading calls, so the
// tests run the event lists as the demo carries them. Each test sets up its map itself before it
// asks for an event page.
class DemoMapCommands : public ::testing::Test {
protected:
    // Keeps the present data folder and moves the map services out, because the body replaces
    // both; the destructor puts them back.
    DemoMapCommands() : cwd(dir.path()), savedFolder_(DataFolderPath), savedMap_(std::move(Services().map)) {
        std::string error;
        // The game has to be made before anything is loaded. The load calls below use relative
        // names, which is why the working folder is set to the same directory in the initialiser
        // list.
        EXPECT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path(), {}, &error)) << error;
        SetUseArchiveFlag(1);
        SetFileFunctionTable(nullptr);
        DataFolderPath = "Data\\";
        System().SceneNumber = 1;
        InstallMapServices();
        // Starts from an empty handler table, so the commands available are the ones installed by
        // the two calls below.
        ClearCommandHandlers();
        InstallFlowAndMediaCommands();
        InstallMapAndDatabaseCommands();
        EXPECT_TRUE(LoadGameDat("Game.dat"));
        EXPECT_TRUE(LoadGameDatabases());
        Variables() = VariableStore();
        // A current map reads its tileset list when made: one made by an
        // earlier test read another folder's.
        TheCurrentMap() = CurrentMap();
    }
    ~DemoMapCommands() override {
        ClearCommandHandlers();
        // Puts back the services that were there before the fixture, releasing the ones it
        // installed.
        Services().map = std::move(savedMap_);
        test::ResetLoadedGameState();
        DataFolderPath = savedFolder_;
    }

    static const std::vector<EventCommand>& Page(int32_t eventId, size_t page) {
        // Searches by the event's ID, because its position in the list need not match it. A page
        // number out of range throws from `at`.
        for (const MapEvent& e : TheCurrentMap().mapData.events)
            if (e.id == eventId) return e.pages.at(page).commands;
        ADD_FAILURE() << "no event " << eventId;
        // The function returns a reference, so the empty fallback has to outlive the call. Running
        // it ends at once, after the failure has been recorded.
        static const std::vector<EventCommand> none;
        return none;
    }
    // Runs a list to its end, a frame at a time; the frames it took.
    static int Run(const std::vector<EventCommand>& commands, int frames = 200) {
        EventInterpreter it;
        it.StartInterpreterCopy(commands, -1, -1);
        int n = 0;
        // The cap turns a list that never finishes into a failed expectation instead of a hang.
        while (it.IsInterpreterRunning() && n < frames) {
            it.RunInterpreter();
            ++n;
        }
        EXPECT_FALSE(it.IsInterpreterRunning());
        return n;
    }

    // The order matters: cwd is built from dir's path, and since members are destroyed in reverse,
    // dir outlives cwd.
    test::TempDir dir;
    test::ScopedCwd cwd;
    test::ReportRecorder reports;

private:
    std::string savedFolder_;
    std::unique_ptr<MapServices> savedMap_;
};

TEST_F(DemoMapCommands, TheLeverLaysAPathBridgeAcrossThePond) {
    ASSERT_TRUE(TheCurrentMap().SetUpMap(kVillage));
    CurrentMap& map = TheCurrentMap();
    // Positions count two per cell in each direction, so cell (20, 14) is asked for as (40, 28).
    EXPECT_FALSE(map.IsPassable(40, 28, 0));  // the water at cell (20, 14)
    const int32_t water = map.GetTileAt(38, 28, 0);
    // The raw layer value also carries the edge shape, while GetTileAt gives the same number for
    // water of either shape. Both are kept to tell a changed shape from a changed tile.
    const int32_t shoreBefore = map.mapData.layers.Cell(0, 19, 14);
    Run(Page(13, 0));
    // The bridge covers three cells of column 20, rows 13 to 15.
    for (int32_t y = 13; y <= 15; ++y) EXPECT_EQ(map.GetTileAt(40, 2 * y, 0), 10) << y;  // path
    // The water beside the bridge stays water, its edge re-shaped to the path.
    EXPECT_EQ(map.GetTileAt(38, 28, 0), water);
    EXPECT_NE(map.mapData.layers.Cell(0, 19, 14), shoreBefore);
    EXPECT_TRUE(map.IsPassable(40, 28, 0));
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DemoMapCommands, ThePotKeepsItsContentsAndTheElderCountsThem) {
    ASSERT_TRUE(TheCurrentMap().SetUpMap(kHouse));
    // Runs the counting page first, to fix the totals before anything is taken from the pot.
    Run(Page(1, 1));
    EXPECT_EQ(V(32), 2);  // two kinds
    EXPECT_EQ(V(33), 5);  // three herbs and two nuts
    Run(Page(4, 0));
    // One herb has left the pot, so its three have become two.
    EXPECT_EQ(VariableDatabase().GetDbIntValue(3, 0, 1), 2);
    EXPECT_EQ(VariableDatabase().GetDbIntValue(1, 0, 0), 2);  // the herb carried and the one taken
    // The totals in the variables are from the first run, so the page is run again to count
    // afresh: 5 less the herb taken is 4.
    Run(Page(1, 1));
    EXPECT_EQ(V(33), 4);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DemoMapCommands, TheCharmOpensTheBushesUntilItWearsOff) {
    ASSERT_TRUE(TheCurrentMap().SetUpMap(kVillage));
    CurrentMap& map = TheCurrentMap();
    const int32_t blocked = map.tileAttributes.at(kBushTile);
    // The bush must block at first, or the 0 expected while the charm works would prove nothing.
    ASSERT_NE(blocked, 0);
    const CommonEvent* charm = nullptr;
    // The charm is found by its first command, 240, and not by a fixed event number. Should
    // several events match, the last one is used.
    for (const CommonEvent& e : CommonEvents().events)
        if (e.commands.size() > 1 && e.commands[0].code() == 240) charm = &e;
    ASSERT_NE(charm, nullptr);
    // The last second of the charm.
    Variables().WriteVariable(2000031, 1);
    EventInterpreter it;
    // Started here rather than through Run, because the test has to look at the tile after the
    // first frame, before the list has ended.
    it.StartInterpreterCopy(charm->commands, -1, -1);
    it.RunInterpreter();
    EXPECT_EQ(map.tileAttributes.at(kBushTile), 0);
    EXPECT_EQ(System().attributesChanged, 1);
    // Runs on until the charm has worn off. The blocking value has to return exactly as it was
    // read before the start.
    for (int frame = 0; frame < 100 && it.IsInterpreterRunning(); ++frame) it.RunInterpreter();
    EXPECT_EQ(map.tileAttributes.at(kBushTile), blocked);
}

}  // namespace
}  // namespace vorn
