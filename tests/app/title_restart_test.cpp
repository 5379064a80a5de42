/*
 * Runs the restart to the title against the fixture's recording host and checks what it resets,
 * what it carries over and when it fails. Each test first dirties global state, such as the system
 * records, the generator or the replay log, then calls the restart and reads that state back. The
 * first-pass flag goes in by reference and comes back cleared, so a test that restarts again sets
 * it anew.
 */
#include "app/title_restart.h"

#include "game/core/game_random.h"
#include "game/core/message_box.h"
#include "game/core/variable_store.h"
#include "tests/app/app_fixture.h"

namespace vorn {
namespace {

class TitleRestartTest : public test::AppTest {
  protected:
    TitleRestartTest() {
        LogModules();
        // The variable database file is not there: its box is only counted.
        previousBox_ = SetMessageBoxSink([this](const std::string&, const std::string&, MessageBoxButtons) { ++boxes; });
    }
    // The sink captures this fixture, so the earlier one goes back before the fixture dies. The
    // replay log is global and would carry its entries into the next test.
    ~TitleRestartTest() override {
        SetMessageBoxSink(std::move(previousBox_));
        ReplayLog = InputLog(0);
    }
    int boxes = 0;
    MessageBoxSink previousBox_;
};

TEST_F(TitleRestartTest, RebuildsThePlayRecordsAndStopsTheSound) {
    System().workImage1 = 41;
    System().workImage2 = 42;
    System().restartFlag = 1;
    MainInterpreter().playSeconds = 99;
    Variables().strings.assign(3, "x");
    // Set outside the records being rebuilt, so the 2 must turn up again in the fresh
    // interpreter's frameSkipMode.
    FrameSkip = 2;
    bool firstPass = true;
    ASSERT_TRUE(app::TitleRestart(firstPass));
    EXPECT_FALSE(firstPass);
    EXPECT_EQ(host.Calls("playGameSound"),
              (std::vector<std::string>{"playGameSound 0 -1 0 0", "playGameSound 1 -1 0 0", "playGameSound 2 -1 0 0"}));
    EXPECT_EQ(host.Calls("DeleteGraph"), (std::vector<std::string>{"DeleteGraph 41", "DeleteGraph 42"}));
    EXPECT_EQ(host.Calls("DeleteAllSounds").size(), 1u);
    EXPECT_EQ(System().SceneNumber, 1);
    EXPECT_EQ(System().restartFlag, 0) << "a fresh state";
    EXPECT_EQ(System().transitionRemaining, 20);
    EXPECT_EQ(MainInterpreter().playSeconds, 0);
    EXPECT_EQ(MainInterpreter().frameSkipMode, 2);
    EXPECT_FLOAT_EQ(MainInterpreter().gameSpeed, 0.34f);
    EXPECT_EQ(Variables(), VariableStore());
    EXPECT_EQ(System().informationDisplayMode, 0);
    TestPlayFlag = 1;
    firstPass = true;  // no databases to load here
    ASSERT_TRUE(app::TitleRestart(firstPass));
    EXPECT_EQ(System().informationDisplayMode, 1) << "test play shows the status";
}

TEST_F(TitleRestartTest, AMissingDatabaseOnALaterPassEndsTheGame) {
    // With the flag false the restart loads the databases, which are absent here.
    bool firstPass = false;
    EXPECT_FALSE(app::TitleRestart(firstPass));
    EXPECT_GE(boxes, 1);
}

TEST_F(TitleRestartTest, AReplayKeepsItsLogAndStartsFromItsSeed) {
    bool firstPass = true;
    ReplayFlag = 1;
    InputLog log(0x1234567u);
    log.RecordInputFrame(InputFrame{.up = 1});
    ReplayLog = log;
    // A state other than the log's seed, so reading 0x1234567 afterwards proves the restart
    // reseeded.
    GameRandom(kGameRandomSet, 5);
    ASSERT_TRUE(app::TitleRestart(firstPass));
    EXPECT_EQ(ReplayLog.kinds, log.kinds);
    EXPECT_EQ(GameRandom(kGameRandomRead, 0), 0x1234567u);

    // A log without a seed leaves the generator as it is.
    firstPass = true;
    ReplayLog = log;
    ReplayLog.kinds.clear();
    ReplayLog.values.clear();
    GameRandom(kGameRandomSet, 77);
    ASSERT_TRUE(app::TitleRestart(firstPass));
    EXPECT_EQ(GameRandom(kGameRandomRead, 0), 77u);

    // Not replaying: a fresh log seeded with the generator's state.
    ReplayFlag = 0;
    firstPass = true;
    ASSERT_TRUE(app::TitleRestart(firstPass));
    ASSERT_EQ(ReplayLog.kinds.size(), 1u);
    EXPECT_EQ(ReplayLog.kinds[0], kLogSeed);
    // The 77 set in the step before is still the generator's state, so these steps depend on their
    // order.
    EXPECT_EQ(static_cast<uint32_t>(ReplayLog.values[0]), 77u);
}

}  // namespace
}  // namespace vorn
