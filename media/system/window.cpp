/*
 * Runs the main window: makes it, turns its messages into library state and hook calls, and ends
 * it. ProcessMessageBody is the centre: FetchMessages takes messages off the queue and hands them
 * to MainWindowProc, then the sound, network and key input steps follow. After start-up a message
 * thread repeats that step under the library lock, since the state behind S() is shared with the
 * game's calls. Closing runs from a kClose message through DestroyMainWindow to the quit flag,
 * which ends the message thread and makes later steps return -1.
 */
#include "media/system/window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "media/base/hooks.h"
#include "media/system/library.h"
#include "media/base/lock.h"
#include "media/base/log.h"
#include "media/net/network.h"
#include "media/base/random.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int kTitleBytes = 255;
constexpr unsigned kMessageKeyException1 = 0x46F;
constexpr unsigned kMessageKeyException2 = 0x470;

// What start-up and the game set before the window exists; kept when the
// window is made.
struct WindowSettings {
    int windowMode = 0;
    int alwaysRun = 0;
    int iconId = 0;
    double rate = 1.0;
    std::string title;
    std::string className;
};

// Split by lifetime: CreateMainWindow replaces `r` as a whole, while the settings survive from one
// window to the next. The atomics are the fields that the message thread reads or writes outside
// the library lock.
struct MainWindowState {
    // Cleared for every new window.
    struct Runtime {
        bool exists = false;
        bool creating = false;
        Rect client;
        int modeChanging = 0;
        int windowShown = 0;
        int closing = 0;
        int displayChanged = 0;
        int active = 0;
        int inPaint = 0;
        int mouseVisible = 0;
        int cursorShown = 1;
        int wheel = 0;
        int desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
        int doubleByteMode = 1;
        int keyInputRunning = 0;
    };
    Runtime r;
    std::atomic<int> quit{0};
    WindowSettings settings;
    std::thread messageThread;
    std::atomic<int> messageThreadEnded{1};
    std::atomic<int64_t> messageThreadSteps{0};
};

MainWindowState& S() {
    static MainWindowState* s = new MainWindowState;
    return *s;
}

window::WindowSystem& W() {
    return window::Current();
}

void ScreenSize(int* width, int* height, int* bits = nullptr) {
    // These values stand when the hook leaves them untouched.
    int w = 640, h = 480, b = 32;
    Hooks().screenState(&w, &h, &b);
    *width = w;
    *height = h;
    if (bits) *bits = b;
}

// The client size in window mode: the screen times the rate, truncated.
void ScaledScreenSize(int* width, int* height) {
    int w, h;
    ScreenSize(&w, &h);
    // A rate of 0 or less counts as 1.0. With 640x480 and a rate of 1.33 the client area is
    // 851x638.
    double rate = S().settings.rate > 0 ? S().settings.rate : 1.0;
    *width = int(w * rate);
    *height = int(h * rate);
}

// The quit flag goes up only here, so the message thread, which may be
// waiting for the lock, hears of it at once.
void SetQuit() {
    // The flag goes up before the wake-up, so a woken thread that tests it finds it set.
    S().quit = 1;
    WakeLibraryLockPollers();
}

// `closing` goes up at once, before the message is handled: callers test it so as not to post a
// second close, and ProcessMessageBody stops waiting for an inactive window.
void PostClose() {
    S().r.closing = 1;
    W().Post(window::MakeMessage(window::MessageType::kClose));
}

void OnDestroy() {
    Log("ウインドウが破棄されようとしています\n");
    Log("ソフトを終了する準備が整いました\n");
    W().Post(window::MakeMessage(window::MessageType::kQuit));
    SetQuit();
}

// `exists` drops before OnDestroy raises the quit flag, so whoever sees the flag under the lock
// finds the window gone.
void DestroyMainWindow() {
    W().Destroy();
    S().r.exists = false;
    OnDestroy();
}

void OnActivate(bool active, bool minimised) {
    MainWindowState& s = S();
    LibraryHooks& h = Hooks();
    s.r.active = active;
    // While the window is being made only the active flag is kept; surfaces, movies and input
    // cooperation may not be up yet.
    if (s.r.creating) return;
    // Full screen needs more care than window mode: coming back restores the graph system, and
    // going away depends on whether the display mode was changed.
    bool full = !s.settings.windowMode;
    if (active) {
        h.markInputMethodRestore();
        h.restoreSurfaces();
        if (full && GetLibraryStartedFlag() && !minimised) h.restoreGraphSystem();
        h.resumeMovies();
        h.setInputCooperation(1);
    } else {
        // Losing the window in full screen with a changed display mode has two outcomes. Without
        // DirectDraw drawing, the display is released and the window minimised. With it, the game
        // must have a restore callback to rebuild its graphs, or the window closes. In the
        // remaining cases movies pause and input cooperation is given up.
        bool modeChanged = full && h.displayModeChanged();
        bool directDraw = h.drawingUsesDirectDraw();
        if (modeChanged && !directDraw) {
            h.releaseDirectDraw();
            W().Minimize();
        } else if (modeChanged) {
            if (!h.hasRestoreGraphCallback()) {
                Log("復元関数が登録されていないため終了します\n");
                if (!s.r.closing) PostClose();
            } else {
                h.pauseMovies();
            }
        } else {
            h.pauseMovies();
            h.setInputCooperation(0);
        }
    }
    h.applyPadEffects();
}

void OnDisplayChange(int width, int height, int bits) {
    MainWindowState& s = S();
    LibraryHooks& h = Hooks();
    // Changes made by ChangeWindowModeBody itself are not judged here; `modeChanging` is up while
    // it works.
    if (s.settings.windowMode && !s.r.modeChanging) {
        int sw, sh, sb;
        ScreenSize(&sw, &sh, &sb);
        if (bits != s.r.desktopBits || width != s.r.desktopWidth || height != s.r.desktopHeight) {
            bool restorable = h.hasRestoreGraphCallback();
            // The game can follow the new display only with a restore callback, a depth other than
            // 24, no drop to 8 bits, and room for the unscaled screen. A 1280x720 screen on a
            // desktop that shrinks to 1024x768 fails on the width, and the window closes.
            if (!restorable || bits == 24 || (bits == 8 && bits != s.r.desktopBits) || width < sw ||
                height < sh) {
                Log("復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了しま"
                    "す\n");
                Log("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
                if (!s.r.closing) PostClose();
            } else {
                h.followDisplayChange();
            }
        }
        // Kept for the next comparison, so a repeated notice with the same values does nothing
        // more.
        s.r.desktopWidth = width;
        s.r.desktopHeight = height;
        s.r.desktopBits = bits;
    }
    // Set in window mode and full screen alike: ChangeWindowModeBody waits for it.
    s.r.displayChanged = 1;
}

void PutKeyInputChar(int code) {
    Hooks().putKeyInputChar(code);
}

// The control codes the window turns into characters; the rest of 0-31 is
// not text.
bool DroppedControlCode(int c) {
    // Of the codes 0 to 31 this lets through 8, 9, 10, 13, 16 and 27. Codes 28 to 31 are the ones
    // the kKeyDown branch puts for the arrow keys, so they are not taken from character messages.
    return (c >= 0 && c <= 7) || c == 11 || c == 12 || c == 14 || c == 15 || (c >= 17 && c <= 26) ||
           (c >= 28 && c <= 31);
}

void OnUserMessage(const window::Message& m) {
    unsigned id = unsigned(m.a);
    if (id == kMessageKeyException1 || id == kMessageKeyException2) {
        Hooks().setKeyStateException(id == kMessageKeyException1 ? 0 : 1, m.b == 1 ? 1 : 0);
    } else if (id == kNetworkSelectMessage) {
        NetWorkSelectMessage(static_cast<unsigned long>(m.b), m.c);
    } else if (id == kMessageMidiNotify) {
        Hooks().midiEndNotice();
    }
}

// One pass of the message loop's inner fetch: returns false when the loop
// must be left at once (the quit flag was already up).
bool FetchMessages(int* counter, bool* idle) {
    MainWindowState& s = S();
    window::Message m;
    while (W().PeekMessage(&m)) {
        // In window mode the flag follows the message even when the quit test below drops the
        // message unhandled.
        if (m.type == window::MessageType::kActivate && s.settings.windowMode)
            s.r.active = m.a != 0;
        if (s.quit) return false;
        // The flag goes up before the handler runs, so this message is still handled and the next
        // one fetched ends the loop.
        if (m.type == window::MessageType::kQuit) SetQuit();
        MainWindowProc(m);
        if (++*counter == 5) {
            *counter = 0;
            return true;
        }
        *idle = false;
    }
    return true;
}

// Each round holds the lock for one message step and sleeps after giving it back, which leaves the
// game's calls room in between. The wait for the lock is given up once the quit flag is up:
// EndMainWindow may hold the lock while it joins this thread, and an ordinary wait would block
// both for good.
void MessageThreadMain() {
    MainWindowState& s = S();
    auto giveUp = [] { return S().quit.load() != 0; };
    while (!s.quit) {
        if (LockLibraryUnlessQuit(giveUp) != 0) break;
        int result = ProcessMessageBody();
        ++s.messageThreadSteps;
        UnlockLibraryWithoutYield();
        if (result == -1 || s.quit) break;
        clock::SleepMilliseconds(kMessageThreadPeriodMs);
    }
    // Done on each way out of the loop, so no place in the lock's queue is left to a thread that
    // is gone.
    LeaveLibraryLockQueue();
    s.messageThreadEnded = 1;
}

// Reads total and available memory in bytes; false when unknown.
bool ReadMemory(int64_t* total, int64_t* available) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    long long t = -1, a = -1;
    while (std::fgets(line, sizeof line, f)) {
        long long v;
        if (std::sscanf(line, "MemTotal: %lld kB", &v) == 1) t = v;
        if (std::sscanf(line, "MemAvailable: %lld kB", &v) == 1) a = v;
    }
    std::fclose(f);
    // Both lines are needed; with either one missing, the outputs stay untouched.
    if (t < 0 || a < 0) return false;
    *total = t * 1024;
    *available = a * 1024;
    return true;
}

// Another copy of the program has its window of this class on this
// display: the start ends here.
int RefuseSecondCopy() {
    // CreateMainWindow has already switched the screen saver off when it comes here, so it is
    // switched back on. The quit flag makes a later ProcessMessageBody return -1, since no window
    // exists.
    Log("二重起動されています、ソフトを終了します\n");
    // The log is written in test play only: whoever started this copy
    // reads here why it ends.
    std::fprintf(stderr, "vorn: 二重起動されています、ソフトを終了します (another copy runs on this display)\n");
    std::fflush(stderr);
    SetLibraryInitFailure(LibraryInitFailure::kAnotherCopy);
    W().SetScreenSaverEnabled(true);
    SetQuit();
    return -1;
}

}  // namespace

int ProcessMessageBody() {
    MainWindowState& s = S();
    LibraryHooks& h = Hooks();
    // The key input step may come back into this function; the nested call returns at once instead
    // of running the steps inside themselves.
    if (s.r.keyInputRunning) return 0;
    if (!s.r.exists) return s.quit ? -1 : 0;
    bool windowThread = W().OnWindowThread();
    int counter = 0;
    bool idle = false;
    for (;;) {
        // The loop ends when the last pass left `idle` true and the window is active, closing or
        // set to keep running. An inactive window stays in the loop, a millisecond at a time,
        // until it is activated or closed.
        if ((s.r.closing || s.r.active || s.settings.alwaysRun) && (idle || s.quit)) break;
        if (!s.r.active && !s.settings.alwaysRun) clock::SleepMilliseconds(1);
        idle = true;
        if (!FetchMessages(&counter, &idle)) break;
        // The game stands still while the loop waits, so network traffic, web connections and
        // streamed sound are moved on from here.
        if (!s.r.active) {
            ProcessNetWorkMessages(0);
            ProcessWebConnections();
            h.streamSoundStep();
            clock::SleepMilliseconds(1);
        }
        // Another thread makes one pass and leaves: waiting here for the window to come back is
        // left to the window thread.
        if (s.quit || !windowThread) break;
    }
    // Full screen applies the cursor state again on each step, as the hook before it may have
    // changed what is shown.
    if (windowThread && s.r.exists && !s.settings.windowMode) {
        h.applyGdiVisibleRequest();
        SetMouseVisibleFlagBody(s.r.mouseVisible);
    }
    h.streamSoundStep();
    h.midiStateStep();
    h.padEffectStep();
    ProcessNetWorkMessages(0);
    ProcessWebConnections();
    s.r.keyInputRunning = 1;
    h.keyInputStep();
    s.r.keyInputRunning = 0;
    return s.quit ? -1 : 0;
}

// Handles one message. Messages that concern drawing, input methods, timers or key text are passed
// to the hooks; the others change the state behind S().
void MainWindowProc(const window::Message& m) {
    using T = window::MessageType;
    MainWindowState& s = S();
    LibraryHooks& h = Hooks();
    switch (m.type) {
        case T::kClose:
            Log("ウインドウを閉じようとしています\n");
            DestroyMainWindow();
            break;
        case T::kActivate:
            OnActivate(m.a != 0, m.b != 0);
            break;
        case T::kPaint:
            if (s.settings.windowMode) {
                // Marks the paint hook as running, so that WaitWhileInactive returns at once when
                // it is reached from there.
                s.r.inPaint = 1;
                h.paintWindow(GetLibraryStartedFlag());
                s.r.inPaint = 0;
            }
            break;
        case T::kMove:
            // Moves that come from a mode switch are passed over; ChangeWindowModeBody reads the
            // rectangle afresh when it is done.
            if (s.settings.windowMode && !s.r.modeChanging) UpdateClientRect(m.a, m.b);
            break;
        case T::kSize:
            if (m.c == 0) FitWindowToScreen();
            break;
        case T::kDisplayChange:
            OnDisplayChange(m.a, m.b, m.c);
            break;
        case T::kSetCursor:
        case T::kMouseMove:
        case T::kMouseButtonDown:
        case T::kMouseButtonUp:
            // A hidden cursor is hidden again on each of these messages, in case the window system
            // brought it back.
            if (!s.r.cursorShown) W().ShowCursor(false);
            break;
        case T::kKeyDown:
            switch (m.a) {
                case window::kKeyDelete:
                    PutKeyInputChar(0x10);
                    break;
                case window::kKeyLeft:
                    PutKeyInputChar(0x1D);
                    break;
                case window::kKeyRight:
                    PutKeyInputChar(0x1C);
                    break;
                case window::kKeyUp:
                    PutKeyInputChar(0x1E);
                    break;
                case window::kKeyDown:
                    PutKeyInputChar(0x1F);
                    break;
                default:
                    break;
            }
            break;
        case T::kChar:
            if (DroppedControlCode(m.a)) break;
            // A line feed is passed on as a carriage return (10 becomes 13), and other codes are
            // cut to one byte.
            PutKeyInputChar(m.a == 10 ? 13 : (m.a & 0xFF));
            break;
        case T::kImeStartComposition:
        case T::kImeComposition:
        case T::kImeEndComposition:
            h.inputMethodMessage(m);
            break;
        case T::kMouseWheel:
            // A message counts as one step by its sign, whatever its size; 0 counts nothing.
            if (m.a > 0) ++s.r.wheel;
            if (m.a < 0) --s.r.wheel;
            break;
        case T::kTimer:
            h.windowTimer(m.a);
            break;
        case T::kUser:
            OnUserMessage(m);
            break;
        // The window takes no dropped files; key releases and the quit message
        // need nothing here.
        case T::kDropFiles:
        case T::kKeyUp:
        case T::kQuit:
            break;
    }
}

// Makes the window in this order: fresh state, check for another copy, creation, a settling time,
// and last the message thread. A failed return may leave a window or a thread behind, which
// LibraryInitBody ends through EndMainWindow.
int CreateMainWindow() {
    MainWindowState& s = S();
    if (s.r.exists) return 0;
    // A message thread of an earlier window has ended by now; make sure.
    if (s.messageThread.joinable()) s.messageThread.join();
    // Comes after the join: the earlier thread still reads this state, and it would miss its quit
    // flag if `quit` were cleared first.
    s.r = MainWindowState::Runtime{};
    s.quit = 0;
    WindowSettings& set = s.settings;
    // The class name is what another copy is recognised by. It follows the title the game set, and
    // it is chosen before the default title is filled in below, so an untitled game gets the fixed
    // name.
    if (set.className.empty()) set.className = set.title.empty() ? "Z123987A" : set.title;

    int64_t total = 0, available = 0;
    if (ReadMemory(&total, &available)) {
        LogFmtAdd(text::Sjis("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB "),
                  double(total) / 1048576.0, double(available) / 1048576.0);
        SetSystemMemoryInfo(total, available);
    }

    window::DesktopInfo desktop;
    if (W().Desktop(&desktop)) {
        s.r.desktopWidth = desktop.width;
        s.r.desktopHeight = desktop.height;
        s.r.desktopBits = desktop.bits;
    }

    // The monotonic clock counts microseconds; it is always finer than the
    // millisecond clock, so no measurement is needed to choose it.
    SetPerformanceCounterState(1'000'000, 1);
    LogFmtAdd(text::Sjis("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz "),
              double(GetPerformanceCounterFrequency()) / 1000.0);

    SeedRandomTable(uint32_t(clock::NowMilliseconds()));
    W().SetScreenSaverEnabled(false);

    Log("ソフトの二重起動検査... ");
    if (W().ClassInUse(set.className)) return RefuseSecondCopy();
    Log("二重起動はされていませんでした\n");
    Log("ウインドウクラスを登録します... ");
    Log("登録に成功しました\n");
    if (set.title.empty()) set.title = "DiZid";

    window::WindowDesc desc;
    desc.className = set.className;
    desc.title = set.title;
    desc.iconId = set.iconId;
    desc.windowed = set.windowMode != 0;
    if (set.windowMode) {
        Log("ウインドウモード起動用のウインドウを作成します\n");
        s.r.mouseVisible = 1;
        ScaledScreenSize(&desc.width, &desc.height);
    } else {
        Log("フルスクリーンモード用のウインドウを作成します\n");
        s.r.mouseVisible = 0;
        ScreenSize(&desc.width, &desc.height);
    }
    // From here to the end of the settling time OnActivate records the active flag and nothing
    // else.
    s.r.creating = true;
    if (!W().Create(desc)) {
        s.r.creating = false;
        // A copy started at the same moment took the display between the
        // look above and this window.
        if (W().ClassInUse(set.className)) return RefuseSecondCopy();
        Log("ウインドウの作成に失敗しました\n");
        window::DesktopInfo shown;
        // The desktop query separates the two reasons: if a display answers, the window failed on
        // it; if none does, there is no display.
        SetLibraryInitFailure(W().Desktop(&shown) ? LibraryInitFailure::kNoWindow : LibraryInitFailure::kNoDisplay);
        W().SetScreenSaverEnabled(true);
        SetQuit();
        return -1;
    }
    s.r.exists = true;

    s.r.closing = 0;
    // Taken as active from the start, or the first ProcessMessageBody below would wait for an
    // activation.
    s.r.active = 1;
    if (!set.windowMode) {
        Log("カーソルを不可視にしました\n");
        W().ShowCursor(false);
        s.r.cursorShown = 0;
    }
    Log("ＩＭＥを無効にしました\n");
    W().SetInputMethodEnabled(false);
    GetWindowClientRect(&s.r.client);
    s.r.doubleByteMode = 1;
    SetMouseVisibleFlagBody(s.r.mouseVisible);

    // Let the window settle: it is shown, placed and activated. The steps
    // are a millisecond apart rather than spun.
    W().Raise(!set.windowMode);
    int64_t start = clock::NowMilliseconds();
    // Runs message steps for up to 200 ms. The user can close the window in this time, which
    // clears `exists` and ends the loop early.
    while (clock::NowMilliseconds() - start < 200 && s.r.exists) {
        ProcessMessageBody();
        clock::SleepMilliseconds(1);
    }
    FitWindowToScreen();
    s.r.creating = false;
    if (!s.r.exists) {
        // Closed while being made: nothing to go on with.
        W().SetScreenSaverEnabled(true);
        return -1;
    }

    // Cleared before the thread starts. Done afterwards, it could overwrite the 1 of a thread that
    // had already ended.
    s.messageThreadEnded = 0;
    try {
        s.messageThread = std::thread(MessageThreadMain);
    } catch (...) {
        // Not fatal: the window stays usable, and messages are then handled whenever the game
        // calls ProcessMessage.
        s.messageThreadEnded = 1;
        Log("ProcessMessage をひたすら呼びつづけるスレッドの立ち上げに失敗しました\n");
    }
    return 0;
}

int EndMainWindow() {
    MainWindowState& s = S();
    // With neither a window nor a thread there is nothing to do, so this may be called after a
    // start that failed early.
    if (!s.r.exists && !s.messageThread.joinable()) return 0;
    W().SetScreenSaverEnabled(true);
    // Only the window thread can close the window; a fatal exit on another
    // thread leaves it to the end of the process.
    bool windowThread = W().OnWindowThread();
    if (s.r.exists && windowThread) {
        W().SetInputMethodEnabled(true);
        SetMouseVisibleFlagBody(1);
        // The close takes the usual way through the queue: the loop below runs steps until kClose
        // has destroyed the window.
        if (!s.r.closing) PostClose();
        while (s.r.exists && ProcessMessageBody() != -1) {
        }
    }
    // The message thread ends on the quit flag; whatever closed the window
    // has set it, but make sure.
    if (!s.quit) SetQuit();
    Hooks().endKeyInput();
    if (s.messageThread.joinable()) {
        if (s.messageThread.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself: std::thread::join would throw. This case arises when a
            // fatal exit happens inside a message step.
            s.messageThread.detach();
        } else {
            s.messageThread.join();
        }
    }
    if (windowThread && W().Exists()) W().Destroy();
    s.r.exists = false;
    return 0;
}

// Holds the caller until the window is active again or the quit flag is up, then has the graph
// surfaces restored. It returns at once during a paint, while active, or on another thread. With
// always-run on it waits only in full screen, and there only when the GDI-visible request is not
// set.
void WaitWhileInactive() {
    MainWindowState& s = S();
    // Only the window thread sees the window come back.
    if (s.r.inPaint || s.r.active || !W().OnWindowThread()) return;
    if (s.settings.alwaysRun &&
        (s.settings.windowMode || Hooks().gdiVisibleRequested()))
        return;
    while (ProcessMessageBody() == 0 && !s.r.active) {
    }
    Hooks().restoreAllGraphSurfaces();
}

int SetWindowModeFlag(int flag) {
    // Stored as given; ChangeWindowModeBody reduces its flag to 0 or 1 first, so that its
    // comparison with this value holds.
    S().settings.windowMode = flag;
    Log(flag ? "ウインドウモードフラグが立てられました\n"
             : "ウインドウモードフラグが倒されました\n");
    return 0;
}

// Applies the current mode to an existing window: size, client rectangle, cursor and place in
// front. The cursor becomes visible in window mode and hidden in full screen, replacing what the
// game had chosen.
void SetWindowStyle() {
    MainWindowState& s = S();
    if (!s.r.exists) return;
    if (s.settings.windowMode) {
        Log("ウインドウスタイルをウインドウモード用に変更します... ");
        int w, h;
        ScaledScreenSize(&w, &h);
        W().SetMode(true, w, h);
        GetWindowClientRect(&s.r.client);
        SetMouseVisibleFlagBody(1);
    } else {
        Log("ウインドウスタイルをフルスクリーンモード用に変更します... ");
        int w, h;
        ScreenSize(&w, &h);
        W().SetMode(false, w, h);
        // Full screen starts at the corner of the display, so the rectangle is written directly
        // instead of being asked for.
        s.r.client = {0, 0, w, h};
        SetMouseVisibleFlagBody(0);
    }
    Log("完了\n");
    W().Raise(!s.settings.windowMode);
    // Has MainWindowProc hide the cursor again if the new mode wants it hidden.
    W().Post(window::MakeMessage(window::MessageType::kSetCursor));
}

void FitWindowToScreen() {
    MainWindowState& s = S();
    if (!s.r.exists) return;
    if (s.settings.windowMode) {
        int w, h;
        ScaledScreenSize(&w, &h);
        W().SetClientSize(w, h);
        GetWindowClientRect(&s.r.client);
        if (!s.r.windowShown) {
            // Set before the call, so the full style change happens once per window; later calls
            // adjust the size alone.
            s.r.windowShown = 1;
            SetWindowStyle();
        }
    }
}

void UpdateClientRect(int left, int top) {
    MainWindowState& s = S();
    // A move keeps the size: a rectangle (100, 50, 740, 530) moved to (200, 80) becomes (200, 80,
    // 840, 560).
    int w = s.r.client.right - s.r.client.left, h = s.r.client.bottom - s.r.client.top;
    s.r.client = {left, top, left + w, top + h};
    Hooks().clientRectChanged(left, top, left + w, top + h);
}

void ForceForegroundWindow(int topmost) {
    if (S().r.exists) W().Raise(topmost != 0);
}

void GetWindowClientRect(Rect* out) {
    // Without a window the last known rectangle is returned.
    if (!S().r.exists) {
        *out = S().r.client;
        return;
    }
    window::Rect r = W().ClientRect();
    *out = {r.left, r.top, r.right, r.bottom};
}

int GetQuitFlag() {
    return S().quit;
}
int GetWindowModeFlag() {
    return S().settings.windowMode;
}
void* GetMainWindowHandle() {
    return S().r.exists ? W().NativeHandle() : nullptr;
}
int MainWindowExists() {
    return S().r.exists ? 1 : 0;
}

void GetDesktopState(int* width, int* height, int* bits) {
    if (width) *width = S().r.desktopWidth;
    if (height) *height = S().r.desktopHeight;
    if (bits) *bits = S().r.desktopBits;
}

int GetDoubleByteMode() {
    return S().r.doubleByteMode;
}

int64_t GetMessageThreadStepCount() {
    return S().messageThreadSteps;
}
int MessageThreadRunning() {
    return S().messageThreadEnded ? 0 : 1;
}

int GetActiveFlagBody() {
    return S().r.active;
}
int GetMouseVisibleFlagBody() {
    return S().r.mouseVisible;
}

double GetWindowSizeExtendRateBody() {
    MainWindowState& s = S();
    // Repairs a stored rate of 0 or less. In full screen 1.0 is returned, while the stored rate is
    // kept for a return to window mode.
    if (s.settings.rate <= 0) s.settings.rate = 1.0;
    return s.settings.windowMode ? s.settings.rate : 1.0;
}

int ChangeWindowModeBody(int flag) {
    MainWindowState& s = S();
    Log("ChangeWindowMode実行 \n");
    flag = flag ? 1 : 0;
    if (flag == s.settings.windowMode) return 0;
    // The style is set right below, so FitWindowToScreen need not do it a first time.
    s.r.windowShown = 1;
    SetWindowModeFlag(flag);
    // Before the window exists the setting is enough: CreateMainWindow reads it.
    if (!s.r.exists) return 0;
    s.r.modeChanging = 1;
    // Cleared before the switch, so a notice that arrives during it is not lost to the wait below.
    s.r.displayChanged = 0;
    SetWindowStyle();
    int result = Hooks().resetScreenMode();
    // A display-change notice may never come (this platform switches without
    // changing the display mode), so the wait is bounded.
    int64_t start = clock::NowMilliseconds();
    while (!s.r.displayChanged && clock::NowMilliseconds() - start < kDisplayChangeWaitMs) {
        // The quit flag ends the wait early; `modeChanging` is still put back below.
        if (ProcessMessageBody() == -1) break;
        clock::SleepMilliseconds(1);
    }
    s.r.modeChanging = 0;
    // Moves were passed over during the switch, so the kept rectangle is read again here.
    GetWindowClientRect(&s.r.client);
    return result;
}

int SetMainWindowTextBody(const char* text) {
    if (!text) return -1;
    std::string t = text;
    // The kept copy holds 255 bytes; a double-byte character is not split.
    if (t.size() > size_t(kTitleBytes)) {
        size_t i = 0;
        while (i < size_t(kTitleBytes)) {
            size_t step = text::IsLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1;
            // Stops before a character that would cross the limit: after 254 single bytes a
            // double-byte character would need 256, so 254 bytes are kept.
            if (i + step > size_t(kTitleBytes)) break;
            i += step;
        }
        t.resize(i);
    }
    S().settings.title = t;
    if (S().r.exists) W().SetTitle(t);
    return 0;
}

int SetMainWindowClassName(const char* name) {
    S().settings.className = name ? name : "";
    return 0;
}

int SetAlwaysRunFlagBody(int flag) {
    S().settings.alwaysRun = flag;
    return 0;
}

int SetWindowIconIDBody(int id) {
    S().settings.iconId = id;
    if (S().r.exists) W().SetIcon(id);
    return 0;
}

int SetWindowSizeExtendRateBody(double rate) {
    MainWindowState& s = S();
    // An unchanged rate leaves the window alone. A new one is applied at once in window mode; in
    // full screen it is just kept.
    if (rate == s.settings.rate) return 0;
    s.settings.rate = rate > 0 ? rate : 1.0;
    if (s.settings.windowMode) SetWindowStyle();
    return 0;
}

int SetMouseVisibleFlagBody(int flag) {
    MainWindowState& s = S();
    s.r.mouseVisible = flag;
    // Only 1 shows the cursor, and any other value hides it, though the value itself is kept for
    // GetMouseVisibleFlag. The window system is called only when the shown state changes.
    int show = flag == 1 ? 1 : 0;
    if (show != s.r.cursorShown) {
        if (s.r.exists) {
            W().ShowCursor(show != 0);
            W().Post(window::MakeMessage(window::MessageType::kSetCursor));
        }
        s.r.cursorShown = show;
    }
    return 0;
}

int GetMousePointBody(int* x, int* y) {
    MainWindowState& s = S();
    int cx = 0, cy = 0;
    if (s.r.exists) W().GetCursorPos(&cx, &cy);
    if (s.settings.windowMode) {
        double rate = s.settings.rate > 0 ? s.settings.rate : 1.0;
        // Undoes the window's place and scale: with the client area at 100 and a rate of 2.0, a
        // cursor at 740 reads as 320. The fraction is cut toward zero, so one pixel left of the
        // area reads as 0, and positions further out come back negative.
        cx = int((cx - s.r.client.left) / rate);
        cy = int((cy - s.r.client.top) / rate);
    }
    if (x) *x = cx;
    if (y) *y = cy;
    return 0;
}

int SetMousePointBody(int x, int y) {
    MainWindowState& s = S();
    int w, h;
    ScreenSize(&w, &h);
    // The upper bound is included: on a screen 640 wide, 640 itself is accepted.
    x = std::clamp(x, 0, w);
    y = std::clamp(y, 0, h);
    if (s.settings.windowMode) {
        // Screen coordinates scale with the window, so the point lands where
        // GetMousePoint reads it back, inside the magnified client area.
        double rate = s.settings.rate > 0 ? s.settings.rate : 1.0;
        // The reverse of GetMousePointBody: 320 at a rate of 2.0, with the area at 100, gives 740.
        x = s.r.client.left + int(x * rate);
        y = s.r.client.top + int(y * rate);
    }
    if (s.r.exists) W().SetCursorPos(x, y);
    return 0;
}

int GetMouseWheelDeltaBody() {
    int d = S().r.wheel;
    // Read and cleared within one call; under the library lock no wheel message can fall in
    // between and be lost.
    S().r.wheel = 0;
    return d;
}

}  // namespace vorn
