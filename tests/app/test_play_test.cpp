/*
 * Presses function keys, draws debug frames and formats status texts against a fake host that
 * writes down the calls it gets as lines such as "Text 0 0 Ev". A test sets the global input,
 * flags and stores, runs one handler, then reads the host's lines by their prefix or the
 * interpreter's fields. Since the host's list only grows, a test that counts calls afresh clears
 * it first. Key counters, drawn frames and the clock carry over between calls within a test, so
 * the order of steps decides the numbers expected.
 */
#include "app/test_play.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/system_variables.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "platform/text/text.h"
#include "tests/app/app_fixture.h"

namespace vorn {
namespace {

using test::AppTest;

class TestPlay : public AppTest {
  protected:
    // One key press as a single frame sees it: the other keys are cleared first so the handler
    // meets this one alone, and the state is cleared again so that a later direct call does not
    // repeat it.
    void Press(int key) {
        InputState& in = CurrentInputState();
        in.functionPressed = {};
        in.functionPressed[key] = 1;
        app::HandleFunctionKeys();
        in.functionPressed = {};
    }
};

// F5 steps a mode of its own, not the one in force: from a start mode of 2 the first press gives
// 1, where stepping on from 2 would give 0. The setting FrameSkip follows the last press.
TEST_F(TestPlay, F5CyclesFromModeOneWhateverTheStartMode) {
    SetFrameSkipMode(2);  // as "Game.ini" FrameSkip=2 sets it
    std::vector<int> modes;
    std::vector<float> speeds;
    for (int i = 0; i < 4; ++i) {
        Press(kKeyF5);
        modes.push_back(MainInterpreter().frameSkipMode);
        speeds.push_back(MainInterpreter().gameSpeed);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(speeds, (std::vector<float>{0.5f, 0.34f, 1.0f, 0.5f}));
    EXPECT_EQ(FrameSkip, 1);
}

// Each F8 puts in force the mode F5 last chose, over whatever was set since. Before any F5 that is
// 0, so the 2 is dropped; later F5 chose 1, so the 0 set after it gives way to 1.
TEST_F(TestPlay, F8SwitchesTheDisplayAndPutsTheF5ModeBack) {
    SetFrameSkipMode(2);  // an event wrote system variable 33
    Press(kKeyF8);
    EXPECT_EQ(System().informationDisplayMode, 1);
    EXPECT_EQ(MainInterpreter().frameSkipMode, 0);
    Press(kKeyF5);
    SetFrameSkipMode(0);
    Press(kKeyF8);
    EXPECT_EQ(System().informationDisplayMode, 0);
    EXPECT_EQ(MainInterpreter().frameSkipMode, 1);
}

TEST_F(TestPlay, F4CyclesTheWindowSize) {
    host.desktopWidth = 1920;
    host.desktopHeight = 1040;  // without the panel
    for (int soft : {0, 1}) {
        SCOPED_TRACE(soft);
        // Without this the second round would go on from where the first left the cycle, and not
        // begin with the fitted size.
        app::ResetTestPlayCounters();
        SoftModeFlag = soft;
        host.calls.clear();
        for (int i = 0; i < 4; ++i) Press(kKeyF4);
        // Fit: 1040 / 480 = 2.1666 is below 1920 / 640 = 3.0 by more than 0.1.
        const std::string fit = "Rate " + std::to_string(1040 / 480.0 - 0.04);
        // The half size is a step only with SoftModeFlag 0, a cycle of three; with 1 the cycle has
        // two steps. The fitted rate is 1040 / 480 - 0.04, about 2.1267.
        if (soft == 0)
            EXPECT_EQ(host.Calls("Rate"), (std::vector<std::string>{fit, "Rate 0.500000", "Rate 1.000000", fit}));
        else
            EXPECT_EQ(host.Calls("Rate"), (std::vector<std::string>{fit, "Rate 1.000000", fit, "Rate 1.000000"}));
    }
}

TEST_F(TestPlay, F12GoesBackToTheTitleInEveryRun) {
    System().SceneNumber = 1;
    Press(kKeyF12);
    EXPECT_EQ(System().SceneNumber, 0);
}

TEST_F(TestPlay, F9ListsVariablesInTestPlayOnly) {
    Press(kKeyF9);
    EXPECT_TRUE(host.Calls("WaitKey").empty());
    TestPlayFlag = 1;
    Press(kKeyF9);
    EXPECT_EQ(host.Calls("WaitKey").size(), 1u);
    EXPECT_EQ(host.Calls("Text 0 0 Ev").size(), 1u);
}

TEST_F(TestPlay, F9ListsTheBanksTheStoreHolds) {
    TestPlayFlag = 1;
    SystemDatabase() = Database();
    SystemDatabase().types.assign(16, DbTypeData());  // one data each
    SystemDatabase().definitions.assign(16, DbTypeDef());
    Variables() = VariableStore();
    // Picks the variable bank lines out of all drawn text; the host keeps text as Shift-JIS bytes,
    // so the mark is converted before the search.
    auto bankLines = [this] {
        std::vector<std::string> lines;
        for (const std::string& call : host.Calls("Text "))
            if (call.find(text::Sjis("■V")) != std::string::npos) lines.push_back(call);
        return lines;
    };
    Press(kKeyF9);
    EXPECT_TRUE(bankLines().empty()) << "a store without banks lists none";
    // 2'100'000 is item 0 of bank 1: 2'000'000 for the variables, 100'000 for each bank. Bank 0
    // comes into being with it, holding 0.
    Variables().WriteVariable(2'100'000, 7);  // bank 1 makes banks 0 and 1
    host.calls.clear();
    Press(kKeyF9);
    const std::vector<std::string> lines = bankLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(text::Sjis("■V0-00:    0(")), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(text::Sjis("■V1-00:    7(")), std::string::npos) << lines[1];
    // These stores are global and outlive the test, so they are emptied again for the tests that
    // follow.
    SystemDatabase() = Database();
    Variables() = VariableStore();
}

// The list keeps its columns at 0, 220 and 440 and its pages 660 pixels
// apart; a line wider than the third column's 200 pixels of screen goes on
// in the rows below it, so that every character of every line shows on one
// of the pages, whichever column it falls in.
TEST_F(TestPlay, F9ListShowsEveryLineInsideTheScreen) {
    TestPlayFlag = 1;
    SystemDatabase() = Database();
    SystemDatabase().types.assign(16, DbTypeData());
    SystemDatabase().definitions.assign(16, DbTypeDef());
    constexpr int kNames = 120;  // two rows each at 10 pixels a byte: five columns
    SystemDatabase().types[5].rows.resize(kNames);
    std::vector<std::string> names;
    // Eleven two-byte characters and four digits make 26 bytes, 260 pixels, so the name alone
    // overflows the 200 pixels of the third column. Counting from 1000 keeps the names equally
    // wide and each one unique.
    for (int i = 0; i < kNames; ++i)
        names.push_back(text::Sjis("とても長い名前の文字列") + std::to_string(1000 + i));
    SystemDatabase().definitions[5].dataNames = names;
    Variables() = VariableStore();
    Press(kKeyF9);

    std::string shown;
    std::vector<int> columns;
    int texts = 0;
    for (const std::string& call : host.Calls("Text ")) {
        std::istringstream in(call.substr(5));
        int x = 0, y = 0;
        in >> x >> y;
        // The row starts after the second space behind "Text ": in "Text 220 16 abc" the spaces at
        // 8 and 11 lead to 12. Reading it with >> would stop at the first space within the row.
        const std::string row = call.substr(call.find(' ', call.find(' ', 5) + 1) + 1);
        if (x < 0 || x >= 640) continue;  // a column of another page
        SCOPED_TRACE(call);
        ++texts;
        EXPECT_LE(x + host.StringWidth(row), 640);
        if (std::find(columns.begin(), columns.end(), x) == columns.end()) columns.push_back(x);
        // Rows are joined without spaces, so a line broken over several rows can be found as one
        // string. No Shift-JIS character has the space as its second byte, so none is torn.
        for (char ch : row)
            if (ch != ' ') shown += ch;
    }
    EXPECT_GE(host.Calls("WaitKey").size(), 2u) << "more than one page";
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, (std::vector<int>{0, 220, 440}));
    EXPECT_GT(texts, 2 * kNames);
    for (int i = 0; i < kNames; ++i) {
        SCOPED_TRACE(i);
        // Numbers have at least two digits: "05" but "100". The name is looked for from its own
        // head onwards.
        const std::string head = std::string(text::Sjis("※SysS")) + (i < 10 ? "0" : "") + std::to_string(i) + ":";
        const size_t at = shown.find(head);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(shown.find("(" + names[size_t(i)] + ")", at), std::string::npos);
    }
    SystemDatabase() = Database();
    Variables() = VariableStore();
}

TEST_F(TestPlay, PrintScreenSavesAndShowsTheNotice) {
    ScreenShotFlag = 0;
    // Stays set for both handler calls, so only ScreenShotFlag makes the difference between them.
    CurrentInputState().printScreenPressed = 1;
    app::HandleFunctionKeys();
    EXPECT_TRUE(host.Calls("Save").empty());
    ScreenShotFlag = 1;
    app::HandleFunctionKeys();
    ASSERT_EQ(host.Calls("Save").size(), 1u);
    const std::string save = host.Calls("Save").front();
    EXPECT_EQ(save.rfind("Save ScreenShot_", 0), 0u) << save;
    EXPECT_EQ(host.Calls("Box"), (std::vector<std::string>{"Box 0 192 640 288 0 90 0"}));
    EXPECT_EQ(host.Calls("WaitKey").size(), 1u);
    // The notice draws in a size of its own; the game's size must be put back last, or later text
    // would come out wrong.
    EXPECT_EQ(host.calls.back(), "FontSize " + std::to_string(MainInterpreter().fontSize));
}

TEST(TestPlayTexts, ScreenshotName) {
    EXPECT_EQ(app::ScreenshotFileName(2026, 3, 4, 5, 6, 7), "ScreenShot_2026_0304_05_06_07.png");
}

TEST(TestPlayTexts, EventTimeBar) {
    const std::string sq = text::Sjis("■"), star = text::Sjis("★");
    EXPECT_EQ(app::EventTimeBar(0), "0");
    EXPECT_EQ(app::EventTimeBar(-4), "0");
    EXPECT_EQ(app::EventTimeBar(3), "3|||");
    EXPECT_EQ(app::EventTimeBar(13), "13||||||||||" + sq);
    EXPECT_EQ(app::EventTimeBar(16), "16||||||||||" + sq + sq);
    // A hundred already fills the bar: 10 strokes, 5 squares and 6 stars, 21 symbols. The largest
    // case reuses it with the three digits of "100" cut off.
    std::string full = "100||||||||||";
    for (int i = 0; i < 5; ++i) full += sq;
    for (int i = 0; i < 6; ++i) full += star;
    EXPECT_EQ(app::EventTimeBar(100), full);
    EXPECT_EQ(app::EventTimeBar(2000000000), "2000000000" + full.substr(3)) << "the bar stops at 21 symbols";
}

// The count is in frames, 60 a second, with part seconds dropped: 3599 is 59.98 s and shows 59;
// 125 frames past 61 minutes show 2 s.
TEST(TestPlayTexts, ReplayClock) {
    EXPECT_EQ(app::ReplayClockText(216000), "01:00:00");
    EXPECT_EQ(app::ReplayClockText(3599), "00:00:59");
    EXPECT_EQ(app::ReplayClockText(3600 * 61 + 125), "01:01:02");
}

TEST_F(TestPlay, CountFpsRatesAndPlaySecondsCatchUpOneAtATime) {
    app::CountFps(true);
    // 29 steps of 17 ms are 493 ms, the thirtieth makes 510 and closes the half second; with the
    // call before the loop that is 31 frames.
    for (int i = 0; i < 30; ++i) {
        host.Advance(17);
        app::CountFps(true);
    }
    EXPECT_EQ(app::CountFps(false), 62) << "31 frames in the half second, doubled";
    EXPECT_EQ(MainInterpreter().playSeconds, 0);
    host.Advance(10000);  // a long wait for a key
    app::CountFps(true);
    EXPECT_EQ(MainInterpreter().playSeconds, 1);
    app::CountFps(true);
    app::CountFps(true);
    EXPECT_EQ(MainInterpreter().playSeconds, 3);
}

TEST_F(TestPlay, TitleFromTheFirstDrawnFrameAndStatusByMode) {
    app::DrawDebugStatus();
    EXPECT_EQ(host.Calls("Title").size(), 1u);
    EXPECT_NE(host.title.find(text::Sjis("VORN RPGエディター")), std::string::npos);
    app::DrawDebugStatus();
    EXPECT_EQ(host.Calls("Title").size(), 1u) << "mode 0 sets it only when the mode changes";
    System().informationDisplayMode = 1;
    for (int i = 0; i < 12; ++i) app::DrawDebugStatus();
    // Drawn counts 3..14: multiples of 5 are 5 and 10.
    EXPECT_EQ(host.Calls("Title").size(), 3u);
    EXPECT_NE(host.title.find(text::Sjis("ﾌﾚｰﾑｽｷｯﾌﾟ(※F5)")), std::string::npos);
    TestPlayFlag = 1;
    host.calls.clear();
    // The drawn count goes on from 14: these are 15 to 20, of which 15 and 18 are multiples of 3.
    for (int i = 0; i < 6; ++i) app::DrawDebugStatus();
    EXPECT_EQ(host.Calls("Title").size(), 2u) << "every third drawn frame in test play";
    EXPECT_NE(host.title.find(text::Sjis("[Ev処理時間]=")), std::string::npos);
}

TEST_F(TestPlay, OverlayWhileF8IsHeldInTestPlay) {
    app::GameModules& m = app::Modules();
    m.pictureNumbers = [] { return std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; };
    m.graphicCacheFiles = [] { return std::vector<std::string>{"a.png", "b.png"}; };
    // The overlay looks at the held state, not at the press that switches the display mode, so
    // Press would not bring it up.
    CurrentInputState().functionHeld[kKeyF8] = 1;
    app::DrawDebugStatus();
    EXPECT_TRUE(host.Calls("FontType").empty()) << "test play only";
    TestPlayFlag = 1;
    app::DrawDebugStatus();
    EXPECT_EQ(host.Calls("FontType 3").size(), 1u);
    // In the size its lines are laid out for, whatever a box left.
    const auto first = [&](const std::string& call) {
        // A call that was never made gets the position past the last one, so a missing font size
        // fails the comparison below.
        return std::find(host.calls.begin(), host.calls.end(), call) - host.calls.begin();
    };
    EXPECT_LT(first("FontSize 16"), first("Text 0 32 " + std::string(text::Sjis("[読込ピクチャ]"))));
    EXPECT_EQ(host.Calls("Text 320 48 a.png").size(), 1u);
    EXPECT_EQ(host.Calls("Text 320 64 b.png").size(), 1u);
    // Nine numbers on the first line, eight on the next.
    EXPECT_EQ(host.Calls("Text 640 240 9,").size(), 1u);
    EXPECT_EQ(host.Calls("Text 0 256 10,").size(), 1u);
    EXPECT_EQ(host.Calls("Text 80 256 11,").size(), 1u);
}

}  // namespace
}  // namespace vorn
