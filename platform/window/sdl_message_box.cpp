#include "platform/window/sdl_message_box.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/font/font.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/box_picture.h"
#include "platform/window/box_window.h"

namespace vorn::window {
namespace {

enum class TestMode { None, Confirm, Wait };

// Test runs under a display: "confirm" answers every box at once, "wait"
// leaves every box waiting until the program ends it.
TestMode TestModeFromEnvironment() {
    const char* mode = std::getenv("VORN_MESSAGE_BOX");
    if (!mode) return TestMode::None;
    if (std::strcmp(mode, "confirm") == 0) return TestMode::Confirm;
    if (std::strcmp(mode, "wait") == 0) return TestMode::Wait;
    return TestMode::None;
}

}  // namespace

std::vector<std::string> EchoedBoxLines(const std::string& cp932Text) {
    std::vector<std::string> lines = BoxLines(cp932Text);
    // A text that ends in a line feed (as the game's file boxes do) would
    // leave an empty line after the echo.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

namespace {

// The echoed lines, each as `show` gives it, joined by LF: line by line, so
// that no line's last byte takes the line feed into a character.
template <typename Show>
std::string JoinedLines(const std::string& cp932Text, Show show) {
    std::string text;
    for (const std::string& line : EchoedBoxLines(cp932Text)) text += (text.empty() ? "" : "\n") + show(line);
    return text;
}

}  // namespace

std::string ShownBoxText(const std::string& cp932Text) { return JoinedLines(cp932Text, text::PrintableLine); }

std::string BoxEcho(const std::string& cp932Title, const std::string& cp932Text) {
    const auto echoed = [](const std::string& cp932) { return text::PrintableUtf8Line(fs::TextWithDiskNames(cp932)); };
    const std::string title = echoed(cp932Title);
    return (title.empty() ? "" : title + ": ") + JoinedLines(cp932Text, echoed);
}

int SdlMessageBoxes::Show(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                          MessageBoxIcon, void* parent, bool seen, const std::function<void(const void*)>& others) {
    const TestMode mode = TestModeFromEnvironment();
    std::string windowTitle = title;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (windowTitle.empty()) windowTitle = defaultTitle_;
        // Once the program is ending nobody is left to read the box, on
        // the screen or on the terminal.
        if (Ended()) return ClosedBoxAnswer(buttons);
        // Every box also reaches standard error as it shows, so that its
        // words stay readable (and can be copied) once it is answered.
        const std::string echo = BoxEcho(title, text) + "\n";
        std::fwrite(echo.data(), 1, echo.size(), stderr);
        std::fflush(stderr);
        // Confirmed at once, as a box nobody can see is: nobody could press
        // a button of it.
        if (mode == TestMode::Confirm || !seen) return ConfirmedBoxAnswer(buttons);
        up_ = true;
        if (mode == TestMode::Wait) {
            changed_.wait(lock, [this] { return Ended(); });
            up_ = false;
            changed_.notify_all();
            return ClosedBoxAnswer(buttons);
        }
    }
    BoxPicture picture;
    int answer = -1;
    if (picture.Lay(font::Current(), text, buttons)) {
        BoxWindowCalls calls;
        calls.ended = [this] { return Ended(); };
        calls.others = [&others](const void* e) {
            if (others) others(e);
        };
        answer = RunBoxWindow(BoxUtf8(windowTitle), picture, buttons, parent, calls);
    }
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        up_ = false;
        ended = Ended();
        changed_.notify_all();
    }
    if (ended) return ClosedBoxAnswer(buttons);
    // A box that could not be shown (no face, no window) answers as
    // confirmed; its words are on standard error.
    return answer > 0 ? answer : ConfirmedBoxAnswer(buttons);
}

bool SdlMessageBoxes::Showing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return up_;
}

void SdlMessageBoxes::SetDefaultTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultTitle_ = title;
}

void SdlMessageBoxes::SetWindowClosed(bool closed) {
    std::lock_guard<std::mutex> lock(mutex_);
    windowClosed_ = closed;
    changed_.notify_all();
}

void SdlMessageBoxes::EndAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    // The box's own loop sees the end within a few hundredths of a second.
    changed_.wait_for(lock, std::chrono::seconds(2), [this] { return !up_; });
}

}  // namespace vorn::window
