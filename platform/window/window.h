// The main window stand-in: one top-level window with its message queue,
// window timers, the cursor, the input method, dropped files and system
// message boxes. The real backend is SDL2 (SDL is pumped only on the thread
// that created the window); tests install FakeWindowSystem and drive it by
// hand. Texts crossing this interface are CP932; UTF-8 stays inside.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::window {

// Keys are named by USB HID usage ids (SDL's scancodes use the same numbers).
inline constexpr int kKeyA = 4;
inline constexpr int kKeyReturn = 40;
inline constexpr int kKeyEscape = 41;
inline constexpr int kKeyBackspace = 42;
inline constexpr int kKeyTab = 43;
inline constexpr int kKeySpace = 44;
inline constexpr int kKeyF4 = 61;
inline constexpr int kKeyDelete = 76;
inline constexpr int kKeyRight = 79;
inline constexpr int kKeyLeft = 80;
inline constexpr int kKeyDown = 81;
inline constexpr int kKeyUp = 82;
inline constexpr int kKeyKeypadEnter = 88;

// Mouse wheel delta of one notch, as the window procedure expects it.
inline constexpr int kWheelDelta = 120;

enum class MessageType {
    kActivate,             // a: 1 active, 0 inactive; b: 1 when minimised
    kClose,                // the window is asked to close (user or library)
    kQuit,                 // thread message: the application must end
    kMove,                 // a, b: client origin in screen coordinates
    kSize,                 // a, b: client size; c: 1 when maximised
    kPaint,                // part of the window must be drawn again
    kDisplayChange,        // a, b: desktop size; c: desktop bits
    kKeyDown,              // a: key (HID usage id); b: 1 for an auto-repeat
    kKeyUp,                // a: key
    kChar,                 // a: one CP932 byte or control code (8, 9, 10, 13, 27)
    kMouseMove,            // a, b: client coordinates
    kMouseButtonDown,      // a: button (0 left, 1 right, 2 middle); b, c: position
    kMouseButtonUp,        // as kMouseButtonDown
    kMouseWheel,           // a: delta, kWheelDelta per notch, positive away from the user
    kSetCursor,            // the cursor shape is to be set again
    kDropFiles,            // files: the dropped paths
    kImeStartComposition,  // the input method starts composing
    kImeComposition,       // text: composition; a: cursor byte offset in it;
                           // clauses: clause start offsets plus the end; result: committed text
    kImeEndComposition,
    kTimer,  // a: timer id
    kUser,   // a: private message number; b, c: its two arguments
};

struct Message {
    MessageType type = MessageType::kPaint;
    int a = 0;
    int b = 0;
    int c = 0;
    std::string text;
    std::string result;
    std::vector<int> clauses;
    std::vector<std::string> files;
};

inline Message MakeMessage(MessageType type, int a = 0, int b = 0, int c = 0) {
    Message m;
    m.type = type;
    m.a = a;
    m.b = b;
    m.c = c;
    return m;
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// Where a w x h picture lands, centred and scaled to fit, in a dw x dh
// drawable (the whole drawable when a size is not positive).
Rect Letterbox(int w, int h, int dw, int dh);

struct DesktopInfo {
    int width = 0;
    int height = 0;
    int bits = 0;  // 32 whenever pixels take 4 bytes
};

struct WindowDesc {
    std::string className;  // one window per class and display
    std::string title;
    int iconId = 0;
    bool windowed = true;
    // Window mode: the client size, centred on the desktop. Full screen: the
    // size of the picture, which fills the desktop at (0, 0).
    int width = 640;
    int height = 480;
};

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };
enum class MessageBoxIcon { kNone, kError, kWarning, kInformation };
// The answers keep the numbers the game's code compares against.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
// The answer of a box closed without a choice: the button Escape picks.
constexpr int ClosedBoxAnswer(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::kOkCancel ? kAnswerCancel
           : buttons == MessageBoxButtons::kYesNo  ? kAnswerNo
                                                   : kAnswerOk;
}
// The answer of a box confirmed at once: the button Return picks. A box
// nobody can see answers so.
constexpr int ConfirmedBoxAnswer(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::kYesNo ? kAnswerYes : kAnswerOk;
}

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // The desktop the window goes on. False when there is no display.
    virtual bool Desktop(DesktopInfo* out) = 0;
    // True while a window of this class is open on this display, in this
    // process or in another one (the second-instance check), whatever name
    // the display goes by.
    virtual bool ClassInUse(const std::string& className) = 0;

    // Creates the one window; the calling thread becomes the window thread.
    // False (nothing left behind) when it cannot be made or one exists, also
    // when another process's window of the class came on this display since
    // ClassInUse looked (ClassInUse then says so).
    virtual bool Create(const WindowDesc& desc) = 0;
    // Destroys the window. Its queued messages go; a queued kQuit stays.
    virtual void Destroy() = 0;
    virtual bool Exists() = 0;

    // Takes the next message. Only the window thread finds any: there the
    // backend is pumped and due timers fire when the queue is empty; on any
    // other thread this returns false at once.
    virtual bool PeekMessage(Message* out) = 0;
    // Queues a message for the window thread; any thread may post.
    virtual void Post(Message message) = 0;
    virtual bool OnWindowThread() = 0;
    // A kTimer message with this id every `ms` milliseconds (while the window
    // thread takes messages); setting an id again restarts it.
    virtual void SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;

    // The rest must be called on the window thread.
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetIcon(int iconId) = 0;
    // Window mode: client size `width` x `height`, centred and kept on the
    // desktop. Full screen: a picture of that size fills the desktop.
    virtual void SetMode(bool windowed, int width, int height) = 0;
    // Resizes the client area keeping its top-left corner (window mode).
    virtual void SetClientSize(int width, int height) = 0;
    // Client area in screen coordinates; in full screen (0, 0, width, height)
    // of the picture.
    virtual Rect ClientRect() = 0;
    // Where the picture lands in the window's drawable, in its pixels: the
    // whole client area in window mode, a centred letterbox in full screen.
    virtual Rect PresentRect() = 0;
    // Brings the window to the front and gives it the focus.
    virtual void Raise(bool topmost) = 0;
    virtual void Minimize() = 0;

    virtual void ShowCursor(bool shown) = 0;
    // Screen coordinates; in full screen, coordinates of the picture.
    virtual void GetCursorPos(int* x, int* y) = 0;
    virtual void SetCursorPos(int x, int y) = 0;

    // Composition messages come only while the input method is enabled;
    // typed characters come either way.
    virtual void SetInputMethodEnabled(bool enabled) = 0;
    virtual bool InputMethodEnabled() = 0;
    // Where the text being typed stands, in the drawable's pixels (as
    // PresentRect): the input method puts its own windows, such as the
    // candidate list, beside it.
    virtual void SetTextInputRect(const Rect& rect) = 0;
    virtual void AcceptDroppedFiles(bool accept) = 0;
    virtual void SetScreenSaverEnabled(bool enabled) = 0;

    // Whether a window or box of this system can be seen: a display, on a
    // driver that shows what is drawn.
    virtual bool ShowsWindows() = 0;
    // A modal system message box; also works without a window. Returns one
    // of the kAnswer values. A box that cannot be seen (no display) waits
    // for nobody: its text goes to standard error and it answers as
    // confirmed.
    virtual int MessageBox(const std::string& title, const std::string& text,
                           MessageBoxButtons buttons, MessageBoxIcon icon) = 0;
    // The title (CP932) of the window of a box shown without one, so that
    // a window manager never names it for itself; the box's words on
    // standard error stay without it. Any thread.
    virtual void SetDefaultBoxTitle(const std::string& title) = 0;
    // Any thread, once the program is ending: a box that waits closes as
    // though closed without a choice, and every later box returns so at once.
    virtual void EndMessageBoxes() = 0;
    // Any thread: whether the program is ending, by EndMessageBoxes or by a
    // close of the window asked from outside the program (the window
    // manager's close, what a close button sends). Such a close ends the
    // boxes as EndMessageBoxes does, a box that waits among them, until a
    // new window is made.
    virtual bool Ending() = 0;

    // The backend's window (SDL_Window* for SDL; NULL for the double), for
    // the screen stand-ins that draw into it.
    virtual void* NativeHandle() = 0;
};

// The window system everyone uses: SDL unless a test installed another.
WindowSystem& Current();
// Installs a window system (nullptr: back to SDL). The caller keeps it alive
// while installed.
void Install(WindowSystem* system);

// Installs a window system for the life of a scope.
class ScopedWindowSystem {
  public:
    explicit ScopedWindowSystem(WindowSystem& s) { Install(&s); }
    ~ScopedWindowSystem() { Install(nullptr); }
    ScopedWindowSystem(const ScopedWindowSystem&) = delete;
    ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;
};

// Other SDL stand-ins (input, sound) see every SDL event the window thread
// pumps; the argument is a const SDL_Event*. nullptr removes the observer.
using SdlEventObserver = void (*)(const void* sdlEvent);
void SetSdlEventObserver(SdlEventObserver observer);

}  // namespace vorn::window
