/*
 * Drives the game screen's play loop with scripted input and recorded host calls, and checks how
 * it ends. Tests steer the loop through module hooks, flags or a message limit set before
 * RunPlayLoop, then read the global state it leaves. A separate test checks which font files a
 * folder yields, and in what order.
 */
#include <filesystem>

#include "app/font_registry.h"
#include "app/game_screen.h"
#include "tests/app/app_fixture.h"
#include "tests/game/core/input_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

class PlayLoop : public test::AppTest {
  protected:
    PlayLoop() {
        LogModules();
        auto scripted = std::make_unique<test::ScriptedDevices>();
        previous_ = SetInputDevices(std::move(scripted));
        ResetInputPollMemory();
        host.endAfterMessages = 1000;  // a loop that never ends fails instead of hanging
        System().SceneNumber = 1;
        mapId = 0;
    }
    ~PlayLoop() override {
        // The devices and the poll memory outlive the fixture, so both are put back for later
        // tests.
        SetInputDevices(std::move(previous_));
        ResetInputPollMemory();
    }
    std::unique_ptr<InputDevices> previous_;
};

TEST_F(PlayLoop, ASceneChangeInTheFrameStepClosesBothWindowsAndReturns) {
    for (int32_t scene : {0, -1, 7}) {
        SCOPED_TRACE(scene);
        int frames = 0;
        app::Modules().updateHero = [&] {
            // Changing the scene in the third update must let no fourth one start, so the count
            // stays 3.
            if (++frames == 3) System().SceneNumber = scene;
        };
        // The pass before left an ending scene number and its recorded calls; uncleared, the close
        // counts would add up.
        System().SceneNumber = 1;
        host.calls.clear();
        app::GameScreen screen;
        screen.RunPlayLoop();
        EXPECT_EQ(frames, 3);
        EXPECT_EQ(System().SceneNumber, scene);
        EXPECT_EQ(host.Calls("closeMessageWindow").size(), 1u);
        EXPECT_EQ(host.Calls("closeChoiceWindow").size(), 1u);
    }
}

TEST_F(PlayLoop, TheEndOfTheApplicationLeavesTheWindowsAsTheyAre) {
    host.endAfterMessages = 4;
    app::GameScreen screen;
    screen.RunPlayLoop();
    EXPECT_EQ(host.Calls("updateHero").size(), 4u);
    EXPECT_TRUE(host.Calls("closeMessageWindow").empty());
    EXPECT_EQ(System().SceneNumber, 1);
}

TEST_F(PlayLoop, AStoppedReplayGoesBackToTheTitleBeforeTheNextFrame) {
    ReplayFlag = 1;
    ReplayStopRequest = 1;
    app::GameScreen screen;
    screen.RunPlayLoop();
    EXPECT_TRUE(host.Calls("updateHero").empty());
    EXPECT_EQ(System().SceneNumber, 0);
    EXPECT_EQ(ReplayFlag, 0);
    EXPECT_EQ(ReplayStopRequest, 0);
    EXPECT_EQ(host.Calls("closeChoiceWindow").size(), 1u);
}

TEST_F(PlayLoop, TheFrameTimeHistoryHoldsEachUpdateTime) {
    int frames = 0;
    app::Modules().updateMap = [&] {
        // Newest time first: after five frames the history reads 3, 3, 3, 3, 7.
        host.Advance(frames == 0 ? 7 : 3);
        if (++frames == 5) System().SceneNumber = 0;
    };
    app::GameScreen screen;
    screen.RunPlayLoop();
    EXPECT_EQ(System().frameTimes[0], 3);
    EXPECT_EQ(System().frameTimes[3], 3);
    EXPECT_EQ(System().frameTimes[4], 7) << "the first frame, four frames back";
}

TEST(FontFiles, TrueTypeFilesThenCollectionsInAnyCase) {
    test::TempDir dir;
    // Case is ignored in names too: a.TTF precedes C.ttf, though bytewise "C" sorts first. "fttf"
    // lacks the dot, and g.ttf is a folder.
    for (const char* name : {"b.ttc", "C.ttf", "a.TTF", "d.txt", "e.TTC", "fttf"}) dir.Write(name, "x");
    dir.MakeDir("g.ttf");
    EXPECT_EQ(app::FontFilesIn(dir.path()), (std::vector<std::string>{"a.TTF", "C.ttf", "b.ttc", "e.TTC"}));
    EXPECT_TRUE(app::FontFilesIn(dir.path() + "/none").empty());
}

}  // namespace
}  // namespace vorn
