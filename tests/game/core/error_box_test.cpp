#include "game/core/error_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/message_box.h"
#include "platform/text/text.h"
#include "tests/game/core/input_fixture.h"

namespace vorn {
namespace {

// Records the box's calls; after `pollLimit` message steps it answers that
// the application ends, so that a box that never closes still returns. The
// draw screen's picture is the list of what was drawn on it: "band" for a
// box, and the texts.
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
        friend void PrintTo(const TextCall& t, std::ostream* out) {
            *out << "{" << t.x << ", " << t.y << ", \"" << text::Cp932ToUtf8(t.text) << "\", " << t.fontSize
                 << "}";
        }
    };
    std::vector<int> fontSizes;
    std::vector<BoxCall> boxes;
    std::vector<TextCall> texts;
    int flips = 0;
    int polls = 0;
    int pollLimit = 1000;
    int closeAt = -1;  // the message step that says the application ends
    bool seen = true;  // false: no window on a display
    bool keeps = true;  // false: the picture cannot be kept
    std::vector<std::string> picture;
    std::vector<std::vector<std::string>> shown;  // the picture at each flip
    std::vector<std::vector<std::string>> kept;
    std::function<void(int poll)> onPoll;  // runs inside a box's wait (a replay's report opens one)

    void SetFontSize(int size) override {
        fontSizes.push_back(size);
        font_ = size;
    }
    int StringWidth(const std::string& text) override {
        return static_cast<int>(text.size()) * font_ / 2;
    }
    void Box(int x1, int y1, int x2, int y2, int r, int g, int b, int mode, int param) override {
        boxes.push_back({x1, y1, x2, y2, r, g, b, mode, param});
        picture.push_back("band");
    }
    void Text(int x, int y, const std::string& text, int, int, int) override {
        texts.push_back({x, y, text, font_});
        picture.push_back(text);
    }
    void Flip() override {
        ++flips;
        shown.push_back(picture);
    }
    bool KeepPicture() override {
        if (!keeps) return false;
        kept.push_back(picture);
        return true;
    }
    void PutPictureBack() override {
        ASSERT_FALSE(kept.empty()) << "put back without a kept picture";
        picture = kept.back();
        kept.pop_back();
    }
    bool Seen() override { return seen; }
    int ProcessMessage() override {
        if (polls == closeAt || polls >= pollLimit) return -1;
        ++polls;
        if (onPoll) onPoll(polls);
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
        {32, 1, {0, 192, 640, 288, 320, {224, 246, 268}, {16, 10, 10}, 480}},
        {16, 2, {0, 192, 640, 288, 320, {204, 226, 248}, {16, 10, 10}, 480}},
    };
    for (const Case& c : cases) {
        TileSize = c.tile;
        DisplayScale = c.scale;
        const ErrorBoxLayout l = CurrentErrorBoxLayout();
        EXPECT_EQ(
            std::vector<int>({l.bandX1, l.bandY1, l.bandX2, l.bandY2, l.centreX, l.lineY[0],
                              l.lineY[1], l.lineY[2], l.fontSize[0], l.fontSize[1], l.fontSize[2],
                              l.screenHeight}),
            std::vector<int>({c.expected.bandX1, c.expected.bandY1, c.expected.bandX2,
                              c.expected.bandY2, c.expected.centreX, c.expected.lineY[0],
                              c.expected.lineY[1], c.expected.lineY[2], c.expected.fontSize[0],
                              c.expected.fontSize[1], c.expected.fontSize[2], c.expected.screenHeight}))
            << c.tile;
    }
}

TEST_F(ErrorBoxTest, DrawsBandAndCentredLinesThenPutsTheFontSizeBack) {
    dev->mouseButtons = 1;  // clicked at once
    ShowErrorBox("first line", "2nd", "");
    EXPECT_EQ(screen->boxes,
              (std::vector<RecordingScreen::BoxCall>{{0, 192, 640, 288, 90, 0, 0, 1, 180}}));
    // An empty line is drawn as nothing.
    EXPECT_EQ(screen->texts, (std::vector<RecordingScreen::TextCall>{
                                 {320 - 80 / 2, 224, "first line", 16},
                                 {320 - 15 / 2, 246, "2nd", 10},
                             }));
    EXPECT_EQ(screen->flips, 1);
    // Measured, then drawn, in the size of each line.
    EXPECT_EQ(screen->fontSizes, (std::vector<int>{16, 10, 16, 10, 22}));
    EXPECT_EQ(screen->polls, 1);
}

// The band's rows, as the box draws them, with their widths in the
// recording screen's measure; each must lie inside the 640-pixel screen and
// inside the band drawn.
void ExpectRowsInsideTheBand(const RecordingScreen& screen) {
    ASSERT_EQ(screen.boxes.size(), 1u);
    const RecordingScreen::BoxCall& band = screen.boxes[0];
    EXPECT_GE(band.y1, 0);
    EXPECT_LE(band.y2, 480);
    for (const RecordingScreen::TextCall& t : screen.texts) {
        SCOPED_TRACE(text::Cp932ToUtf8(t.text));
        const int width = static_cast<int>(t.text.size()) * t.fontSize / 2;
        EXPECT_GE(t.x, 0);
        EXPECT_LE(t.x + width, 640);
        EXPECT_GE(t.y, band.y1);
        EXPECT_LE(t.y + t.fontSize, band.y2);
    }
}

std::string TamperLine(const std::string& file) {
    return text::Sjis("ファイル ") + file +
           text::Sjis(" が改竄されたか、破損している可能性があります。\nロードを中止します。");
}

// A line feed starts the next row; a line wider than the band leaves room
// for (624 pixels, 8 clear of each edge) breaks at its last space that fits,
// or inside a word that alone is wider. Rows are centred and 22 pixels
// apart, lines 2 and 3 move down after them, and the band grows about its
// middle where rows pass the third line's place.
TEST_F(ErrorBoxTest, LinesThatDoNotFitGoOnInTheNextRowInsideTheBand) {
    using Row = RecordingScreen::TextCall;
    const std::string longName = "Data\\MapData\\" + std::string(60, 'n') + ".map";  // 616 pixels
    const std::string pathTooLong = "Data\\" + std::string(80, 'p') + ".map";          // 712 pixels
    const std::string ends = text::Sjis("が改竄されたか、破損している可能性があります。");
    const std::string stop = text::Sjis("ロードを中止します。");
    const struct {
        const char* name;
        int tile, scale;
        std::string lines[3];
        int bandY1, bandY2;
        std::vector<Row> rows;
    } cases[] = {
        {"tamper box", 32, 1, {TamperLine("Data\\MapData\\House.map"), "", ""}, 192, 288,
         // 72 + 176 + 376 = 624 pixels: the first row fills the room.
         {{8, 224, text::Sjis("ファイル Data\\MapData\\House.map ") + ends, 16}, {240, 246, stop, 16}}},
        {"tamper box, 16-pixel game", 16, 2, {TamperLine("Data\\MapData\\House.map"), "", ""}, 192, 288,
         {{8, 204, text::Sjis("ファイル Data\\MapData\\House.map ") + ends, 16}, {240, 226, stop, 16}}},
        {"a long file name", 32, 1, {TamperLine(longName), "", ""}, 181, 299,
         {{288, 213, text::Sjis("ファイル"), 16},
          {12, 235, longName, 16},
          {136, 257, ends, 16},
          {240, 279, stop, 16}}},
        // The path fills the rest of the first row.
        {"a path wider than the band", 32, 1, {TamperLine(pathTooLong), "", ""}, 192, 288,
         {{8, 224, text::Sjis("ファイル ") + pathTooLong.substr(0, 69), 16},
          {52, 246, pathTooLong.substr(69) + " " + ends, 16},
          {240, 268, stop, 16}}},
        {"lines 2 and 3 move down", 32, 1, {std::string(100, 'w'), "2nd", "3rd"}, 181, 299,
         {{8, 213, std::string(78, 'w'), 16},
          {320 - 88, 235, std::string(22, 'w'), 16},
          {320 - 7, 257, "2nd", 10},
          {320 - 7, 279, "3rd", 10}}},
        {"an empty line 2 keeps its place", 32, 1, {"a", "", "c"}, 192, 288,
         {{316, 224, "a", 16}, {318, 268, "c", 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileSize = c.tile;
        DisplayScale = c.scale;
        *screen = RecordingScreen();
        dev->mouseButtons = 1;
        ShowErrorBox(c.lines[0], c.lines[1], c.lines[2]);
        ExpectRowsInsideTheBand(*screen);
        ASSERT_EQ(screen->boxes.size(), 1u);
        EXPECT_EQ(std::vector<int>({screen->boxes[0].x1, screen->boxes[0].y1, screen->boxes[0].x2,
                                    screen->boxes[0].y2}),
                  std::vector<int>({0, c.bandY1, 640, c.bandY2}));
        EXPECT_EQ(screen->texts, c.rows);
        dev->mouseButtons = 0;
        PollInput();
    }
}

// Rows past what a band as high as the screen holds are left out.
TEST_F(ErrorBoxTest, ABandOfManyRowsStaysOnTheScreen) {
    dev->mouseButtons = 1;
    std::string many;
    for (int i = 0; i < 40; ++i) many += "row " + std::to_string(i) + "\n";
    ShowErrorBox(many, "", "");
    ExpectRowsInsideTheBand(*screen);
    EXPECT_EQ(screen->boxes[0].y2 - screen->boxes[0].y1, 96 + 17 * 22);
    ASSERT_EQ(screen->texts.size(), 20u);
    EXPECT_EQ(screen->texts.back().text, "row 19");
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

// A box whose first poll reaches the end of the replay's log: one click
// closes the box of the end alone, and the outer box waits on for a click of
// its own.
TEST_F(ErrorBoxTest, AClickOnTheReplaysEndBoxClosesItAlone) {
    ReplayLog.RecordInputFrame({});
    ReplayLog.PushInputLogEntry();
    ReplayFlag = 1;
    PollInput();  // the game's frame takes the log's one frame
    // The button goes down at the inner box's first poll and again at the
    // tenth, up in between.
    screen->onPoll = [&](int poll) { dev->mouseButtons = poll == 2 || poll == 10 ? 1 : 0; };
    ShowErrorBox("outer", "", "");
    EXPECT_EQ(ReplayStopRequest, 1);
    EXPECT_EQ(screen->boxes.size(), 2u);
    EXPECT_EQ(screen->polls, 10) << "the outer box closes at its own click";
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

// Boxes in a row each show over the game's picture, which is back once the
// last is confirmed; the numbers box too. Where the picture cannot be kept,
// a box still shows, over what it finds.
TEST_F(ErrorBoxTest, BoxesInARowShowOverTheGamesPicture) {
    using Picture = std::vector<std::string>;
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "kept" : "not kept");
        *screen = RecordingScreen();
        screen->keeps = keeps;
        screen->picture = {"game"};
        dev->mouseButtons = 1;  // held: each box closes after 31 polls
        ShowErrorBox("save refused", "cause", "");
        ShowErrorBox("load refused", "", "goes on");
        ShowNumbersBox(1, 2, 3);
        if (keeps) {
            EXPECT_EQ(screen->shown, (std::vector<Picture>{{"game", "band", "save refused", "cause"},
                                                           {"game", "band", "load refused", "goes on"},
                                                           {"game", "band", "1   2   3"}}));
            EXPECT_EQ(screen->picture, Picture{"game"});
        } else {
            ASSERT_EQ(screen->shown.size(), 3u);
            EXPECT_EQ(screen->shown[1],
                      (Picture{"game", "band", "save refused", "cause", "band", "load refused", "goes on"}));
        }
        EXPECT_TRUE(screen->kept.empty());
        dev->mouseButtons = 0;
        PollInput();
    }
}

// A box opened while another waits (a replay's report): once it is
// confirmed the window shows the outer box again, which still waits; once
// that one is confirmed the game's picture is back on the draw screen.
TEST_F(ErrorBoxTest, ABoxOpenedWhileAnotherWaitsShowsTheOuterOneAgain) {
    using Picture = std::vector<std::string>;
    screen->picture = {"game"};
    dev->mouseButtons = 1;  // held: each box closes after 31 polls
    int innerOpenedAt = 0;
    screen->onPoll = [&](int poll) {
        if (innerOpenedAt != 0) return;
        innerOpenedAt = poll;
        ShowErrorBox("replay ended", "", "");
        EXPECT_EQ(screen->shown.back(), (Picture{"game", "band", "outer"})) << "the outer box, waiting";
        EXPECT_EQ(screen->picture, (Picture{"game", "band", "outer"}));
    };
    ShowErrorBox("outer", "", "");
    ASSERT_EQ(innerOpenedAt, 1);
    EXPECT_EQ(screen->shown, (std::vector<Picture>{{"game", "band", "outer"},
                                                   {"game", "band", "outer", "band", "replay ended"},
                                                   {"game", "band", "outer"}}));
    EXPECT_GT(screen->polls, 31) << "the outer box waited on after the inner one";
    EXPECT_EQ(screen->picture, Picture{"game"});
    EXPECT_TRUE(screen->kept.empty());
    dev->mouseButtons = 0;
    PollInput();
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
