#include "game/core/error_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/message_box.h"
#include "tests/game/core/input_fixture.h"

namespace vorn {
namespace {

// Records the box's calls; after `pollLimit` message steps it answers that
// the application ends, so that a box that never closes still returns.
class RecordingScreen : public ErrorBoxScreen {
  public:
    struct BoxCall {
        int x1, y1, x2, y2, r, g, b, mode, param;
        bool operator==(const BoxCall&) const = default;
    };
    struct TextCall {
        int x, y;
        std::string text;
        int fontSize;
        bool operator==(const TextCall&) const = default;
    };
    std::vector<int> fontSizes;
    std::vector<BoxCall> boxes;
    std::vector<TextCall> texts;
    int flips = 0;
    int polls = 0;
    int pollLimit = 1000;
    int closeAt = -1;  // the message step that says the application ends
    bool seen = true;  // false: no window on a display

    void SetFontSize(int size) override {
        fontSizes.push_back(size);
        font_ = size;
    }
    int StringWidth(const std::string& text) override {
        return static_cast<int>(text.size()) * font_ / 2;
    }
    void Box(int x1, int y1, int x2, int y2, int r, int g, int b, int mode, int param) override {
        boxes.push_back({x1, y1, x2, y2, r, g, b, mode, param});
    }
    void Text(int x, int y, const std::string& text, int, int, int) override {
        texts.push_back({x, y, text, font_});
    }
    void Flip() override { ++flips; }
    bool Seen() override { return seen; }
    int ProcessMessage() override {
        if (polls == closeAt || polls >= pollLimit) return -1;
        ++polls;
        return 0;
    }
    void Wait(int) override {}

  private:
    int font_ = 0;
};

class ErrorBoxTest : public test::InputFixture {
  protected:
    ErrorBoxTest() {
        auto recording = std::make_unique<RecordingScreen>();
        screen = recording.get();
        previousScreen_ = SetErrorBoxScreen(std::move(recording));
        settings.fontSize = 22;
    }
    ~ErrorBoxTest() override { SetErrorBoxScreen(std::move(previousScreen_)); }

    RecordingScreen* screen = nullptr;  // owned by the installed slot

  private:
    std::unique_ptr<ErrorBoxScreen> previousScreen_;
};

TEST_F(ErrorBoxTest, Layout) {
    struct Case {
        int tile, scale;
        ErrorBoxLayout expected;
    };
    const Case cases[] = {
        {32, 1, {0, 192, 640, 288, 320, {224, 246, 268}, {16, 10, 10}}},
        {16, 2, {0, 192, 640, 288, 320, {204, 226, 248}, {16, 10, 10}}},
    };
    for (const Case& c : cases) {
        TileSize = c.tile;
        DisplayScale = c.scale;
        const ErrorBoxLayout l = CurrentErrorBoxLayout();
        EXPECT_EQ(
            std::vector<int>({l.bandX1, l.bandY1, l.bandX2, l.bandY2, l.centreX, l.lineY[0],
                              l.lineY[1], l.lineY[2], l.fontSize[0], l.fontSize[1], l.fontSize[2]}),
            std::vector<int>({c.expected.bandX1, c.expected.bandY1, c.expected.bandX2,
                              c.expected.bandY2, c.expected.centreX, c.expected.lineY[0],
                              c.expected.lineY[1], c.expected.lineY[2], c.expected.fontSize[0],
                              c.expected.fontSize[1], c.expected.fontSize[2]}))
            << c.tile;
    }
}

TEST_F(ErrorBoxTest, DrawsBandAndCentredLinesThenPutsTheFontSizeBack) {
    dev->mouseButtons = 1;  // clicked at once
    ShowErrorBox("first line", "2nd", "");
    EXPECT_EQ(screen->boxes,
              (std::vector<RecordingScreen::BoxCall>{{0, 192, 640, 288, 90, 0, 0, 1, 180}}));
    EXPECT_EQ(screen->texts, (std::vector<RecordingScreen::TextCall>{
                                 {320 - 80 / 2, 224, "first line", 16},
                                 {320 - 15 / 2, 246, "2nd", 10},
                                 {320, 268, "", 10},
                             }));
    EXPECT_EQ(screen->flips, 1);
    EXPECT_EQ(screen->fontSizes, (std::vector<int>{16, 10, 22}));
    EXPECT_EQ(screen->polls, 1);
}

TEST_F(ErrorBoxTest, LongLinesOverflowBothSidesEqually) {
    dev->mouseButtons = 1;
    const std::string wide(100, 'w');  // 800 pixels at 16
    ShowErrorBox(wide, "", "");
    EXPECT_EQ(screen->texts[0].x, -80);
}

TEST_F(ErrorBoxTest, WaitClosesOnThePressOrAfterThirtyHeldPolls) {
    constexpr int kLimit = 200;
    struct Case {
        const char* name;
        std::vector<int> heldBefore;  // scan codes held before the box opens
        int mouseBefore;
        std::vector<int> pressedAtPoll;  // scan codes pressed at the first poll
        int mouseAtPoll;
        int polls;  // kLimit: never closed
    };
    const std::vector<Case> cases = {
        {"decision held from before", {0x2C}, 0, {}, 0, 31},
        {"Return held from before", {0x1C}, 0, {}, 0, 31},
        {"left button held from before", {}, 1, {}, 0, 31},
        {"decision pressed", {}, 0, {0x2C}, 0, 1},
        {"left click", {}, 0, {}, 1, 1},
        {"cancel held", {0x2D}, 0, {}, 0, kLimit},
        {"cancel pressed", {}, 0, {0x01}, 0, kLimit},
        {"right button", {}, 0, {}, 2, kLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->keys = {};
        for (int k : c.heldBefore) Key(k, true);
        dev->mouseButtons = c.mouseBefore;
        PollInput();
        for (int k : c.pressedAtPoll) Key(k, true);
        if (c.mouseAtPoll) dev->mouseButtons = c.mouseAtPoll;
        screen->polls = 0;
        screen->pollLimit = kLimit;
        ShowErrorBox("x", "", "");
        EXPECT_EQ(screen->polls, c.polls);
        dev->keys = {};
        dev->mouseButtons = 0;
        PollInput();
    }
}

TEST_F(ErrorBoxTest, ClosingTheApplicationReturnsAtOnce) {
    screen->closeAt = 0;
    ShowErrorBox("x", "", "");
    EXPECT_EQ(screen->polls, 0);
    EXPECT_EQ(screen->fontSizes.back(), 22);
}

// No key ever reaches a box on a window nobody sees: both boxes are drawn
// and taken as confirmed without a poll.
TEST_F(ErrorBoxTest, ABoxNobodySeesAnswersAtOnce) {
    screen->seen = false;
    screen->pollLimit = 200;
    ShowErrorBox("x", "", "");
    ShowNumbersBox(1, 2, 3);
    EXPECT_EQ(screen->polls, 0);
    EXPECT_EQ(screen->boxes.size(), 2u);
    EXPECT_EQ(screen->flips, 2);
    EXPECT_EQ(screen->fontSizes.back(), 22);
}

TEST_F(ErrorBoxTest, BoxesDuringAReplayConsumeLogFrames) {
    for (int i = 0; i < 5; ++i) ReplayLog.RecordInputFrame({});
    ReplayLog.RecordInputFrame({0, 0, 0, 0, 1, 0, 0, 0});
    ReplayLog.PushInputLogEntry();
    ReplayFlag = 1;
    Key(0x2C, true);  // the player's own decision does not close it
    PollInput();      // the game's frame: the first idle frame of the log
    ShowErrorBox("x", "", "");
    // Four idle frames, then the recorded decision closes it.
    EXPECT_EQ(screen->polls, 5);
    EXPECT_EQ(ReplayLog.replayedFrames, 6u);
    EXPECT_EQ(ReplayStopRequest, 0);
}

TEST_F(ErrorBoxTest, TheEndOfAReplayIsConfirmedWithThePlayersKeys) {
    ReplayFlag = 1;  // the log holds only its seed entry
    Key(0x2C, true);
    PollInput();  // reaches the end: the box opens inside this poll
    EXPECT_EQ(ReplayStopRequest, 1);
    EXPECT_EQ(screen->boxes.size(), 1u);
    EXPECT_EQ(screen->polls, 31);  // Z was held before the box opened
    EXPECT_EQ(ReplayLog.replayedFrames, 1u);
    PollInput();  // a stopping replay reads nothing
    EXPECT_EQ(screen->boxes.size(), 1u);
}

TEST_F(ErrorBoxTest, NumbersBox) {
    dev->mouseButtons = 1;
    ShowNumbersBox(1, -2, 30);
    EXPECT_EQ(screen->boxes,
              (std::vector<RecordingScreen::BoxCall>{{0, 192, 640, 256, 100, 100, 100, 4, 255}}));
    ASSERT_EQ(screen->texts.size(), 1u);
    EXPECT_EQ(screen->texts[0].text, "1   -2   30");
    EXPECT_EQ(screen->texts[0].y, 224);
    EXPECT_EQ(screen->flips, 1);
}

TEST(ErrorBoxWithoutScreen, TakesTheMessageBoxPath) {
    std::vector<std::string> texts;
    MessageBoxSink previous = SetMessageBoxSink([&](const std::string& text, const std::string&,
                                                    MessageBoxButtons) { texts.push_back(text); });
    ShowErrorBox("a", "", "c");
    ShowErrorBox("", "b", "");
    SetMessageBoxSink(std::move(previous));
    EXPECT_EQ(texts, (std::vector<std::string>{"a\nc", "b"}));
}

}  // namespace
}  // namespace vorn
