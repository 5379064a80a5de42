// The SDL backend's own message box on a private X server: its text drawn
// by the project's font, its answers from keys and the mouse, its words on
// standard error, and its end.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/font/freetype_font.h"
#include "platform/text/text.h"
#include "platform/window/box_picture.h"
#include "platform/window/sdl_message_box.h"
#include "platform/window/sdl_window.h"
#include "tests/support/box_text.h"
#include "tests/support/player_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

namespace vorn::window {
namespace {

// A shell command's output without its line end.
std::string Shell(const std::string& command) {
    std::string out = test::Capture(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class BoxWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        ASSERT_FALSE(Shell("command -v xdotool").empty()) << "xdotool is missing (scripts/install-deps)";
    }

    // Shows a box on this thread (SDL's video thread) while `act` runs on
    // another with the box's X window once it has the keyboard focus;
    // the box's answer.
    static int Answer(const char* title, MessageBoxButtons buttons, const std::function<void(const std::string&)>& act,
                      const std::string& text = "yes or no?") {
        const test::WaitGuard answered(std::string("the box \"") + title + "\" to be answered",
                                       [title] { CloseBox(title); });
        auto acting = std::async(std::launch::async, [&] {
            const std::string window = FocusedBox(title);
            if (!window.empty()) act(window);
            return window;
        });
        const int answer = SdlSystem().MessageBox(title, text, buttons, MessageBoxIcon::kNone);
        EXPECT_FALSE(acting.get().empty()) << "no box window took the focus";
        return answer;
    }

    // The box window titled so, once it has the focus; "" after the limit.
    static std::string FocusedBox(const std::string& title) {
        std::string id;
        const bool focused = test::HoldsWithin(
            [&] {
                id = BoxTitled(title, "--onlyvisible");
                return !id.empty() && Shell("xdotool getwindowfocus 2>/dev/null") == id;
            },
            std::chrono::milliseconds(100));
        return focused ? id : "";
    }
    static std::string BoxTitled(const std::string& title, const std::string& options = "") {
        return Shell("xdotool search " + options + " --name '^" + title + "$' 2>/dev/null | head -1");
    }
    // Closes a box that waits too long, as its close button would.
    static void CloseBox(const std::string& title) {
        const std::string id = BoxTitled(title);
        if (!id.empty()) server->RequestClose(std::stoul(id));
    }

    static void Keys(const std::string& keys) { test::RunCommand("xdotool key --delay 50 " + keys); }

    // The middle of a box button, as the box lays itself out.
    static std::pair<int, int> Middle(MessageBoxButtons buttons, const std::string& text, int button) {
        BoxPicture p;
        EXPECT_TRUE(p.Lay(font::FreeTypeSystem(), text, buttons));
        const Rect& r = p.buttons().at(size_t(button)).rect;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The same as xdotool takes it.
    static std::string MiddleAt(MessageBoxButtons buttons, const std::string& text, int button) {
        const auto [x, y] = Middle(buttons, text, button);
        return std::to_string(x) + " " + std::to_string(y);
    }

    test::ScopedEnv mode_{"VORN_MESSAGE_BOX", ""};
    static inline std::unique_ptr<test::XvfbServer> server;
};

TEST_F(BoxWindowTest, KeysAnswerAYesNoBox) {
    const struct {
        const char* keys;
        int answer;
    } cases[] = {
        {"Return", kAnswerYes},           {"space", kAnswerYes},          {"z", kAnswerYes},
        {"Right Return", kAnswerNo},      {"Tab z", kAnswerNo},           {"Down space", kAnswerNo},
        {"Tab Tab Return", kAnswerYes},   {"shift+Tab Return", kAnswerNo}, {"Right Left Return", kAnswerYes},
        {"Escape", kAnswerNo},            {"x", kAnswerNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(Answer("YesNoKeys", MessageBoxButtons::kYesNo, [&](const std::string&) { Keys(c.keys); }), c.answer);
    }
    EXPECT_EQ(Answer("OkCancelKeys", MessageBoxButtons::kOkCancel, [](const std::string&) { Keys("Escape"); }),
              kAnswerCancel);
    EXPECT_EQ(Answer("OkKeys", MessageBoxButtons::kOk, [](const std::string&) { Keys("x"); }), kAnswerOk);
}

TEST_F(BoxWindowTest, TheMouseAnswersWhereItIsLetGoOnTheButtonItPressed) {
    const std::string text = "yes or no?";
    const std::string yes = MiddleAt(MessageBoxButtons::kYesNo, text, 0),
                      no = MiddleAt(MessageBoxButtons::kYesNo, text, 1);
    for (const auto& [button, answer] : {std::pair{no, kAnswerNo}, std::pair{yes, kAnswerYes}}) {
        EXPECT_EQ(Answer("YesNoMouse", MessageBoxButtons::kYesNo,
                         [&](const std::string& w) {
                             test::RunCommand("xdotool mousemove --window " + w + " " + button + " click 1");
                         }),
                  answer);
    }
    // Pressed on "No", let go beside it: no answer, but the focus moved
    // there, so the decision key then says no.
    EXPECT_EQ(Answer("YesNoDrag", MessageBoxButtons::kYesNo,
                     [&](const std::string& w) {
                         test::RunCommand("xdotool mousemove --window " + w + " " + no +
                                          " mousedown 1 mousemove --window " + w + " 2 2 mouseup 1");
                         std::this_thread::sleep_for(std::chrono::milliseconds(300));
                         Keys("Return");
                     }),
              kAnswerNo);
}

// The first click on a box that has just opened answers it, though the
// same click brings the box the focus.
TEST_F(BoxWindowTest, AClickThatBringsTheFocusAnswers) {
    const std::string text = "yes or no?";
    for (const auto& [button, answer] : {std::pair{0, kAnswerYes}, std::pair{1, kAnswerNo}}) {
        SCOPED_TRACE(button);
        const auto [x, y] = Middle(MessageBoxButtons::kYesNo, text, button);
        const int got = Answer("YesNoFocusClick", MessageBoxButtons::kYesNo, [&](const std::string& w) {
            EXPECT_TRUE(server->PressTakingFocus(std::stoul(w), x, y));
            EXPECT_TRUE(server->ReleaseButton());
        });
        EXPECT_EQ(got, answer);
    }
}

TEST_F(BoxWindowTest, ClosingTheWindowAnswersAsNoChoice) {
    EXPECT_EQ(Answer("CloseMe", MessageBoxButtons::kOkCancel,
                     [](const std::string& w) { server->RequestClose(std::stoul(w)); }),
              kAnswerCancel);
}

// A termination signal ends the boxes: the one shown closes as though
// closed without a choice, and a later one does not wait.
TEST_F(BoxWindowTest, TheEndClosesAShownBoxAndNoLaterOneWaits) {
    ASSERT_TRUE(SdlSystem().ShowsWindows());
    SdlMessageBoxes boxes;
    {
        const test::WaitGuard closed("the box \"Ending\" to close at the end", [] { CloseBox("Ending"); });
        auto ending = std::async(std::launch::async, [&] {
            const bool shown = !FocusedBox("Ending").empty();
            boxes.EndAll();
            return shown && !boxes.Showing();
        });
        EXPECT_EQ(boxes.Show("Ending", "waits", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr, true),
                  kAnswerNo);
        EXPECT_TRUE(ending.get()) << "no box showed, or the end returned before it closed";
    }
    const test::WaitGuard notShown("a box after the end to return", [] { CloseBox("Ending"); });
    EXPECT_EQ(boxes.Show("Ending", "later", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone, nullptr, true),
              kAnswerCancel);
}

// The window behind a box closed as a window manager closes it: the box
// closes as though closed without a choice, the program counts as ending,
// and a later box neither waits nor prints itself; a new window starts
// with its boxes.
TEST_F(BoxWindowTest, TheWindowsCloseEndsItsBoxesUntilANewWindow) {
    WindowSystem& w = SdlSystem();
    WindowDesc desc;
    desc.className = "BoxWindowTest";
    desc.title = "Behind";
    ASSERT_TRUE(w.Create(desc));
    struct Destroyed {
        WindowSystem& w;
        ~Destroyed() { w.Destroy(); }
    } destroyed{w};
    EXPECT_FALSE(w.Ending());
    const unsigned long behind = test::XWindowOfSdlWindow(w.NativeHandle());
    EXPECT_EQ(Answer("Waits", MessageBoxButtons::kYesNo,
                     [&](const std::string&) { server->RequestClose(behind); }),
              kAnswerNo);
    EXPECT_TRUE(w.Ending());
    testing::internal::CaptureStderr();
    const test::WaitGuard notShown("a box after the close to return", [] { CloseBox("Later"); });
    EXPECT_EQ(w.MessageBox("Later", "later", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone), kAnswerCancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    w.Destroy();
    EXPECT_TRUE(w.Ending()) << "until a new window";
    ASSERT_TRUE(w.Create(desc));
    EXPECT_FALSE(w.Ending());
}

// A box without a title takes the default one for its window, where a
// window manager would otherwise name it for itself; its words on standard
// error stay without it.
TEST_F(BoxWindowTest, ABoxWithoutATitleTakesTheDefaultOne) {
    SdlSystem().SetDefaultBoxTitle("Default title");
    testing::internal::CaptureStderr();
    const test::WaitGuard answered("the box without a title to be answered", [] { CloseBox("Default title"); });
    auto acting = std::async(std::launch::async, [] {
        const std::string window = FocusedBox("Default title");
        // Answered in any case: the box has the focus, whatever its title.
        Keys("Return");
        return window;
    });
    EXPECT_EQ(SdlSystem().MessageBox("", "no title", MessageBoxButtons::kOk, MessageBoxIcon::kNone), kAnswerOk);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(acting.get().empty()) << "no box window titled so";
    EXPECT_EQ(said, "no title\n");
    SdlSystem().SetDefaultBoxTitle("");
}

// The Japanese text as the game's font draws it, the caption and text on
// standard error.
TEST_F(BoxWindowTest, TheTextIsDrawnByTheProjectsFontAndEchoedAsItShows) {
    const std::string text = text::Sjis("これより、処理が高速な「3Dモード」で\r\nゲームの起動を行います。");
    std::string why, said;
    testing::internal::CaptureStderr();
    bool shown = false;
    Answer(
        "Notice", MessageBoxButtons::kOk,
        [&](const std::string& w) {
            // Drawn as it is mapped; looked at until then.
            for (int i = 0; i < 20 && !shown; ++i) {
                int width = 0, height = 0;
                const std::vector<uint32_t> pixels = server->CaptureWindow(std::stoul(w), &width, &height);
                shown = test::ShowsBoxText(pixels, width, height, text, 6, &why);
                if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            Keys("Return");
        },
        text);
    said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown) << why;
    EXPECT_NE(said.find("Notice: これより、処理が高速な「3Dモード」で\nゲームの起動を行います。\n"), std::string::npos)
        << said;
}

}  // namespace
}  // namespace vorn::window
