#include "platform/window/sdl_message_box.h"

#include <SDL.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/text/text.h"

namespace vorn::window {
namespace {

enum class TestMode { None, Confirm, Wait };

// Test runs under a display: "confirm" answers every box at once, "wait"
// leaves every box waiting until the program ends it; both print the text.
TestMode TestModeFromEnvironment() {
    const char* mode = std::getenv("VORN_MESSAGE_BOX");
    if (!mode) return TestMode::None;
    if (std::strcmp(mode, "confirm") == 0) return TestMode::Confirm;
    if (std::strcmp(mode, "wait") == 0) return TestMode::Wait;
    return TestMode::None;
}

void Print(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

// The parent of a process from /proc/PID/stat: the field after the state,
// which follows the last ')' of the command name.
pid_t ParentOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    pid_t parent = -1;
    fields >> state >> parent;
    return fields ? parent : -1;
}

}  // namespace

std::set<pid_t> ChildProcesses() {
    std::set<pid_t> out;
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    const pid_t self = getpid();
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        if (ParentOf(e->d_name) == self) out.insert(static_cast<pid_t>(std::atol(e->d_name)));
    }
    closedir(proc);
    return out;
}

int SdlMessageBoxes::Show(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                          MessageBoxIcon icon, void* parent, bool seen) {
    const std::string t = text::Cp932ToUtf8(title), m = text::Cp932ToUtf8(text);
    const TestMode mode = TestModeFromEnvironment();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ended_) {
            Print(t, m);
            return ClosedBoxAnswer(buttons);
        }
        // Confirmed at once, as a box nobody can see is: nobody could press
        // a button of it.
        if (mode == TestMode::Confirm || !seen) {
            Print(t, m);
            return ConfirmedBoxAnswer(buttons);
        }
        up_ = true;
        childrenBefore_ = ChildProcesses();
        if (mode == TestMode::Wait) {
            Print(t, m);
            changed_.wait(lock, [this] { return ended_; });
            up_ = false;
            changed_.notify_all();
            return ClosedBoxAnswer(buttons);
        }
    }
    SDL_MessageBoxButtonData data[2];
    int count = 0;
    auto add = [&](int id, const char* label, Uint32 flags) { data[count++] = {flags, id, label}; };
    switch (buttons) {
        case MessageBoxButtons::kOk:
            add(kAnswerOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        case MessageBoxButtons::kOkCancel:
            add(kAnswerOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(kAnswerCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        case MessageBoxButtons::kYesNo:
            add(kAnswerYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(kAnswerNo, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
    }
    const Uint32 flags = icon == MessageBoxIcon::kError     ? SDL_MESSAGEBOX_ERROR
                         : icon == MessageBoxIcon::kWarning ? SDL_MESSAGEBOX_WARNING
                                                            : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{flags, static_cast<SDL_Window*>(parent), t.c_str(), m.c_str(), count, data, nullptr};
    int answer = 0;
    const bool shown = SDL_ShowMessageBox(&box, &answer) == 0 && answer > 0;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        up_ = false;
        ended = ended_;
        changed_.notify_all();
    }
    if (shown && !ended) return answer;
    // The text still reaches the user; a box that could not be shown
    // answers as confirmed, one ended meanwhile as closed.
    Print(t, m);
    return ended ? ClosedBoxAnswer(buttons) : ConfirmedBoxAnswer(buttons);
}

bool SdlMessageBoxes::Showing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return up_;
}

void SdlMessageBoxes::EndAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
    // The box is a process SDL started; ending it returns the box. It may
    // not have started yet when the end comes, so it is looked for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (up_ && std::chrono::steady_clock::now() < deadline) {
        for (pid_t child : ChildProcesses())
            if (!childrenBefore_.count(child)) kill(child, SIGKILL);
        changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return !up_; });
    }
}

}  // namespace vorn::window
