// The demo's dialogue events on the interpreter, the commands and both
// windows, frame by frame with scripted keys, over the windows' recording
// doubles.
#include <gtest/gtest.h>

#include <memory>

#include "game/commands/event_start_commands.h"
#include "game/commands/flow_commands.h"
#include "game/commands/message_commands.h"
#include "game/core/system_state.h"
#include "game/presentation/presentation_install.h"
#include "game/core/variable_store.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_file.h"
#include "media/file/archive.h"
#include "media/media.h"
#include "platform/text/text.h"
#include "tests/game/presentation/window_fixture.h"
#include "tests/support/demo_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// Plays the talk events of the demo's village map frame by frame. A test starts a page on talker,
// and each Step runs the interpreters first and the windows last, so what the player chooses in a
// frame reaches the page on the next one. SetUp fills the global command table and variables that
// both interpreters share. TearDown hands the saved presentation services back before the base
// fixture takes itself down.
class DemoDialogue : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        demo = std::make_unique<test::DemoGameFolder>();
        ASSERT_TRUE(demo->Written());
        ASSERT_TRUE(LoadMapFile(village, "Data\\", "MapData\\Village.map"));
        ClearCommandHandlers();
        InstallEventStartCommands();
        InstallFlowAndMediaCommands();
        InstallMessageCommands();
        System().SceneNumber = 1;
        savedPresentation_ = std::move(Services().presentation);
        InstallPresentationServices();  // the escape codes as the game expands them
    }
    void TearDown() override {
        Services().presentation = std::move(savedPresentation_);
        ClearCommandHandlers();
        BasicData() = GameBasicData();
        demo.reset();
        WindowTest::TearDown();
    }
    const std::vector<EventCommand>& Page(int32_t id) { return test::FirstPageOf(village, id); }
    // One frame: the talker, the parallel lookout (started again when it
    // ends, as a parallel page is), then the windows.
    void Step(const test::Keys& keys = {}) {
        talker.RunInterpreter();
        if (lookoutOn) {
            // An interpreter that has reached the end of its page is loaded with a new copy, which
            // runs in this same frame.
            if (!lookout.IsInterpreterRunning()) lookout.StartInterpreterCopy(Page(12), 12, -1);
            lookout.RunInterpreter();
        }
        Frame(keys);
    }
    static int32_t V(int32_t n) { return Variables().ReadVariable(2000000 + n); }

    std::unique_ptr<test::DemoGameFolder> demo;
    MapData village;
    EventInterpreter talker, lookout;
    bool lookoutOn = false;

private:
    std::unique_ptr<PresentationServices> savedPresentation_;
};

TEST_F(DemoDialogue, TheNoticeClosesByItself) {
    talker.StartInterpreterCopy(Page(9), 9, -1);
    int frames = 0;
    do {
        Step();
        // The cap turns a notice that never closes into a failure instead of an endless loop.
        ASSERT_LT(++frames, 400);
    } while (talker.IsInterpreterRunning());
    // Some forty shown bytes at two thirds of a byte a frame.
    EXPECT_GE(frames, 66) << "written out slowly first";
    EXPECT_FALSE(TheMessageWindow().shown);
}

TEST_F(DemoDialogue, TheTravellerSkipsTheEmptyItemAndTakesTheExits) {
    struct Case {
        test::Keys keys;
        const char* answer;
    };
    test::Keys left, right;
    left.left = true;
    right.right = true;
    for (const Case& c : {Case{left, "西か。夕日を追いかけるのも悪くない。"}, Case{right, "東か。朝日に向かって歩こう。"},
                          Case{test::Down(), "海か。いいね、魚が食べたかったんだ。"}}) {
        SCOPED_TRACE(c.answer);
        // Without this the wait below could see the choice window left by the case before and
        // press the key too early.
        DestroyDialogueWindows();
        talker.StartInterpreterCopy(Page(10), 10, -1);
        for (int i = 0; i < 40 && !(TheChoiceWindow().shown && TheChoiceWindow().inputDelay <= 0); ++i) Step();
        ASSERT_TRUE(TheChoiceWindow().shown);
        EXPECT_TRUE(TheMessageWindow().shown);
        Step(c.keys);
        // Left and right answer the choice at once. Down only moves the cursor, so that case needs
        // a decision key as well.
        if (c.keys.direction == 2) {
            EXPECT_EQ(TheChoiceWindow().cursor, 2) << "past the empty item";
            Step(test::Decision());
        }
        // The talker ran before the windows in the last step, so it takes the branch for the
        // answer only now.
        Step();
        EXPECT_EQ(System().lastMessageText, text::Sjis(c.answer));
        // The decision key is held back until the message waits for it; the step after it lets the
        // page run to its end.
        for (int i = 0; i < 60 && !TheMessageWindow().waiting; ++i) Step();
        Step(test::Decision());
        Step();
        EXPECT_FALSE(talker.IsInterpreterRunning());
    }
}

TEST_F(DemoDialogue, TheLookoutClosesTheSleepyVillagerAfterThreeSeconds) {
    lookoutOn = true;
    talker.StartInterpreterCopy(Page(11), 11, -1);
    Step();
    ASSERT_TRUE(TheMessageWindow().shown);
    ASSERT_EQ(V(25), 1);
    int frames = 0;
    while (TheMessageWindow().shown) {
        Step();
        ASSERT_LT(++frames, 400);
    }
    // Three seconds at 60 frames a second are 180 frames; the bounds leave a little room for the
    // order in which page, lookout and windows notice each other.
    EXPECT_GE(frames, 179);
    EXPECT_LE(frames, 183);
    // The window closed after the talker's turn, so the page needs one more frame to go on and
    // finish.
    Step();
    EXPECT_FALSE(talker.IsInterpreterRunning());
    EXPECT_EQ(V(25), 0);
}

}  // namespace
}  // namespace vorn
