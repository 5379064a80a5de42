// The bundled demo's maps set up as the current map, as the game's map
// change does, with no report.
#include <gtest/gtest.h>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "media/media.h"
#include "tests/support/quiet_services.h"
#include "tests/support/report_recorder.h"
#include "tests/support/demo_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// Drops the last two arguments of each request, so a comparison with played covers the kind, the
// id and the order of the requests and nothing else.
class RecordingSound : public vorn::test::QuietSound {
  public:
    std::vector<std::pair<int, int32_t>> played;
    void PlayGameSound(int kind, int32_t id, int32_t, int32_t) override {
        played.emplace_back(kind, id);
    }
};

class DemoMaps : public ::testing::Test {
  protected:
    // The globals are copied in the initializer list, before the body overwrites them. The demo
    // member is declared earlier, so its folder is already written when the body asks for it.
    DemoMaps() : savedFolder_(DataFolderPath), savedScene_(System().SceneNumber) {
        made = static_cast<bool>(demo.Written());
        EXPECT_TRUE(demo.Written());
        DataFolderPath = "Data\\";
        // A known value to start from: a setup that succeeds must leave it at 1, and one that
        // fails shows up as -1.
        System().SceneNumber = 1;
    }
    // The map, databases, common events and interpreter are globals that outlive the fixture, so
    // each is replaced by an empty one here. Otherwise the next test in the process would start
    // with the demo's data.
    ~DemoMaps() override {
        TheCurrentMap() = CurrentMap();
        BasicData() = GameBasicData();
        SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
        CommonEvents() = CommonEventTable();
        MainInterpreter() = MainInterpreterState();
        DataFolderPath = savedFolder_;
        System().SceneNumber = savedScene_;
    }

    test::ReportRecorder reports;
    test::DemoGameFolder demo;
    bool made = false;

  private:
    std::string savedFolder_;
    int32_t savedScene_;
};

TEST_F(DemoMaps, EveryMapSetsUpWithoutAReport) {
    ASSERT_TRUE(made);
    ASSERT_TRUE(LoadGameDat("Game.dat"));
    ASSERT_TRUE(LoadGameDatabases());
    TheCurrentMap() = CurrentMap();
    CurrentMap& map = TheCurrentMap();
    // Checked before the first SetUpMap call: the tilesets must be there as soon as the databases
    // are loaded and the map object is new.
    ASSERT_GT(map.tilesets.count(), 0);
    // Each data entry of type 0 in the system database is one map, so the ids run from 0 to count
    // - 1. At least 3 are needed because the other tests set up map 2.
    const int32_t count = SystemDatabase().GetDbDataCount(0);
    ASSERT_GE(count, 3);
    for (int32_t id = 0; id < count; ++id) {
        EXPECT_TRUE(map.SetUpMap(id)) << id;
        EXPECT_EQ(System().SceneNumber, 1);
        EXPECT_FALSE(map.tileAttributes.empty()) << id;
        EXPECT_FALSE(map.baseTileFile.empty()) << id;
    }
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DemoMaps, TheMeadowLoopsWithTheBreezeAndTheClouds) {
    ASSERT_TRUE(made);
    ASSERT_TRUE(LoadGameDat("Game.dat"));
    ASSERT_TRUE(LoadGameDatabases());
    TheCurrentMap() = CurrentMap();
    CurrentMap& map = TheCurrentMap();
    auto sound = std::make_unique<RecordingSound>();
    RecordingSound& requests = *sound;
    // The unique_ptr moves but the recorder stays at its address, so requests remains a valid
    // reference. It has to be read before previous is put back, because that assignment destroys
    // the recorder.
    auto previous = std::exchange(Services().sound, std::move(sound));
    ASSERT_TRUE(map.SetUpMap(2));
    map.PlayMapSounds();
    EXPECT_EQ(requests.played, (std::vector<std::pair<int, int32_t>>{{0, -1}, {1, 0}}));
    Services().sound = std::move(previous);
    EXPECT_EQ(map.loopX, 1);
    EXPECT_EQ(map.loopY, 0);
    EXPECT_EQ(MainInterpreter().parallaxSettings[0], 0);
    // The path runs across the seam: the west end wraps to the east.
    EXPECT_TRUE(map.IsInsideMap(-1, 15));
    EXPECT_TRUE(map.IsPassable(-1, 13, 4));
    EXPECT_TRUE(map.IsPassable(0, 13, 6));
    // The camera is not held at the map's edge.
    map.ScrollCameraLeft(640);
    // The whole 640 pixels are taken off, with no clamp at 0.
    EXPECT_EQ(map.cameraX, -640);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DemoMaps, AMissingMapFileEndsTheGame) {
    ASSERT_TRUE(made);
    ASSERT_TRUE(LoadGameDat("Game.dat"));
    ASSERT_TRUE(LoadGameDatabases());
    // Changes the loaded database in memory, so it must follow LoadGameDatabases, which would
    // otherwise read the demo's own file name over it.
    ASSERT_TRUE(SystemDatabase().SetDbStringValue(0, 2, 0, "MapData/Gone.map"));
    TheCurrentMap() = CurrentMap();
    // Map 0 still sets up, which shows that the failure below comes from entry 2 alone and not
    // from the edited database as a whole.
    EXPECT_TRUE(TheCurrentMap().SetUpMap(0));
    EXPECT_FALSE(TheCurrentMap().SetUpMap(2));
    EXPECT_EQ(System().SceneNumber, -1);
    EXPECT_EQ(reports.messageBoxes().size(), 1u);
}

}  // namespace
}  // namespace vorn
