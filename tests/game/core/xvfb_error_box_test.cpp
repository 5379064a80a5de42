// The error box on the library's real window of a private X server: drawn
// through the library, presented, and waited on with scripted keys. The
// ended library keeps its quit flag until a new window, which stops the
// input double's reads: this file's name keeps it last in the program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/core/error_box.h"
#include "media/base/hooks.h"
#include "media/media.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/window.h"
#include "tests/game/core/input_fixture.h"
#include "tests/support/temp_dir.h"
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
        SetAlwaysRunFlag(0);
        Hooks() = LibraryHooks{};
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
