// The error box on the library's real window of a private X server: drawn
// through the library, presented, and waited on with scripted keys. The
// ended library keeps its quit flag until a new window, which stops the
// input double's reads: this file's name keeps it last in the program.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind it define macros that gtest's names clash with.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "game/core/error_box.h"
#include "media/base/hooks.h"
#include "media/media.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/window.h"
#include "tests/game/core/input_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

namespace vorn {
namespace {

// Scripted keys whose script advances with each poll of the box.
struct PolledDevices : test::ScriptedDevices {
    int polls = 0;
    std::function<void(int, PolledDevices&)> script;
    void ReadKeys(KeyBuffer& out) override {
        if (script) script(polls, *this);
        ++polls;
        out = keys;
    }
};

class ErrorBoxOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        window::Install(nullptr);
        ddraw::InstallPresenter(nullptr);
        Hooks() = LibraryHooks{};
        InstallMediaHooks();
        SetAlwaysRunFlag(1);  // no window manager gives the window the focus
        ASSERT_EQ(ChangeWindowMode(1), 0);
        ASSERT_EQ(SetUseDirectDrawFlag(0), 0);  // the software screen, as without a 3D device
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        auto scripted = std::make_unique<PolledDevices>();
        devices = scripted.get();
        previousDevices_ = SetInputDevices(std::move(scripted));
        previousScreen_ = SetErrorBoxScreen(MakeMediaErrorBoxScreen());
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
    }
    void TearDown() override {
        SetErrorBoxScreen(std::move(previousScreen_));
        SetInputDevices(std::move(previousDevices_));
        ResetInputPollMemory();
        CurrentInputState() = InputState{};
        ReplayLog = InputLog(0);
        LibraryEnd();
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        SetAlwaysRunFlag(0);
        Hooks() = LibraryHooks{};
    }

    static unsigned long XWindow() { return test::XWindowOfSdlWindow(GetMainWindowHandle()); }

    // What the server shows once the white frame has arrived (the window may
    // still be mapping); the real-time bound only turns a fault into a failure.
    static std::vector<uint32_t> Shot() {
        const test::Deadline deadline;
        while (!deadline.passed()) {
            ProcessMessage();
            FlipScreen();  // the back screen keeps the box: shown again once the window is mapped
            int w = 0, h = 0;
            std::vector<uint32_t> shot = server->CaptureWindow(XWindow(), &w, &h);
            if (w == 640 && h == 480 && (shot[5] & 0xFFFFFF) == 0xFFFFFF) return shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    PolledDevices* devices = nullptr;  // owned by the installed slot
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    static std::unique_ptr<test::XvfbServer> server;

  private:
    std::unique_ptr<InputDevices> previousDevices_;
    std::unique_ptr<ErrorBoxScreen> previousScreen_;
};
std::unique_ptr<test::XvfbServer> ErrorBoxOnXvfb::server;

// Shown while it waits; once confirmed, the frame it was drawn over is back
// on the draw screen, so that a box after it shows over that frame too.
TEST_F(ErrorBoxOnXvfb, TintsTheBandOverTheLastFrameAndPutsTheFrameBack) {
    ASSERT_EQ(SetDrawScreen(-2), 0);
    ASSERT_EQ(DrawBox(0, 0, 640, 480, static_cast<int>(GetColorCode(255, 255, 255)), 1), 0);
    std::vector<uint32_t> shot;
    devices->script = [&](int poll, PolledDevices& d) {
        if (poll != 0) return;
        shot = Shot();
        d.mouseButtons = 1;  // a click closes it at once
    };
    ShowErrorBox("Error", "line 2", "line 3");
    EXPECT_EQ(devices->polls, 1);
    ASSERT_EQ(shot.size(), 640u * 480u);
    auto at = [&](int x, int y) { return shot[size_t(y) * 640 + size_t(x)] & 0xFFFFFF; };
    for (int x : {2, 630}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(x, 191), 0xFFFFFFu);
        EXPECT_EQ(at(x, 288), 0xFFFFFFu);
        for (int y : {192, 200, 287}) {
            const uint32_t c = at(x, y);
            EXPECT_NE(c, 0xFFFFFFu) << y;
            EXPECT_GT(c >> 16 & 0xFF, (c >> 8 & 0xFF) + 40) << y;  // tinted dark red
            EXPECT_EQ(c >> 8 & 0xFF, c & 0xFF) << y;
        }
    }
    const std::vector<uint32_t> after = Shot();
    ASSERT_EQ(after.size(), 640u * 480u);
    size_t notWhite = 0;
    for (uint32_t pixel : after) notWhite += (pixel & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(notWhite, 0u) << "the band or its lines stayed";
}

TEST_F(ErrorBoxOnXvfb, WaitsForTheDecisionKeyOrALeftClick) {
    // Z held from before the box: it closes on the 31st poll.
    devices->keys[0x2C] = 1;
    PollInput();
    devices->polls = 0;
    ShowErrorBox("Error", "line 2", "");
    EXPECT_EQ(devices->polls, 31);

    // Cancel held for 100 polls does not close it; a left click then does at once.
    devices->keys = {};
    PollInput();
    devices->polls = 0;
    devices->script = [](int poll, PolledDevices& d) {
        d.keys[0x2D] = 1;
        if (poll == 100) d.mouseButtons = 1;
    };
    ShowErrorBox("again", "", "");
    EXPECT_EQ(devices->polls, 101);
}

}  // namespace
}  // namespace vorn
