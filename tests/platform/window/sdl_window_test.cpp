// The SDL backend on a private X server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/fs/fs.h"
#include "platform/window/sdl_video.h"
#include "platform/window/sdl_window.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

// Last: the X11 headers behind these define macros (None, Status, ...) that
// gtest's and our own names clash with.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vorn::window {
namespace {

class SdlWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server->ok()) << server->error(); }
    void TearDown() override { SdlSystem().Destroy(); }

    static WindowDesc Desc(bool windowed = true) {
        WindowDesc d;
        d.className = "SdlWindowTest";
        d.title = "\x83\x65\x83\x58\x83\x67";  // "テスト" in CP932
        d.windowed = windowed;
        return d;
    }

    // Takes messages until one matches; the X server answers on its own
    // time, so this waits for it (bounded, so a fault fails instead of hanging).
    static bool WaitFor(const std::function<bool(const Message&)>& match,
                        Message* found = nullptr) {
        const test::Deadline deadline;
        Message m;
        while (!deadline.passed()) {
            if (!SdlSystem().PeekMessage(&m)) {
                std::this_thread::yield();
                continue;
            }
            if (match(m)) {
                if (found) *found = m;
                return true;
            }
        }
        return false;
    }

    // Pumps (dropping the messages) until the condition holds.
    static bool PumpUntil(const std::function<bool()>& done) {
        const test::Deadline deadline;
        Message m;
        while (!deadline.passed()) {
            SdlSystem().PeekMessage(&m);
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }

    // A window raised and given the keyboard focus.
    static bool CreateFocused() {
        WindowSystem& w = SdlSystem();
        if (!w.Create(Desc())) return false;
        w.Raise(false);
        return PumpUntil([&] {
            return (SDL_GetWindowFlags(static_cast<SDL_Window*>(w.NativeHandle())) &
                    SDL_WINDOW_INPUT_FOCUS) != 0;
        });
    }

    static unsigned long XWindow() { return test::XWindowOfSdlWindow(SdlSystem().NativeHandle()); }

    static std::unique_ptr<test::XvfbServer> server;
};
std::unique_ptr<test::XvfbServer> SdlWindowTest::server;

// Xlib would end the program over a request about a window that is gone
// (as SDL's wake-up of a message box that was just answered).
TEST_F(SdlWindowTest, AnErrorAboutAWindowThatIsGoneDoesNotEndTheProgram) {
    ASSERT_TRUE(StartSdlVideo()) << SdlVideoError();
    SDL_Window* w = SDL_CreateWindow("gone", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(w, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    const Window gone = info.info.x11.window;
    SDL_DestroyWindow(w);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = gone;
    ev.xclient.format = 32;
    XSendEvent(display, gone, 0, NoEventMask, &ev);
    XSync(display, 0);
    SUCCEED() << "the program goes on";
}

TEST_F(SdlWindowTest, DesktopOfFourBytePixelsReports32Bits) {
    DesktopInfo d;
    ASSERT_TRUE(SdlSystem().Desktop(&d));
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 1024);
    EXPECT_EQ(d.bits, 32);
}

TEST_F(SdlWindowTest, WindowIsCentredAndMagnified) {
    WindowSystem& w = SdlSystem();
    ASSERT_TRUE(w.Create(Desc()));
    EXPECT_TRUE(w.OnWindowThread());
    EXPECT_EQ(w.ClientRect(), (Rect{320, 272, 960, 752}));
    w.SetMode(true, 1280, 960);
    Message m;
    ASSERT_TRUE(
        WaitFor([](const Message& x) { return x.type == MessageType::kSize && x.a == 1280; }, &m));
    EXPECT_EQ(m.b, 960);
    Rect r = w.ClientRect();
    EXPECT_EQ(r.Width(), 1280);
    EXPECT_EQ(r.Height(), 960);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
}

TEST_F(SdlWindowTest, TypedKeyArrivesAsKeyAndCharacter) {
    // Keys go to the focused window.
    ASSERT_TRUE(CreateFocused());
    ASSERT_TRUE(server->TypeKey('a'));
    ASSERT_TRUE(
        WaitFor([](const Message& x) { return x.type == MessageType::kKeyDown && x.a == kKeyA; }));
    ASSERT_TRUE(WaitFor([](const Message& x) { return x.type == MessageType::kChar; }, nullptr));
    ASSERT_TRUE(server->TypeKey(0xFF0D));  // Return
    Message m;
    ASSERT_TRUE(WaitFor([](const Message& x) { return x.type == MessageType::kChar; }, &m));
    EXPECT_EQ(m.a, 13);
}

// A file dropped from a folder of any name comes in the program's form of
// that name, which finds it again.
TEST_F(SdlWindowTest, DroppedFilesKeepTheirNames) {
    WindowSystem& w = SdlSystem();
    ASSERT_TRUE(w.Create(Desc()));
    w.AcceptDroppedFiles(true);
    for (const char* disk : {"/tmp/jeu-é über/café.png", "/tmp/jeu-\xE9 \xFC" "ber/a.png", "/tmp/csi\x9B[31m/a.png",
                             "/tmp/日本語 フォルダ/絵.png"}) {
        SCOPED_TRACE(disk);
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(disk);
        e.drop.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(w.NativeHandle()));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        Message m;
        ASSERT_TRUE(WaitFor([](const Message& x) { return x.type == MessageType::kDropFiles; }, &m));
        ASSERT_EQ(m.files.size(), 1u);
        EXPECT_EQ(fs::Cp932ToDisk(m.files[0]), disk);
    }
}

TEST_F(SdlWindowTest, FocusLossAndReturnAreActivation) {
    WindowSystem& w = SdlSystem();
    ASSERT_TRUE(CreateFocused());
    ASSERT_TRUE(server->ClearFocus());
    ASSERT_TRUE(
        WaitFor([](const Message& x) { return x.type == MessageType::kActivate && x.a == 0; }));
    w.Raise(false);
    ASSERT_TRUE(
        WaitFor([](const Message& x) { return x.type == MessageType::kActivate && x.a == 1; }));
}

TEST_F(SdlWindowTest, CloseRequestAndSecondInstance) {
    WindowSystem& w = SdlSystem();
    EXPECT_FALSE(w.ClassInUse("SdlWindowTest"));
    ASSERT_TRUE(w.Create(Desc()));
    EXPECT_TRUE(w.ClassInUse("SdlWindowTest"));
    EXPECT_FALSE(w.ClassInUse("AnotherClass"));
    ASSERT_TRUE(server->RequestClose(XWindow()));
    ASSERT_TRUE(WaitFor([](const Message& x) { return x.type == MessageType::kClose; }));
    w.Destroy();
    EXPECT_FALSE(w.ClassInUse("SdlWindowTest"));
    // A window again in the same process.
    ASSERT_TRUE(w.Create(Desc()));
    EXPECT_TRUE(w.Exists());
}

TEST_F(SdlWindowTest, FullScreenMapsTheCursorToThePicture) {
    WindowSystem& w = SdlSystem();
    ASSERT_TRUE(w.Create(Desc(false)));
    EXPECT_EQ(w.ClientRect(), (Rect{0, 0, 640, 480}));
    ASSERT_TRUE(WaitFor([&](const Message&) {
        Rect p = w.PresentRect();
        return p.Width() == 1280;
    })) << "the desktop-sized window";
    EXPECT_EQ(w.PresentRect(), (Rect{0, 32, 1280, 992}));
    w.SetCursorPos(320, 240);
    int x = -1, y = -1;
    w.GetCursorPos(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // Back to a window: cursor positions are the desktop's again.
    w.SetMode(true, 640, 480);
    w.SetCursorPos(400, 300);
    w.GetCursorPos(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

}  // namespace
}  // namespace vorn::window

#include "platform/window/xlib_macros_off.h"
