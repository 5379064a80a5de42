// The window double for tests: no display, no SDL. Tests drive it by hand:
// they queue what a user would do (activate, close, type, move the mouse)
// and read back what the code under test asked of the window.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/window/queue.h"

namespace vorn::window {

class FakeWindowSystem : public QueuedWindowSystem {
  public:
    struct ShownBox {
        std::string title;
        std::string text;
        MessageBoxButtons buttons;
        std::string windowTitle;  // the title, or the default one
    };
    // What the code under test has made of the window.
    struct State {
        bool exists = false;
        int created = 0;
        int destroyed = 0;
        WindowDesc desc;  // as at creation
        std::string title;
        int iconId = 0;
        bool windowed = true;
        Rect client;  // screen coordinates (full screen: the picture)
        bool topmost = false;
        int raised = 0;
        int minimised = 0;
        bool cursorShown = true;
        int cursorX = 0, cursorY = 0;
        bool inputMethod = false;
        Rect textInputRect;  // the last one given
        int textInputRects = 0;  // how many were given
        bool acceptFiles = false;
        bool screenSaver = true;
        std::vector<ShownBox> boxes;
        bool boxesEnded = false;
        bool closedByUser = false;  // since the window was made
        std::string defaultBoxTitle;
    };

    FakeWindowSystem();

    // Set-up (any thread).
    void SetDesktop(const DesktopInfo& desktop);  // width 0: no display (boxes answer as confirmed)
    void SetOtherInstance(const std::string& className, bool running);
    void FailNextCreate();
    // The next Create fails as another instance, started at the same
    // moment, takes the class.
    void LoseNextCreateToOtherInstance();
    void SetMessageBoxAnswer(int answer);
    // Runs while each box is up, as though the user (or a signal) acted then;
    // a box ended meanwhile answers as closed.
    void WhileBoxShown(std::function<void()> action);

    // What a user does; queued for the window thread (any thread).
    void UserActivate(bool active, bool minimised = false);
    // As a window manager asks: the program ends, and its boxes with it.
    void UserClose();
    void UserKey(int key);                    // down and up
    void UserType(const std::string& cp932);  // one kChar per byte
    void UserMoveCursor(int screenX, int screenY);
    void UserWheel(int delta);

    State Snapshot();

    // WindowSystem.
    bool Desktop(DesktopInfo* out) override;
    bool ShowsWindows() override;  // while it has a display
    bool ClassInUse(const std::string& className) override;
    bool Create(const WindowDesc& desc) override;
    void Destroy() override;
    bool Exists() override;
    void SetTitle(const std::string& title) override;
    void SetIcon(int iconId) override;
    void SetMode(bool windowed, int width, int height) override;
    void SetClientSize(int width, int height) override;
    Rect ClientRect() override;
    Rect PresentRect() override;
    void Raise(bool topmost) override;
    void Minimize() override;
    void ShowCursor(bool shown) override;
    void GetCursorPos(int* x, int* y) override;
    void SetCursorPos(int x, int y) override;
    void SetInputMethodEnabled(bool enabled) override;
    bool InputMethodEnabled() override;
    void SetTextInputRect(const Rect& rect) override;
    void AcceptDroppedFiles(bool accept) override;
    void SetScreenSaverEnabled(bool enabled) override;
    int MessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                   MessageBoxIcon icon) override;
    void SetDefaultBoxTitle(const std::string& title) override;
    void EndMessageBoxes() override;
    bool Ending() override;
    void* NativeHandle() override { return nullptr; }

  protected:
    void PumpEvents() override {}

  private:
    // Places the client area and queues the notices a real window sends.
    void PlaceLocked(bool windowed, int left, int top, int width, int height);
    bool EndingLocked() const { return state_.boxesEnded || state_.closedByUser; }

    std::mutex mutex_;
    State state_;
    DesktopInfo desktop_{1280, 1024, 32};
    std::set<std::string> others_;
    bool failCreate_ = false;
    bool loseCreate_ = false;
    int answer_ = kAnswerOk;
    std::function<void()> whileBoxShown_;
};

}  // namespace vorn::window
