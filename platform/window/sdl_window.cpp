// The SDL2 backend of the window stand-in.
#include "platform/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/display_lock.h"
#include "platform/window/queue.h"
#include "platform/window/sdl_message_box.h"
#include "platform/window/sdl_video.h"

namespace vorn::window {

// Translate passes SDL scancodes on as key codes without a table, so these constants must keep
// SDL's values; a mismatch stops the build here.
static_assert(kKeyReturn == SDL_SCANCODE_RETURN && kKeyEscape == SDL_SCANCODE_ESCAPE &&
              kKeyBackspace == SDL_SCANCODE_BACKSPACE && kKeyTab == SDL_SCANCODE_TAB &&
              kKeyDelete == SDL_SCANCODE_DELETE && kKeyRight == SDL_SCANCODE_RIGHT &&
              kKeyLeft == SDL_SCANCODE_LEFT && kKeyDown == SDL_SCANCODE_DOWN &&
              kKeyUp == SDL_SCANCODE_UP && kKeyKeypadEnter == SDL_SCANCODE_KP_ENTER &&
              kKeyA == SDL_SCANCODE_A && kKeyF4 == SDL_SCANCODE_F4 &&
              kKeySpace == SDL_SCANCODE_SPACE);

namespace {

// Atomic because it can be set while the window thread dispatches events; null means nobody
// listens.
std::atomic<SdlEventObserver> observer{nullptr};

// Four bytes a pixel count as 32 bits even where SDL counts only the colour bits: RGB888 has 24 of
// them in 4 bytes and gives 32, while RGB565 gives 16.
int BitsOf(Uint32 format) {
    return SDL_BYTESPERPIXEL(format) == 4 ? 32 : int(SDL_BITSPERPIXEL(format));
}

// One window at a time, made by Create and gone after Destroy. SDL's events reach Dispatch from
// PumpEvents or from a waiting message box, and Translate turns them into queued messages that
// PeekMessage hands out. In full screen the window covers the desktop while callers go on working
// in the coordinates of the picture size they asked for; ToPicture converts between the two.
class SdlWindowSystem : public QueuedWindowSystem {
  public:
    bool Desktop(DesktopInfo* out) override {
        if (!StartSdlVideo()) return false;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
        *out = {mode.w, mode.h, BitsOf(mode.format)};
        return true;
    }

    // A driver that shows nothing puts each copy on a display of its own,
    // whatever DISPLAY says: such a copy holds no lock and meets none.
    bool ClassInUse(const std::string& className) override {
        // This object's own window is answered for first, without asking the display lock or
        // starting video.
        if (window_ && className == className_) return true;
        if (!StartSdlVideo() || !SdlVideoShows()) return false;
        return DisplayLock::Taken(className);
    }

    // The order matters: video first, since the lock is wanted only on a driver that shows
    // windows, then the lock, then the window. A second Create while a window exists fails and
    // changes nothing.
    bool Create(const WindowDesc& desc) override {
        if (window_) return false;
        if (!StartSdlVideo()) {
            std::fprintf(stderr, "vorn: %s\n", SdlVideoError().c_str());
            return false;
        }
        std::string lockError;
        // Take can fail with no error text; then Create returns false without printing anything.
        if (SdlVideoShows() && !lock_.Take(desc.className, &lockError)) {
            if (!lockError.empty()) std::fprintf(stderr, "vorn: window: %s\n", lockError.c_str());
            return false;
        }
        // The caller becomes the window thread here, and anything posted before this point is
        // dropped along with old timers.
        BeginWindowThread();
        windowed_ = desc.windowed;
        pictureW_ = desc.width;
        pictureH_ = desc.height;
        // Full screen keeps the desktop's own resolution and does not switch the display mode, so
        // the window's size can differ from the picture's; that is why the picture size is stored
        // apart.
        Uint32 flags = SDL_WINDOW_SHOWN | (desc.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        const std::string title = text::Cp932ToUtf8(desc.title);
        // An OpenGL window, so that the 3D device can show its picture in it
        // directly; a display without OpenGL gets a plain one.
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   desc.width, desc.height, flags | SDL_WINDOW_OPENGL);
        if (!window_)
            window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
        if (!window_) {
            std::fprintf(stderr, "vorn: window: %s\n", SDL_GetError());
            // Without this the class would stay taken with no window behind it, and Destroy would
            // not free it, as it returns early when there is no window.
            lock_.Release();
            return false;
        }
        className_ = desc.className;
        // The close of an earlier window does not end this one's boxes.
        boxes_.SetWindowClosed(false);
        // A new window counts as active (the library assumes so) until told otherwise.
        active_ = true;
        composing_ = false;
        // Makes the first text rectangle for the new window go to SDL even if it equals the last
        // one given for the old window.
        textRectGiven_ = false;
        // The choice outlives windows: AcceptDroppedFiles may be called before Create, and is
        // applied here.
        SDL_EventState(SDL_DROPFILE, acceptFiles_ ? SDL_ENABLE : SDL_DISABLE);
        // Typed characters arrive as text input whether or not the input
        // method is enabled, as they do on the original platform.
        SDL_StartTextInput();
        return true;
    }

    void Destroy() override {
        if (!window_) return;
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        // Events of the dead window must not reach the next one.
        SDL_PumpEvents();
        // Pumped first, so that what the destruction itself set off is in SDL's queue when it is
        // emptied. The flush takes every event type, not only those of this window.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Released only after the window is gone, so no other holder of the class appears while it
        // is still up.
        lock_.Release();
        className_.clear();
        // Clears our own queue as well, all but kQuit, which the thread still has to see.
        EndWindowMessages();
    }

    bool Exists() override { return window_ != nullptr; }

    void SetTitle(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, text::Cp932ToUtf8(title).c_str());
    }

    // There are no icon resources on this platform; the id is kept only.
    void SetIcon(int iconId) override { iconId_ = iconId; }

    void SetMode(bool windowed, int width, int height) override {
        if (!window_) return;
        pictureW_ = width;
        pictureH_ = height;
        if (windowed) {
            // Only a real change leaves full screen; the size and position that follow are meant
            // for the ordinary window.
            if (!windowed_) SDL_SetWindowFullscreen(window_, 0);
            windowed_ = true;
            SDL_SetWindowSize(window_, width, height);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            // A window larger than the desktop is centred to a negative position: 1280 wide on a
            // 1024 wide desktop starts at -128. Moving it to 0 keeps its top left corner in reach.
            int x = 0, y = 0;
            SDL_GetWindowPosition(window_, &x, &y);
            if (x < 0 || y < 0) SDL_SetWindowPosition(window_, std::max(x, 0), std::max(y, 0));
        } else {
            windowed_ = false;
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }

    void SetClientSize(int width, int height) override {
        // In full screen the picture size changes through SetMode alone; a call here is ignored
        // and not remembered for later.
        if (!window_ || !windowed_) return;
        pictureW_ = width;
        pictureH_ = height;
        SDL_SetWindowSize(window_, width, height);
    }

    Rect ClientRect() override {
        if (!window_) return {};
        // Full screen answers with the picture's own size from 0,0, matching the coordinates that
        // GetCursorPos and the mouse messages use there. A window answers in screen coordinates.
        if (!windowed_) return {0, 0, pictureW_, pictureH_};
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        return {x, y, x + w, y + h};
    }

    Rect PresentRect() override {
        if (!window_) return {};
        int w = 0, h = 0;
        // In drawable pixels relative to the window, unlike ClientRect, since this is where the
        // picture is drawn. On a display that scales, these are more than the window's
        // coordinates.
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (windowed_) return {0, 0, w, h};
        return Letterbox(pictureW_, pictureH_, w, h);
    }

    void Raise(bool topmost) override {
        if (!window_) return;
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        // Set on each call, so raising with false also takes back an earlier topmost.
        SDL_SetWindowAlwaysOnTop(window_, topmost ? SDL_TRUE : SDL_FALSE);
    }

    void Minimize() override {
        if (window_) SDL_MinimizeWindow(window_);
    }

    void ShowCursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

    void GetCursorPos(int* x, int* y) override {
        int gx = 0, gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        // Windowed, the screen position goes out as it is; in full screen it becomes a position in
        // the picture, which may lie outside it when the pointer is over the border.
        if (window_ && !windowed_) ToPicture(&gx, &gy, true);
        *x = gx;
        *y = gy;
    }

    void SetCursorPos(int x, int y) override {
        if (window_ && !windowed_) {
            // The reverse of GetCursorPos: ToPicture gives a place inside the window, and the
            // window's position makes it the global one that the warp needs.
            ToPicture(&x, &y, false);
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(window_, &wx, &wy);
            x += wx;
            y += wy;
        }
        SDL_WarpMouseGlobal(x, y);
    }

    void SetInputMethodEnabled(bool enabled) override {
        imeEnabled_ = enabled;
        // Switched off in the middle of a composition, the receiver still gets its end, with no
        // result text. Clearing the flag keeps a second end from following, and text committed
        // later arrives as plain kChar.
        if (!enabled && composing_) {
            composing_ = false;
            Enqueue(MakeMessage(MessageType::kImeEndComposition));
        }
    }
    bool InputMethodEnabled() override { return imeEnabled_; }

    // SDL takes window coordinates, which a display that scales makes fewer
    // than the drawable's pixels. Only a change goes on: the input method
    // hears of each over its bus, and the game draws its text every frame.
    void SetTextInputRect(const Rect& rect) override {
        if (!window_ || !OnWindowThread()) return;
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        // These are divisors below, and a window without an area has no place for a rectangle.
        if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return;
        // Scales pixels to window coordinates: with 800 across for 1600 pixels, 300 becomes 150.
        // The product is taken in 64 bits so that it can't overflow before the division.
        auto points = [](int v, int size, int pixels) { return int(int64_t(v) * size / pixels); };
        const Rect r{points(rect.left, w, pw), points(rect.top, h, ph), points(rect.right, w, pw),
                     points(rect.bottom, h, ph)};
        // Compared after scaling, so changes too small to move the scaled rectangle are held back
        // too.
        if (textRectGiven_ && r == textRect_) return;
        textRect_ = r;
        textRectGiven_ = true;
        SDL_Rect given{r.left, r.top, r.Width(), r.Height()};
        SDL_SetTextInputRect(&given);
    }

    void AcceptDroppedFiles(bool accept) override {
        acceptFiles_ = accept;
        if (window_) SDL_EventState(SDL_DROPFILE, accept ? SDL_ENABLE : SDL_DISABLE);
    }

    void SetScreenSaverEnabled(bool enabled) override {
        if (enabled) {
            SDL_EnableScreenSaver();
        } else {
            SDL_DisableScreenSaver();
        }
    }

    bool ShowsWindows() override { return StartSdlVideo() && SdlVideoShows(); }

    // A box shows only on the thread of SDL's video: one asked for on
    // another thread is one nobody can see. The main window's events that
    // come while it waits keep their way to the queue.
    int MessageBox(const std::string& title, const std::string& text, MessageBoxButtons buttons,
                   MessageBoxIcon icon) override {
        // ShowsWindows starts video if need be, so a box can show before there is any window. On a
        // thread other than video's it is false, and Show then answers as confirmed. The window is
        // passed as parent only on its own thread.
        return boxes_.Show(title, text, buttons, icon, OnWindowThread() ? window_ : nullptr, ShowsWindows(),
                           [this](const void* e) { Dispatch(*static_cast<const SDL_Event*>(e)); });
    }
    void SetDefaultBoxTitle(const std::string& title) override { boxes_.SetDefaultTitle(title); }
    void EndMessageBoxes() override { boxes_.EndAll(); }
    bool Ending() override { return boxes_.Ended(); }

    void* NativeHandle() override { return window_; }

  protected:
    void PumpEvents() override {
        // Without a window the events are left in SDL's queue; Destroy has emptied it of the old
        // window's.
        if (!window_) return;
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Dispatch(e);
    }

  private:
    // Also the end of the line for memory that SDL allocated for an event: each event comes
    // through once, and its text or file name is freed here or in Translate.
    void Dispatch(const SDL_Event& e) {
        if (window_) {
            // The observer goes first, while the event's text is still there; Translate frees the
            // text of a long editing event.
            if (SdlEventObserver o = observer.load()) o(&e);
            Translate(e);
        } else if (e.type == SDL_TEXTEDITING_EXT) {
            SDL_free(e.editExt.text);
        }
        // Freed after Translate has copied the name, and also when the drop was not wanted or no
        // window exists.
        if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
    }

    // Desktop pixels in the window to picture coordinates (toPicture) or back.
    void ToPicture(int* x, int* y, bool toPicture) {
        // For a picture 640 wide shown 1440 wide from 240, in a window at 0, desktop x 960 gives
        // (960 - 240) * 640 / 1440 = 320, and back again 240 + 320 * 1440 / 640 = 960. If either
        // size is empty the values stay unchanged. The way back is relative to the window, so the
        // caller adds its position.
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window_, &wx, &wy);
        Rect p = PresentRect();
        if (p.Width() <= 0 || p.Height() <= 0 || pictureW_ <= 0 || pictureH_ <= 0) return;
        if (toPicture) {
            *x = int((int64_t(*x - wx - p.left) * pictureW_) / p.Width());
            *y = int((int64_t(*y - wy - p.top) * pictureH_) / p.Height());
        } else {
            *x = p.left + int((int64_t(*x) * p.Width()) / pictureW_);
            *y = p.top + int((int64_t(*y) * p.Height()) / pictureH_);
        }
    }

    void MouseToClient(int* x, int* y) {
        if (windowed_) return;
        int wx = 0, wy = 0;
        // Mouse events count from the window's corner but ToPicture expects desktop positions, so
        // the window's position is added here and taken off again there.
        SDL_GetWindowPosition(window_, &wx, &wy);
        *x += wx;
        *y += wy;
        ToPicture(x, y, true);
    }

    void Activate(bool active, bool minimised) {
        // Losing the focus and being minimised often come together; only the first gives a
        // message, and it decides the minimised flag.
        if (active == active_) return;
        active_ = active;
        Enqueue(MakeMessage(MessageType::kActivate, active, minimised));
    }

    // The window was asked to close from outside: the program ends, and no
    // box waits for it any more, one that waits now included (this may run
    // inside that box's own loop, which hands the window's events on).
    void Closed() {
        boxes_.SetWindowClosed(true);
        // Closing SDL's last window can bring SDL_QUIT besides the window's own close event, so a
        // receiver may see kClose twice for one close.
        Enqueue(MakeMessage(MessageType::kClose));
    }

    void Chars(const std::string& cp932) {
        // One message per byte, so a double-byte character comes as two, lead byte first: 0x82
        // 0xA0 gives 130 and then 160. The unsigned type keeps high bytes from turning negative.
        for (unsigned char c : cp932) Enqueue(MakeMessage(MessageType::kChar, c));
    }

    void Translate(const SDL_Event& e) {
        Uint32 id = SDL_GetWindowID(window_);
        switch (e.type) {
            case SDL_QUIT:
                Closed();
                break;
            case SDL_WINDOWEVENT:
                // Message boxes are windows of SDL too; the id keeps their events from being taken
                // for this window's.
                if (e.window.windowID != id) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        Activate(true, false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        Activate(false, false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        Activate(false, true);
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        Enqueue(MakeMessage(MessageType::kMove, e.window.data1, e.window.data2));
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        Enqueue(MakeMessage(MessageType::kSize, e.window.data1, e.window.data2));
                        break;
                    case SDL_WINDOWEVENT_MAXIMIZED: {
                        // The maximise event carries no size, so it is asked for; the trailing 1
                        // sets this message apart from an ordinary resize.
                        int w = 0, h = 0;
                        SDL_GetWindowSize(window_, &w, &h);
                        Enqueue(MakeMessage(MessageType::kSize, w, h, 1));
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED:
                        Enqueue(MakeMessage(MessageType::kPaint));
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        Closed();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN: {
                int key = e.key.keysym.scancode;
                Enqueue(MakeMessage(MessageType::kKeyDown, key, e.key.repeat ? 1 : 0));
                // The control characters that typing these keys produces.
                bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                // SDL's text input brings no control characters, so they are made here, after the
                // key's own message. A held key repeats them, and Ctrl with Return gives a line
                // feed in place of a carriage return.
                if (key == kKeyReturn || key == kKeyKeypadEnter)
                    Enqueue(MakeMessage(MessageType::kChar, ctrl ? 10 : 13));
                if (key == kKeyBackspace) Enqueue(MakeMessage(MessageType::kChar, 8));
                if (key == kKeyTab) Enqueue(MakeMessage(MessageType::kChar, 9));
                if (key == kKeyEscape) Enqueue(MakeMessage(MessageType::kChar, 27));
                break;
            }
            case SDL_KEYUP:
                Enqueue(MakeMessage(MessageType::kKeyUp, int(e.key.keysym.scancode)));
                break;
            case SDL_TEXTINPUT: {
                std::string cp932 = text::Utf8ToCp932Dropping(e.text.text);
                // Text that ends a composition goes out whole as the result, followed by the end
                // message; any other text goes out byte by byte as kChar.
                if (composing_) {
                    Message m;
                    m.type = MessageType::kImeComposition;
                    m.result = cp932;
                    Enqueue(std::move(m));
                    Enqueue(MakeMessage(MessageType::kImeEndComposition));
                    composing_ = false;
                } else {
                    Chars(cp932);
                }
                break;
            }
            case SDL_TEXTEDITING:
                Editing(e.edit.text, e.edit.start, e.edit.length);
                break;
            case SDL_TEXTEDITING_EXT:
                Editing(e.editExt.text, e.editExt.start, e.editExt.length);
                // The long form of this event owns its text, unlike the fixed buffer of
                // SDL_TEXTEDITING. Editing has made its own copy by now.
                SDL_free(e.editExt.text);
                break;
            case SDL_MOUSEMOTION: {
                if (e.motion.windowID != id) break;
                int x = e.motion.x, y = e.motion.y;
                MouseToClient(&x, &y);
                Enqueue(MakeMessage(MessageType::kMouseMove, x, y));
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.windowID != id) break;
                int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                             : e.button.button == SDL_BUTTON_RIGHT  ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
                // Further buttons, such as the side ones, give no message.
                if (button < 0) break;
                int x = e.button.x, y = e.button.y;
                MouseToClient(&x, &y);
                Enqueue(MakeMessage(e.type == SDL_MOUSEBUTTONDOWN ? MessageType::kMouseButtonDown
                                                                  : MessageType::kMouseButtonUp,
                                    button, x, y));
                break;
            }
            case SDL_MOUSEWHEEL: {
                // With a reversed wheel SDL gives the opposite sign, and negating it restores the
                // usual direction. A purely sideways scroll has y 0 and gives nothing.
                int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (y != 0) Enqueue(MakeMessage(MessageType::kMouseWheel, y * kWheelDelta));
                break;
            }
            case SDL_DROPFILE: {
                // An event may have been queued before dropping was switched off, so the wish is
                // checked again. Each file arrives as its own event and so as its own message with
                // one name.
                if (!acceptFiles_ || !e.drop.file) break;
                Message m;
                m.type = MessageType::kDropFiles;
                m.files.push_back(fs::DiskToCp932(e.drop.file));
                Enqueue(std::move(m));
                break;
            }
            default:
                break;
        }
    }

    // Composition text from the input method; the cursor and the selected
    // clause arrive in characters and leave as CP932 byte offsets.
    void Editing(const char* utf8, int start, int length) {
        // Only the preview is ignored while the input method is off; committed text still comes in
        // through SDL_TEXTINPUT.
        if (!imeEnabled_) return;
        std::string u = utf8 ? utf8 : "";
        // An empty preview means the composition is gone. Text committed after this counts as
        // ordinary typing, because composing_ is already false.
        if (u.empty()) {
            if (composing_) Enqueue(MakeMessage(MessageType::kImeEndComposition));
            composing_ = false;
            return;
        }
        if (!composing_) Enqueue(MakeMessage(MessageType::kImeStartComposition));
        composing_ = true;
        // Steps over whole UTF-8 characters, a first byte and its continuation bytes (10xxxxxx),
        // then measures that beginning in CP932. For "a" followed by one kana, 2 characters are 4
        // bytes in UTF-8 but 3 in CP932. A count past the end stops at the end.
        auto bytesOf = [&](int chars) {
            size_t i = 0;
            for (int n = 0; n < chars && i < u.size(); ++n) {
                ++i;
                while (i < u.size() && (static_cast<unsigned char>(u[i]) & 0xC0) == 0x80) ++i;
            }
            return int(text::Utf8ToCp932Dropping(u.substr(0, i)).size());
        };
        Message m;
        m.type = MessageType::kImeComposition;
        m.text = text::Utf8ToCp932Dropping(u);
        m.a = bytesOf(std::max(start, 0));
        int total = int(m.text.size());
        // The clause list holds bounds, from 0 to the total length. Three kana (6 bytes) with the
        // second selected, start 1 and length 1, give 0, 2, 4, 6 and the cursor at 2. With all
        // three selected the inner bounds are left out, which gives 0, 6; so does no selection at
        // all.
        m.clauses.push_back(0);
        if (length > 0) {
            int s = m.a, end = bytesOf(std::max(start, 0) + length);
            if (s > 0) m.clauses.push_back(s);
            if (end < total) m.clauses.push_back(end);
        }
        m.clauses.push_back(total);
        Enqueue(std::move(m));
    }

    // Null means no window, and most calls then do nothing or return an empty answer.
    SDL_Window* window_ = nullptr;
    DisplayLock lock_;
    std::string className_;
    bool windowed_ = true;
    // The size the caller asked for, in picture pixels; in full screen it is not the window's
    // size.
    int pictureW_ = 640, pictureH_ = 480;
    int iconId_ = 0;
    bool active_ = false;
    // True between a kImeStartComposition and its kImeEndComposition, so that the two stay paired.
    bool composing_ = false;
    bool imeEnabled_ = false;
    bool acceptFiles_ = false;
    // The last rectangle passed to SDL, in window coordinates; it counts only while textRectGiven_
    // is set.
    Rect textRect_;
    bool textRectGiven_ = false;
    SdlMessageBoxes boxes_;
};

}  // namespace

WindowSystem& SdlSystem() {
    // Never deleted, so it is still there for code that runs while the program's static objects
    // are destroyed.
    static SdlWindowSystem* s = new SdlWindowSystem;
    return *s;
}

void SetSdlEventObserver(SdlEventObserver o) {
    // Replaces the earlier observer; null switches observing off.
    observer.store(o);
}

}  // namespace vorn::window
