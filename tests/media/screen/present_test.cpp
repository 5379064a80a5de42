// Presentation and the window: the flip waits while the window is inactive,
// the vertical-blank wait keeps the window answering, and the screen's place
// on the desktop follows the window. On the window double, the fake clock
// and the virtual vertical blank.
#include <gtest/gtest.h>

#include "media/base/hooks.h"
#include "media/base/lock.h"
#include "media/graphics/entries.h"
#include "media/media.h"
#include "media/screen/draw_2d.h"
#include "media/screen/entries.h"
#include "media/screen/screen.h"
#include "media/system/entries.h"
#include "platform/ddraw/vblank.h"
#include "tests/media/screen/fresh_library.h"

namespace vorn {
namespace {

class Presentation : public testing::Test, protected FakeScreenHost {
  protected:
    void SetUp() override {
        StartFromFreshLibrary();
        SetWindowSizeExtendRate(1.0);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    }
    void TearDown() override {
        clock.onSleep = nullptr;
        LibraryEnd();
        SetAlwaysRunFlag(0);
        ResetScreenState();
        Hooks() = LibraryHooks{};
    }
};

// In full screen even a game that runs in the background stops at the
// flip while the window is away, and shows the frame once it is back.
TEST_F(Presentation, FlipWaitsWhileTheWindowIsInactive) {
    ASSERT_EQ(SetAlwaysRunFlag(1), 0);
    ASSERT_EQ(ChangeWindowMode(0), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    // No vertical-sync wait: whatever the flip sleeps, it sleeps for the window.
    SetWaitVSyncFlag(0);
    fake.UserActivate(false);
    ASSERT_EQ(ProcessMessage(), 0);
    ASSERT_EQ(GetActiveFlag(), 0);
    const int before = presenter.Presents();
    const int64_t sleeps = clock.Sleeps();
    int shownWhileAway = -1;
    clock.onSleep = [&](int64_t n) {
        if (n - sleeps != 20) return;
        shownWhileAway = presenter.Presents() - before;
        fake.UserActivate(true);
    };
    ASSERT_EQ(FlipScreen(), 0);
    clock.onSleep = nullptr;
    EXPECT_GE(clock.Sleeps() - sleeps, 20) << "the flip did not wait for the window";
    EXPECT_EQ(shownWhileAway, 0);
    EXPECT_GE(presenter.Presents(), before + 1);
    EXPECT_EQ(GetActiveFlag(), 1);
}

// The wait for vertical blanks runs the message step between its polls: a
// close ends it, and the step after it reports the end.
TEST_F(Presentation, VerticalBlankWaitRunsTheMessageStep) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    const ddraw::VBlankClock& blank = ddraw::CurrentVBlankClock();
    const struct {
        int count;
        int frames;  // blank starts the wait passes at least and at most
    } waits[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.count);
        LockLibrary();
        const int64_t frame = blank.FrameAt(clock.NowMicroseconds());
        EXPECT_EQ(WaitVerticalBlanks(w.count), 0);
        EXPECT_TRUE(blank.InVerticalBlank());
        const int64_t passed = blank.FrameAt(clock.NowMicroseconds()) - frame;
        UnlockLibrary();
        EXPECT_GE(passed, w.frames - 1);
        EXPECT_LE(passed, w.frames);
    }
    fake.UserClose();
    LockLibrary();
    const int64_t start = clock.NowMicroseconds();
    EXPECT_EQ(WaitVerticalBlanks(30), -1);
    const int64_t waited = clock.NowMicroseconds() - start;
    UnlockLibrary();
    EXPECT_LT(waited, 17'000) << "the close did not end the wait";
    EXPECT_EQ(ProcessMessage(), -1);
}

// A change of screen mode answers the window before it returns: a repaint
// asked for while the screen was being rebuilt shows the new screen at once,
// not when the game next runs the message step.
TEST_F(Presentation, ModeChangeAnswersTheWindowBeforeItReturns) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    const int before = presenter.Presents();
    bool asked = false;
    clock.onSleep = [&](int64_t) {
        if (asked) return;
        asked = true;
        fake.Post(window::MakeMessage(window::MessageType::kPaint));
    };
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    clock.onSleep = nullptr;
    ASSERT_TRUE(asked);
    EXPECT_EQ(presenter.Presents(), before + 1);
    EXPECT_EQ(presenter.Width(), 800);
    EXPECT_EQ(presenter.Height(), 600);
    EXPECT_EQ(GetFrameCounter(), 0u) << "a repaint is not a frame";
}

// The screen shows at the window's client area on the desktop, and at the
// origin in work-surface mode, whose surface holds the picture itself.
TEST_F(Presentation, ScreenRectOnTheDesktopFollowsTheWindow) {
    for (const int workSurface : {0, 1}) {
        SCOPED_TRACE(workSurface);
        ResetScreenState();
        ASSERT_EQ(SetVistaModeFlag(workSurface), 0);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        const window::Rect client = fake.ClientRect();
        ASSERT_NE(client.left, 0) << "the window double centres the window";
        Rect r{};
        LockLibrary();
        GetScreenRectOnDesktop(&r);
        UnlockLibrary();
        const Rect want = workSurface ? Rect{0, 0, 640, 480}
                                      : Rect{client.left, client.top, client.left + 640,
                                             client.top + 480};
        EXPECT_EQ(r.left, want.left);
        EXPECT_EQ(r.top, want.top);
        EXPECT_EQ(r.right, want.right);
        EXPECT_EQ(r.bottom, want.bottom);
        ASSERT_EQ(LibraryEnd(), 0);
    }
}

}  // namespace
}  // namespace vorn
