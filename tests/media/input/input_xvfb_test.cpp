// Input through SDL on the real window, on a private X server: events
// pushed into SDL's queue reach the key, mouse and key-string entries.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind it define macros that gtest's names clash with.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "media/base/hooks.h"
#include "media/input/input_hooks.h"
#include "media/media.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/window/window.h"
#include "tests/support/seam_doubles.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

namespace vorn {
namespace {

// Runs the input entries against a real SDL window on a private X server, so events travel SDL's
// queue, the message step and the input code before a test reads them. One server is shared by the
// whole suite, while each test starts and ends the library and works in its own temporary folder.
// The Push helpers queue events addressed to the library's window. Nothing arrives until
// ProcessMessage runs, so tests wait with StepUntil before they check a result.
class InputOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        window::Install(nullptr);
        input::Install(nullptr);
        // The order matters: the table is emptied, the input hooks go in, and only then are the
        // slots still empty filled, all before LibraryInit runs.
        Hooks() = LibraryHooks{};
        InstallInputHooks();
        test::FillEmptySlots(Hooks());
        ChangeWindowMode(1);
        ASSERT_EQ(LibraryInit(), 0);
        // The window exists only after LibraryInit. SDL returns 0 as the id on failure, and pushed
        // events carry this id.
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(GetMainWindowHandle()));
        ASSERT_NE(windowId, 0u);
    }
    void TearDown() override {
        LibraryEnd();
        Hooks() = LibraryHooks{};
    }

    // Runs message steps until the condition holds. The real-time bound only
    // turns a fault into a failure instead of a hang.
    static bool StepUntil(const std::function<bool()>& done) {
        for (const test::Deadline limit; !limit.passed();) {
            // A -1 from ProcessMessage ends the wait early, but the condition gets one last check,
            // since that step may have met it. The condition runs once per step, so it may have
            // side effects such as summing.
            if (ProcessMessage() == -1) return done();
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }

    // Only the scancode is filled in and the rest of the event stays zero, so the key must be
    // recognised by its scancode and not its keycode.
    void PushKey(SDL_Scancode scancode, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it, and
        // a negative value is an error.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushButton(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // The event was zeroed and the last byte is never copied to, so the text stays terminated;
        // longer text would be cut.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // The folder is declared before the working directory change, so on destruction the change
    // ends first and the folder goes after it.
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    Uint32 windowId = 0;
    static std::unique_ptr<test::XvfbServer> server;
};
std::unique_ptr<test::XvfbServer> InputOnXvfb::server;

TEST_F(InputOnXvfb, PushedKeysReachTheKeyEntries) {
    EXPECT_EQ(CheckHitKey(input::kKeyZ), 0);
    PushKey(SDL_SCANCODE_Z, true);
    ASSERT_TRUE(StepUntil([] { return CheckHitKey(input::kKeyZ) == 1; }));
    EXPECT_EQ(CheckHitKeyAll(1), input::kKeyZ);
    EXPECT_EQ(GetJoypadInputState(0x1001), 0x10) << "Z is input 4 of pad 1's keys";
    PushKey(SDL_SCANCODE_INTERNATIONAL3, true);  // the yen key
    ASSERT_TRUE(StepUntil([] { return CheckHitKey(0x7D) == 1; }));
    PushKey(SDL_SCANCODE_Z, false);
    PushKey(SDL_SCANCODE_INTERNATIONAL3, false);
    // Both releases are queued first, so this waits until neither key counts as down.
    ASSERT_TRUE(StepUntil([] { return CheckHitKeyAll(1) == 0; }));
    char keys[256];
    ASSERT_EQ(GetHitKeyStateAll(keys), 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], 0) << i;
}

TEST_F(InputOnXvfb, PushedMouseReachesTheMouseEntries) {
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_MIDDLE, true);
    // Left is 0x1 and middle is 0x4, so both held read 0x5.
    ASSERT_TRUE(StepUntil([] { return GetMouseInput() == 0x5; }));
    EXPECT_EQ(CheckHitKeyAll(4), -1);
    PushButton(SDL_BUTTON_LEFT, false);
    PushButton(SDL_BUTTON_MIDDLE, false);
    ASSERT_TRUE(StepUntil([] { return GetMouseInput() == 0; }));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = windowId;
    wheel.wheel.y = 1;
    // Reads off movement gathered earlier, so the sum below starts from nothing.
    GetMouseWheelDelta();
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    int delta = 0;
    // The delta is added up over the steps because the wheel event may arrive in any one of them.
    ASSERT_TRUE(StepUntil([&] { return (delta += GetMouseWheelDelta()) != 0; }));
    EXPECT_EQ(delta, 1);

    ASSERT_EQ(SetMousePoint(100, 50), 0);
    int x = -1, y = -1;
    // The position may take several steps to arrive. x and y keep the last values read, so a
    // failure prints where the pointer was.
    ASSERT_TRUE(StepUntil([&] {
        GetMousePoint(&x, &y);
        return x == 100 && y == 50;
    })) << x << "," << y;
}

// A click on the window that also gives it the focus is a click for the
// game too.
TEST_F(InputOnXvfb, AClickThatBringsTheFocusReachesTheMouseEntries) {
    // The press goes to the X window itself, so the window has to be on the server first.
    ASSERT_TRUE(StepUntil([] { return server->ShowsWindowOf(getpid()); })) << "the window shows";
    const unsigned long window = test::XWindowOfSdlWindow(GetMainWindowHandle());
    ASSERT_TRUE(server->PressTakingFocus(window, 100, 100));
    // EXPECT and not ASSERT, so the button is released below even when the press was not seen.
    EXPECT_TRUE(StepUntil([] { return GetMouseInput() == 1; })) << "the left button is down";
    ASSERT_TRUE(server->ReleaseButton());
    EXPECT_TRUE(StepUntil([] { return GetMouseInput() == 0; })) << "the left button is up";
}

TEST_F(InputOnXvfb, TypedTextReachesTheHandleWithoutWhatHasNoForm) {
    int h = MakeKeyInput(20, 0, 0, 0);
    ASSERT_NE(h, -1);
    ASSERT_EQ(SetActiveKeyInput(h), 0);
    // "aあ", an emoji, "い": the emoji has no CP932 form and is left out whole.
    PushText("a\xE3\x81\x82\xF0\x9F\x98\x80\xE3\x81\x84");
    // 20 bytes of text and the terminator.
    char buffer[21] = {};
    ASSERT_TRUE(StepUntil([&] {
        GetKeyInputString(buffer, h);
        // The expected text is 5 bytes long: one for "a" and two for each kana in CP932.
        return std::strlen(buffer) >= 5;
    }));
    EXPECT_EQ(std::string(buffer), "a\x82\xA0\x82\xA2");
    PushKey(SDL_SCANCODE_RETURN, true);
    // Return ends the input, which CheckKeyInput reports as 1.
    ASSERT_TRUE(StepUntil([&] { return CheckKeyInput(h) == 1; }));
    PushKey(SDL_SCANCODE_RETURN, false);
    EXPECT_EQ(DeleteKeyInput(h), 0);
}

}  // namespace
}  // namespace vorn
