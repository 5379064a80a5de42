// The current map holds the parallel common events' runners: built when a
// map is set up, their starts updated at a page refresh, run after the live
// events at each map update, dropped by a reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/map/current_map.h"
#include "tests/support/map_grid.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class MapRunnersTest : public ::testing::Test {
protected:
    MapRunnersTest() : savedTable_(CommonEvents()), savedScene_(System().SceneNumber), savedSteps_(EventSteps()) {
        System().SceneNumber = 1;
        Variables() = VariableStore();
        Log().clear();
        CommonEventTable& table = CommonEvents();
        table.Resize(4);
        table.events[0].SetTrigger(kCommonEventParallelAlways, 0);
        table.events[1].SetTrigger(kCommonEventByCall, 0);
        table.events[2].SetTrigger(kCommonEventParallelWhile, 2);  // while V[0] == 0
        table.events[2].conditionVariable = 2000000;
        table.events[3].SetTrigger(kCommonEventAutoRun, 2);
        for (CommonEvent& event : table.events) event.commands = {EventCommand({180}), EventCommand()};
        RegisterCommandHandler(180, [](EventInterpreter& it) {
            Log().push_back("common " + std::to_string(it.commonEventNumber));
            return true;
        });
        EventSteps().updateLiveEvents = [](CurrentMap&) { Log().push_back("events"); };
        world.AddMap(0, test::MapGrid({"..."}).Build());
    }
    ~MapRunnersTest() override {
        ClearCommandHandlers();
        EventSteps() = savedSteps_;
        CommonEvents() = savedTable_;
        System().SceneNumber = savedScene_;
        Variables() = VariableStore();
        TheCurrentMap() = CurrentMap();
    }

    test::MapWorld world;
    test::ReportRecorder reports;

private:
    CommonEventTable savedTable_;
    int32_t savedScene_;
    MapEventSteps savedSteps_;
};

TEST_F(MapRunnersTest, BuiltAtSetUpRefreshedAndRunAfterTheLiveEvents) {
    CurrentMap& map = TheCurrentMap();
    ASSERT_TRUE(map.SetUpMap(0));
    ASSERT_EQ(map.commonEventRunners.runners.size(), 2u);
    EXPECT_EQ(map.commonEventRunners.runners[0].number, 0);
    EXPECT_EQ(map.commonEventRunners.runners[1].number, 2);
    map.UpdateMap();
    EXPECT_EQ(Log(), (std::vector<std::string>{"events", "common 0", "common 2"}));

    // The condition goes; the runner stops at the next refresh, which the
    // update does first.
    Variables().WriteVariable(2000000, 1);
    map.pageRefreshRequest = 1;
    Log().clear();
    map.UpdateMap();
    EXPECT_FALSE(map.commonEventRunners.runners[1].active());
    EXPECT_EQ(Log(), (std::vector<std::string>{"events", "common 0"}));

    // A copy (a save slot) keeps the runners; a reset drops them.
    const CurrentMap copy = map;
    EXPECT_EQ(copy.commonEventRunners.runners.size(), 2u);
    map.ResetCurrentMap();
    EXPECT_TRUE(map.commonEventRunners.runners.empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

}  // namespace
}  // namespace vorn
