/*
 * Plays a window system in memory: calls from the program change state_ and queue the window
 * messages that follow from them, while the User methods act as the person at the desk and post
 * input. Tests of the outcome read a copy of state_ through Snapshot. The settings and state_ are
 * guarded by mutex_; Post is called with it free, Enqueue with it held. Create must succeed before
 * the mode or size can change, and Destroy ends the window's messages.
 */
#include "platform/window/fake_window.h"

#include <algorithm>

namespace vorn::window {

FakeWindowSystem::FakeWindowSystem() = default;

// A width of 0 or less stands for no desktop at all: Desktop and ShowsWindows say false, Create
// fails, and message boxes no longer give the preset answer.
void FakeWindowSystem::SetDesktop(const DesktopInfo& desktop) {
    std::lock_guard<std::mutex> lock(mutex_);
    desktop_ = desktop;
}

void FakeWindowSystem::SetOtherInstance(const std::string& className, bool running) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running) {
        others_.insert(className);
    } else {
        others_.erase(className);
    }
}

// Good for one Create, which clears the flag even if it would have failed for another reason.
void FakeWindowSystem::FailNextCreate() {
    std::lock_guard<std::mutex> lock(mutex_);
    failCreate_ = true;
}

// The next Create fails and also enters its class among the other instances, so ClassInUse stays
// true for it until SetOtherInstance takes it out.
void FakeWindowSystem::LoseNextCreateToOtherInstance() {
    std::lock_guard<std::mutex> lock(mutex_);
    loseCreate_ = true;
}

void FakeWindowSystem::SetMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
}

void FakeWindowSystem::UserActivate(bool active, bool minimised) {
    Message m;
    m.type = MessageType::kActivate;
    m.a = active;
    m.b = minimised;
    Post(m);
}

// The flag is set before the message is posted, so whoever handles kClose already finds it. The
// window itself exists until Destroy.
void FakeWindowSystem::UserClose() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.closedByUser = true;
    }
    Post(MakeMessage(MessageType::kClose));
}

void FakeWindowSystem::UserKey(int key) {
    Message m;
    m.type = MessageType::kKeyDown;
    m.a = key;
    Post(m);
    m.type = MessageType::kKeyUp;
    Post(m);
}

void FakeWindowSystem::UserType(const std::string& cp932) {
    // One message per byte: a two-byte CP932 character comes as two, lead byte first. The unsigned
    // type keeps high bytes positive, so 0x82 arrives as 130 and not -126.
    for (unsigned char c : cp932) {
        Message m;
        m.type = MessageType::kChar;
        m.a = c;
        Post(m);
    }
}

void FakeWindowSystem::UserMoveCursor(int screenX, int screenY) {
    Rect client;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_.cursorX = screenX;
        state_.cursorY = screenY;
        client = state_.client;
    }
    Message m;
    m.type = MessageType::kMouseMove;
    // The state keeps screen coordinates, the message carries client ones: with the client's left
    // at 100, a cursor at 130 is sent as 30, and one at 90 as -10.
    m.a = screenX - client.left;
    m.b = screenY - client.top;
    Post(m);
}

void FakeWindowSystem::UserWheel(int delta) {
    Message m;
    m.type = MessageType::kMouseWheel;
    m.a = delta;
    Post(m);
}

FakeWindowSystem::State FakeWindowSystem::Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

bool FakeWindowSystem::Desktop(DesktopInfo* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (desktop_.width <= 0) return false;
    *out = desktop_;
    return true;
}

bool FakeWindowSystem::ShowsWindows() {
    std::lock_guard<std::mutex> lock(mutex_);
    return desktop_.width > 0;
}

bool FakeWindowSystem::ClassInUse(const std::string& className) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The program's own open window counts as well as the other instances.
    return others_.count(className) != 0 || (state_.exists && state_.desc.className == className);
}

bool FakeWindowSystem::Create(const WindowDesc& desc) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Done before the failure is returned, so a caller that asks ClassInUse next learns why it
        // lost.
        if (loseCreate_) others_.insert(desc.className);
        bool fail = failCreate_ || loseCreate_ || state_.exists || desktop_.width <= 0;
        failCreate_ = loseCreate_ = false;
        if (fail) return false;
    }
    // Called between two locked sections, with the mutex free. A failed Create has returned by
    // now, so it starts no thread and leaves state_ as it was.
    BeginWindowThread();
    std::lock_guard<std::mutex> lock(mutex_);
    state_.exists = true;
    state_.closedByUser = false;
    ++state_.created;
    state_.desc = desc;
    state_.title = desc.title;
    state_.iconId = desc.iconId;
    state_.topmost = false;
    if (desc.windowed) {
        PlaceLocked(true, (desktop_.width - desc.width) / 2, (desktop_.height - desc.height) / 2,
                    desc.width, desc.height);
    } else {
        PlaceLocked(false, 0, 0, desc.width, desc.height);
    }
    // Activation and paint are queued after any size and move message from PlaceLocked. The client
    // rectangle outlives Destroy, so a new window at the same place and size gets neither of those
    // two.
    Enqueue(MakeMessage(MessageType::kActivate, 1));
    Enqueue(MakeMessage(MessageType::kPaint));
    return true;
}

void FakeWindowSystem::Destroy() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second call does nothing, so destroyed counts windows and not calls.
        if (!state_.exists) return;
        state_.exists = false;
        ++state_.destroyed;
    }
    EndWindowMessages();
}

bool FakeWindowSystem::Exists() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.exists;
}

void FakeWindowSystem::SetTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.title = title;
}

void FakeWindowSystem::SetIcon(int iconId) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.iconId = iconId;
}

// The caller holds mutex_. The new rectangle is compared with the old before replacing it, and
// only real changes are queued, size before move. Full screen queues no move: going from a 640x480
// window at (640, 300) to 640x480 full screen sends nothing.
void FakeWindowSystem::PlaceLocked(bool windowed, int left, int top, int width, int height) {
    Rect r{left, top, left + width, top + height};
    bool moved = r.left != state_.client.left || r.top != state_.client.top;
    bool sized = r.Width() != state_.client.Width() || r.Height() != state_.client.Height();
    state_.windowed = windowed;
    state_.client = r;
    if (sized) Enqueue(MakeMessage(MessageType::kSize, width, height));
    if (moved && windowed) Enqueue(MakeMessage(MessageType::kMove, left, top));
}

void FakeWindowSystem::SetMode(bool windowed, int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!state_.exists) return;
    if (windowed) {
        // Centred, but never with the client origin off the desktop.
        PlaceLocked(true, std::max(0, (desktop_.width - width) / 2),
                    std::max(0, (desktop_.height - height) / 2), width, height);
    } else {
        PlaceLocked(false, 0, 0, width, height);
    }
}

void FakeWindowSystem::SetClientSize(int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!state_.exists) return;
    // The origin and the mode stay, so the window grows or shrinks from its top left corner and is
    // not centred again.
    PlaceLocked(state_.windowed, state_.client.left, state_.client.top, width, height);
}

Rect FakeWindowSystem::ClientRect() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.client;
}

Rect FakeWindowSystem::PresentRect() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Relative to the client area, not the screen, hence the origin at 0.
    if (state_.windowed) return {0, 0, state_.client.Width(), state_.client.Height()};
    // Full screen: the window covers the desktop, the picture centred in it.
    return Letterbox(state_.client.Width(), state_.client.Height(), desktop_.width, desktop_.height);
}

void FakeWindowSystem::Raise(bool topmost) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++state_.raised;
    state_.topmost = topmost;
}

void FakeWindowSystem::Minimize() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++state_.minimised;
}

void FakeWindowSystem::ShowCursor(bool shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.cursorShown = shown;
}

void FakeWindowSystem::GetCursorPos(int* x, int* y) {
    std::lock_guard<std::mutex> lock(mutex_);
    *x = state_.cursorX;
    *y = state_.cursorY;
}

// Unlike UserMoveCursor this posts no mouse message; it only moves the recorded position.
void FakeWindowSystem::SetCursorPos(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.cursorX = x;
    state_.cursorY = y;
}

void FakeWindowSystem::SetInputMethodEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.inputMethod = enabled;
}

bool FakeWindowSystem::InputMethodEnabled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.inputMethod;
}

void FakeWindowSystem::SetTextInputRect(const Rect& rect) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.textInputRect = rect;
    // Counts calls, even when the rectangle is the same as before.
    ++state_.textInputRects;
}

void FakeWindowSystem::AcceptDroppedFiles(bool accept) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.acceptFiles = accept;
}

void FakeWindowSystem::SetScreenSaverEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.screenSaver = enabled;
}

// The action stays set and runs for each later box too, until it is replaced; an empty function
// turns it off.
void FakeWindowSystem::WhileBoxShown(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    whileBoxShown_ = std::move(action);
}

int FakeWindowSystem::MessageBox(const std::string& title, const std::string& text,
                                 MessageBoxButtons buttons, MessageBoxIcon) {
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The box is recorded even when the program is ending, with both the title given and the
        // one shown: an empty title shows the default.
        state_.boxes.push_back({title, text, buttons, title.empty() ? state_.defaultBoxTitle : title});
        if (!EndingLocked()) action = whileBoxShown_;
    }
    // Run on a copy with the mutex free, so the action can call back into this object; with the
    // lock held, such a call would deadlock.
    if (action) action();
    std::lock_guard<std::mutex> lock(mutex_);
    // Asked again after the action, which may have begun the ending meanwhile; that outranks the
    // preset answer.
    if (EndingLocked()) return ClosedBoxAnswer(buttons);
    return desktop_.width > 0 ? answer_ : ConfirmedBoxAnswer(buttons);
}

void FakeWindowSystem::SetDefaultBoxTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.defaultBoxTitle = title;
}

void FakeWindowSystem::EndMessageBoxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.boxesEnded = true;
}

// Takes the lock for outside callers; code that already holds mutex_, such as MessageBox, uses
// EndingLocked.
bool FakeWindowSystem::Ending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return EndingLocked();
}

}  // namespace vorn::window
