// The demo's events that read keys, files and the hero's position, run on
// the game's interpreter with scripted keys, from the written game folder
// (plain and packed).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/commands/event_start_commands.h"
#include "game/commands/flow_commands.h"
#include "game/core/common_event_runner.h"
#include "game/core/event_interpreter.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_file.h"
#include "media/file/archive.h"
#include "media/media.h"
#include "platform/text/text.h"
#include "tests/game/core/input_fixture.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"
#include "tests/support/demo_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// Runs village pages and the common events on real interpreters and checks them through the
// variables they leave behind. Each test runs twice, once on a plain game folder and once on a
// packed one. Keys come from a scripted device: a test sets padAndKeys, calls PollInput and then
// runs the interpreter, in that order, for the page to see the key. Variables are addressed by a
// base plus their number, so number 10 is 2000010 and string 3 is 3000003.
constexpr int32_t kV0 = 2000000, kS0 = 3000000;
constexpr int kPadLeft = 2, kPadRight = 4;

class DemoEvents : public ::testing::TestWithParam<bool> {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;
    std::unique_ptr<test::DemoGameFolder> demo;
    // Borrowed from devices, so it must not be used once TearDown has reset that.
    test::ScriptedDevices* dev = nullptr;
    std::unique_ptr<test::ScopedScriptedDevices> devices;
    MapData village;

    void SetUp() override {
        demo = std::make_unique<test::DemoGameFolder>(GetParam());
        ASSERT_TRUE(demo->Written());
        // Game.dat comes first because it holds the archive key, which must be set before the
        // common events and the map are read from a packed folder.
        ASSERT_TRUE(LoadGameDat("Game.dat"));
        SetArchiveExtension("vorn");
        SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
        ASSERT_TRUE(CommonEvents().LoadCommonEventFile(kCommonEventFileName));
        ASSERT_TRUE(LoadMapFile(village, "Data\\", "MapData\\Village.map"));
        InstallEventStartCommands();
        devices = std::make_unique<test::ScopedScriptedDevices>();
        dev = devices->get();
    }
    void TearDown() override {
        devices.reset();
        BasicData() = GameBasicData();
        demo.reset();
        // Checked last, so a report raised anywhere in the test or while loading makes it fail.
        EXPECT_TRUE(reports.errorBoxes().empty());
        EXPECT_TRUE(reports.messageBoxes().empty());
    }

    const std::vector<EventCommand>& Page(int32_t id) { return test::FirstPageOf(village, id); }
    static int32_t V(int32_t n) { return Variables().ReadVariable(kV0 + n); }
    static std::string S(int32_t n) { return Variables().ReadStringVariable(kS0 + n); }
};

TEST_P(DemoEvents, TheGirlWaitsForWhichWay) {
    // Right answers 6 and adds a win, left answers 4 and adds none, so the wins read 1, 1, 2. The
    // count carries over because the variables outlive each round's interpreter.
    for (auto [pad, answer, wins] : {std::tuple{kPadRight, 6, 1}, {kPadLeft, 4, 1}, {kPadRight, 6, 2}}) {
        EventInterpreter it;
        it.StartInterpreterCopy(Page(1), 1, -1);
        // Three frames without a key show that the page stays at its key wait and does not run
        // past it.
        dev->padAndKeys = 0;
        for (int frame = 0; frame < 3; ++frame) {
            PollInput();
            it.RunInterpreter();
        }
        EXPECT_EQ(it.waitingForKey, 1);
        dev->padAndKeys = pad;
        PollInput();
        it.RunInterpreter();
        EXPECT_EQ(V(10), answer);
        PollInput();
        it.RunInterpreter();
        EXPECT_FALSE(it.IsInterpreterRunning());
        EXPECT_EQ(V(11), wins);
    }
}

std::vector<std::string>& Shown() {
    // The recording handler captures nothing, so it reaches the list through this static. The list
    // outlives a test, which is why the test clears it before use.
    static std::vector<std::string> shown;
    return shown;
}

TEST_P(DemoEvents, TheSignpostReadsTheLetterALineAtATime) {
    // Messages record the line they would show; the loop is the game's own.
    Shown().clear();
    RegisterCommandHandler(101, [](EventInterpreter& it) {
        Shown().push_back(it.GetStringVariable(kS0 + 3));
        return true;
    });
    RegisterCommandHandler(170, DoLoopStart);
    RegisterCommandHandler(171, DoBreakLoop);
    RegisterCommandHandler(498, DoLoopEnd);
    EventInterpreter it;
    it.StartInterpreterCopy(Page(2), 2, -1);
    // One call runs the whole page, loop included, as the recording handler never makes it wait
    // for a message to close.
    it.RunInterpreter();
    EXPECT_FALSE(it.IsInterpreterRunning());
    const std::vector<std::string> lines = {"", text::Sjis("長老より村の者たちへ"), text::Sjis("池の魚を釣りすぎぬこと。"),
                                            text::Sjis("夜の森には入らぬこと。"),
                                            text::Sjis("困ったときは小屋を訪ねること。")};
    EXPECT_EQ(Shown(), lines);  // the signpost's own line first, before any is read
    EXPECT_EQ(S(2), "");
}

TEST_P(DemoEvents, AParallelCommonEventCountsTheHerosSteps) {
    CommonEventRunnerList runners;
    runners.Build();
    ASSERT_FALSE(runners.runners.empty());
    auto step = [&](int32_t x, int32_t y) {
        // Positions are kept in half cells, so cell 12 is stored as 24.
        world.map.characters[kHeroId].halfX = 2 * x;
        world.map.characters[kHeroId].halfY = 2 * y;
        runners.RunAll();
    };
    // The first call only gives the counter a place to compare with, and standing still adds
    // nothing. Of the four calls after the check, the second repeats its cell, which leaves three
    // steps.
    step(12, 9);
    step(12, 9);
    EXPECT_EQ(V(15), 0);
    step(12, 8);
    step(12, 8);
    step(13, 8);
    step(13, 9);
    EXPECT_EQ(V(15), 3);
}

INSTANTIATE_TEST_SUITE_P(PlainAndPacked, DemoEvents, ::testing::Bool());

}  // namespace
}  // namespace vorn
