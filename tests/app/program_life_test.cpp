// The whole program in this process on the media library's doubles (the
// window double, the presenter double, a fake clock): the start-flag
// protocol of "Game.ini" and returns to the title. The library's end leaves
// flags behind that later starts in this program live with, so this file's
// name keeps it after the other library users.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_modules.h"
#include "app/program.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/presentation/font_set.h"
#include "game/presentation/picture_list.h"
#include "media/base/hooks.h"
#include "media/media.h"
#include "platform/clock/clock.h"
#include "platform/ddraw/presenter.h"
#include "platform/text/text.h"
#include "platform/window/fake_window.h"
#include "tests/app/game_edits.h"
#include "tests/support/app/quiet_modules.h"
#include "tests/support/log_lines.h"
#include "tests/support/made_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// Keys by poll: the script sees the poll number and may press keys or act.
struct PolledKeys : InputDevices {
    std::function<void(int poll, KeyBuffer& keys)> script;
    int polls = 0;
    bool Active() override { return true; }
    void ReadKeys(KeyBuffer& out) override {
        out = {};
        if (script) script(polls, out);
        ++polls;
    }
    int PadAndKeys() override { return 0; }
    int Pad() override { return 0; }
    void MousePoint(int& x, int& y) override { x = y = 0; }
    int MouseButtons() override { return 0; }
    int MouseWheel() override { return 0; }
    double WindowRate() override { return 1.0; }
};

// A settings file in a window with sound and music, with the start flag.
std::string IniText(int start) {
    GameIniValues v;
    v.start = start;
    v.window = 1;
    v.seAndBgm = 3;
    return FormatGameIniText(v);
}

class ProgramLife : public testing::Test {
  protected:
    ProgramLife() : cwd_(dir.path()) {
        std::string error;
        EXPECT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
        fake.SetDesktop({1280, 1024, 32});
        Hooks() = LibraryHooks{};
        test::InstallQuietModules();
        app::InstallGameModules();
        auto keys = std::make_unique<PolledKeys>();
        keys_ = keys.get();
        previousDevices_ = SetInputDevices(std::move(keys));
    }
    ~ProgramLife() override {
        SetInputDevices(std::move(previousDevices_));
        test::InstallQuietModules();
        Hooks() = LibraryHooks{};
        SoftModeFlag = 0;
        WindowModeFlag = 1;
        FrameSkip = 0;
        TestPlayFlag = 0;
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        SetAlwaysRunFlag(0);
    }
    std::string game() const { return dir.path() + "/game"; }
    std::string Ini() const { return test::ReadFile(game() + "/Game.ini"); }
    int Run() { return app::RunProgram({game(), ""}); }
    // Closes the window at the given poll.
    void CloseAt(int poll) {
        keys_->script = [this, poll](int p, KeyBuffer&) {
            if (p == poll) fake.UserClose();
        };
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> out;
        for (const auto& b : fake.Snapshot().boxes) out.push_back(text::Cp932ToUtf8(b.text));
        return out;
    }

    test::TempDir dir;
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow_{fake};
    ddraw::FakePresenter presenter;
    ddraw::ScopedPresenter scopedPresenter_{presenter};
    clock::FakeClock clock_;
    clock::ScopedClock scopedClock_{clock_};
    PolledKeys* keys_ = nullptr;
    std::unique_ptr<InputDevices> previousDevices_;

  private:
    test::ScopedCwd cwd_;
};

TEST_F(ProgramLife, FirstStartTellsOfTheThreeDModeAndEndsWithStartZero) {
    CloseAt(5);
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("「3Dモード」"), std::string::npos) << boxes[0];
    const GameIniValues ini = ParseGameIniText(Ini());
    EXPECT_EQ(ini.start, 0);
    EXPECT_EQ(ini.soft, 0);
    EXPECT_EQ(ini.window, 1);
}

TEST_F(ProgramLife, ALeftoverStartFlagStartsInSoftwareModeWhichStays) {
    dir.Write("game/Game.ini", IniText(1));
    CloseAt(5);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(BoxTexts().empty()) << "no first-start message";
    GameIniValues ini = ParseGameIniText(Ini());
    EXPECT_EQ(ini.start, 0);
    EXPECT_EQ(ini.soft, 1);
}

TEST_F(ProgramLife, AFailedStartLeavesStartOneForTheNextStart) {
    dir.Write("game/Game.ini", IniText(0));
    fake.FailNextCreate();
    EXPECT_EQ(Run(), 1);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "起動に失敗しました\nウインドウを作成できませんでした") << "the reason under the line";
    EXPECT_EQ(ParseGameIniText(Ini()).start, 1) << "the next start takes the software branch";
}

TEST_F(ProgramLife, TwoReturnsToTheTitleReloadTheDatabasesAndLeakNoGraph) {
    dir.Write("game/Game.ini", IniText(0));
    const int loadsBefore = app::DatabaseLoadCount();
    std::vector<int> graphs;
    keys_->script = [&](int p, KeyBuffer& keys) {
        if (p == 10 || p == 20 || p == 30) graphs.push_back(GetGraphNum());
        if (p == 10 || p == 20) keys[kScanF12] = 1;
        if (p == 30) fake.UserClose();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(app::DatabaseLoadCount() - loadsBefore, 3) << "once at start-up, once per return";
    ASSERT_EQ(graphs.size(), 3u);
    EXPECT_EQ(graphs[1], graphs[0]);
    EXPECT_EQ(graphs[2], graphs[0]);
}

// In a test play, which keeps a log: the log says why, on a line of its
// own with no empty line after it.
TEST_F(ProgramLife, ASceneNumberWithNoSceneEndsTheGame) {
    dir.Write("game/Game.ini", IniText(0));
    int frames = 0;
    app::Modules().updateHero = [&] {
        if (++frames == 3) System().SceneNumber = 7;
    };
    keys_->script = [this](int p, KeyBuffer&) {
        if (p == 200) fake.UserClose();  // only if the scene number were taken as play
    };
    EXPECT_EQ(app::RunProgram({game(), "Test_Of_Main"}), 0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ParseGameIniText(Ini()).start, 0) << "the shutdown ran";
    const std::string log = test::ReadFile(game() + "/Log.txt");
    EXPECT_TRUE(test::StandsOnceAsALogLine(log, "scene number 7 has no scene; the game ends"));
}

// A file the game needs on the way, not at start-up: its box, then the end
// through the normal shutdown, with the status of a game its data ended.
TEST_F(ProgramLife, AFileMissingWhenNeededEndsTheGameWithStatusOne) {
    dir.Write("game/Game.ini", IniText(0));
    struct Case {
        const char* name;
        const char* file;  // removed at this poll (-1: before the start)
        int poll;
        const char* box;
    } cases[] = {
        {"the start map", "game/Data/MapData/Village.map", -1, "マップファイル"},
        // Removed in play; the return to the title loads the databases again.
        {"a database at the title", "game/Data/BasicData/DataBase.project", 10,
         "データベースファイル読み込みに失敗"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys_->script = [&](int p, KeyBuffer& keys) {
            if (p == c.poll) std::filesystem::remove(dir.path() + "/" + c.file);
            if (p == 10 && c.poll == 10) keys[kScanF12] = 1;
            if (p == 300) fake.UserClose();  // only if the game went on
        };
        if (c.poll < 0) std::filesystem::remove(dir.path() + "/" + c.file);
        const size_t boxesBefore = BoxTexts().size();
        EXPECT_EQ(Run(), 1);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_NE(boxes.back().find(c.box), std::string::npos) << boxes.back();
        EXPECT_EQ(ParseGameIniText(Ini()).start, 0) << "the shutdown ran";
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
    }
}

// A save loaded into the running game: every graph of the library goes
// (one the game made before the load among them) and the message icons are
// loaded again at once; the rest comes back with the next frames.
TEST_F(ProgramLife, ALoadedSaveDeletesEveryGraphAndLoadsTheIconsAgain) {
    dir.Write("game/Game.ini", IniText(0));
    // Saves slot 1, marks V[7] (which the save does not hold), loads slot 1.
    test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nraw 220 0 1\nset V[7] = 1\nwait 2\nraw 220 1 1\n");
    int stray = -1;
    std::vector<int> iconsBefore;
    bool checked = false;
    keys_->script = [&](int p, KeyBuffer&) {
        const std::vector<std::vector<int32_t>>& banks = Variables().banks;
        if (stray < 0 && !banks.empty() && banks[0].size() > 7 && banks[0][7] == 1) {
            stray = MakeGraph(4, 4, 0);
            iconsBefore = MessageFonts().iconHandles;
        } else if (stray >= 0 && !checked && MainInterpreter().sv25 == 1) {
            checked = true;
            int w = 0, h = 0;
            EXPECT_EQ(GetGraphSize(stray, &w, &h), -1) << "the graph made before the load is gone";
            const std::vector<int>& icons = MessageFonts().iconHandles;
            int loaded = 0;
            for (size_t i = 0; i < icons.size(); ++i) {
                if (icons[i] <= 0) continue;
                ++loaded;
                EXPECT_EQ(GetGraphSize(icons[i], &w, &h), 0) << "icon " << i;
                if (i < iconsBefore.size()) {
                    EXPECT_NE(icons[i], iconsBefore[i]) << "icon " << i << " loaded again";
                }
            }
            EXPECT_EQ(loaded, 3) << "the demo's three icons";
            fake.UserClose();
        }
        if (p == 3000) fake.UserClose();
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(checked) << "the save was loaded";
}

TEST_F(ProgramLife, TheFirstFramesSetUpTheStartMapAndRunTheStartingEvent) {
    dir.Write("game/Game.ini", IniText(0));
    CloseAt(20);
    EXPECT_EQ(Run(), 0);
    // The start position of the demo is map 0, cell (12, 9).
    EXPECT_EQ(TheCurrentMap().mapId, 0);
    EXPECT_GT(TheCurrentMap().GetMapWidth(), 0);
    EXPECT_EQ(CurrentHero().x, 24);
    EXPECT_EQ(CurrentHero().y, 18);
    EXPECT_EQ(CurrentHero().graphicFile, BasicData().String(kStringHeroGraphic));
    // The auto-run common event marked itself done and shows its banner.
    ASSERT_GT(Variables().banks[0].size(), 9u);
    EXPECT_EQ(Variables().banks[0][9], 1);
    ASSERT_FALSE(Pictures().pictures.empty());
    EXPECT_EQ(Pictures().pictures.front().number, 1);
}

}  // namespace
}  // namespace vorn
