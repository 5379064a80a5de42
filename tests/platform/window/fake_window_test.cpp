/*
 * Drives FakeWindowSystem through creation, input, timers, mode changes and message boxes, and
 * compares the messages it queues with an exact expected list. Most tests create a window, call
 * Drain to discard what creation queued, act, then drain again. Without that first drain,
 * creation's messages would mix with those under test. Time comes from a fake clock, so timer
 * periods are checked to the millisecond without sleeping.
 */
#include "platform/window/fake_window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/clock/clock.h"

namespace vorn::window {
namespace {

// Takes messages until PeekMessage reports none, keeping only their types in arrival order. The
// payload is dropped, so tests that care about a or b peek by hand. A timer that is due shows up
// here as well.
std::vector<MessageType> Drain(WindowSystem& w) {
    std::vector<MessageType> out;
    Message m;
    while (w.PeekMessage(&m)) out.push_back(m.type);
    return out;
}

WindowDesc Desc(bool windowed = true, int w = 640, int h = 480) {
    WindowDesc d;
    d.className = "TestClass";
    d.title = "Title";
    d.windowed = windowed;
    d.width = w;
    d.height = h;
    return d;
}

TEST(FakeWindow, CreationReportsPlaceActivationAndPaint) {
    FakeWindowSystem w;
    ASSERT_TRUE(w.Create(Desc()));
    Message m;
    ASSERT_TRUE(w.PeekMessage(&m));
    EXPECT_EQ(m.type, MessageType::kSize);
    EXPECT_EQ(m.a, 640);
    EXPECT_EQ(m.b, 480);
    ASSERT_TRUE(w.PeekMessage(&m));
    EXPECT_EQ(m.type, MessageType::kMove);
    // These are the offsets that centre 640x480 on 1280x1024: (1280 - 640) / 2 = 320 and (1024 -
    // 480) / 2 = 272.
    EXPECT_EQ(m.a, 320);
    EXPECT_EQ(m.b, 272);
    EXPECT_EQ(Drain(w), (std::vector<MessageType>{MessageType::kActivate, MessageType::kPaint}));
    EXPECT_EQ(w.ClientRect(), (Rect{320, 272, 960, 752}));
    EXPECT_FALSE(w.Create(Desc())) << "one window only";
}

TEST(FakeWindow, OnlyTheWindowThreadTakesMessages) {
    FakeWindowSystem w;
    ASSERT_TRUE(w.Create(Desc()));
    Drain(w);
    std::thread other([&] {
        w.UserKey(kKeyLeft);  // posting works from any thread
        Message m;
        EXPECT_FALSE(w.PeekMessage(&m));
        EXPECT_FALSE(w.OnWindowThread());
    });
    // Joining first means both key messages are already queued when this thread drains them.
    other.join();
    EXPECT_TRUE(w.OnWindowThread());
    EXPECT_EQ(Drain(w), (std::vector<MessageType>{MessageType::kKeyDown, MessageType::kKeyUp}));
}

TEST(FakeWindow, DestroyKeepsOnlyTheQuitMessage) {
    FakeWindowSystem w;
    ASSERT_TRUE(w.Create(Desc()));
    w.UserType("ab");
    // Queued between typed characters and a close request, so the quit must survive because of its
    // type and not its position.
    w.Post(MakeMessage(MessageType::kQuit));
    w.UserClose();
    w.Destroy();
    EXPECT_FALSE(w.Exists());
    EXPECT_EQ(Drain(w), (std::vector<MessageType>{MessageType::kQuit}));
    // A new window starts with an empty queue.
    w.Post(MakeMessage(MessageType::kQuit));
    ASSERT_TRUE(w.Create(Desc()));
    // Creation queues messages of its own, so this looks for a leftover quit instead of expecting
    // an empty queue.
    for (MessageType t : Drain(w)) EXPECT_NE(t, MessageType::kQuit);
    EXPECT_EQ(w.Snapshot().created, 2);
}

TEST(FakeWindow, TimersFireIntoAnEmptyQueueOnly) {
    clock::FakeClock fake;
    clock::ScopedClock scoped(fake);
    FakeWindowSystem w;
    ASSERT_TRUE(w.Create(Desc()));
    Drain(w);
    w.SetTimer(0x7FFF, 17);
    // One millisecond short of the 17 ms period, so no tick may be due yet.
    fake.AdvanceMilliseconds(16);
    EXPECT_TRUE(Drain(w).empty());
    fake.AdvanceMilliseconds(1);
    // The tick is due at 17 ms, but the key press queues a down and an up first; the timer appears
    // only once both are taken.
    w.UserKey(kKeyUp);
    Message m;
    ASSERT_TRUE(w.PeekMessage(&m));
    EXPECT_EQ(m.type, MessageType::kKeyDown);
    ASSERT_TRUE(w.PeekMessage(&m));
    ASSERT_TRUE(w.PeekMessage(&m));
    EXPECT_EQ(m.type, MessageType::kTimer);
    EXPECT_EQ(m.a, 0x7FFF);
    EXPECT_FALSE(w.PeekMessage(&m)) << "one tick, then the period starts again";
    // A late receiver gets one tick, not a backlog.
    fake.AdvanceMilliseconds(100);
    EXPECT_EQ(Drain(w), (std::vector<MessageType>{MessageType::kTimer}));
    w.KillTimer(0x7FFF);
    fake.AdvanceMilliseconds(100);
    EXPECT_TRUE(Drain(w).empty());
}

TEST(FakeWindow, ModeChangesReportTheNewPlace) {
    FakeWindowSystem w;
    w.SetDesktop({800, 600, 32});
    ASSERT_TRUE(w.Create(Desc()));
    Drain(w);
    w.SetMode(true, 1280, 960);  // larger than the desktop: kept on it
    // Plain centring would give a negative corner, (800 - 1280) / 2 = -240; the expected corner is
    // 0, 0 instead.
    EXPECT_EQ(w.ClientRect(), (Rect{0, 0, 1280, 960}));
    EXPECT_EQ(Drain(w), (std::vector<MessageType>{MessageType::kSize, MessageType::kMove}));
    w.SetMode(false, 640, 480);
    EXPECT_FALSE(w.Snapshot().windowed);
    EXPECT_EQ(w.ClientRect(), (Rect{0, 0, 640, 480}));
    // The corner was already at 0, 0, so only the size is reported.
    EXPECT_EQ(Drain(w), (std::vector<MessageType>{MessageType::kSize}));
    w.SetMode(false, 640, 480);
    EXPECT_TRUE(Drain(w).empty()) << "no change, no notice";
}

TEST(FakeWindow, SecondInstanceFailedCreateAndNoDisplay) {
    FakeWindowSystem w;
    EXPECT_FALSE(w.ClassInUse("TestClass"));
    w.SetOtherInstance("TestClass", true);
    EXPECT_TRUE(w.ClassInUse("TestClass"));
    w.SetOtherInstance("TestClass", false);
    w.FailNextCreate();
    EXPECT_FALSE(w.Create(Desc()));
    EXPECT_FALSE(w.Exists());
    // The forced failure covers a single attempt, so this one succeeds.
    ASSERT_TRUE(w.Create(Desc()));
    EXPECT_TRUE(w.ClassInUse("TestClass"));
    // A second Create fails while a window exists, so without this the last check would prove
    // nothing about the missing display.
    w.Destroy();
    w.SetDesktop({0, 0, 0});
    DesktopInfo d;
    EXPECT_FALSE(w.Desktop(&d));
    EXPECT_FALSE(w.Create(Desc()));
}

TEST(FakeWindow, MessageBoxesAreRecordedAndAnswered) {
    FakeWindowSystem w;
    w.SetMessageBoxAnswer(kAnswerCancel);
    EXPECT_EQ(w.MessageBox("t", "x", MessageBoxButtons::kOkCancel, MessageBoxIcon::kError),
              kAnswerCancel);
    w.SetDefaultBoxTitle("d");
    w.MessageBox("", "y", MessageBoxButtons::kOk, MessageBoxIcon::kNone);
    auto s = w.Snapshot();
    ASSERT_EQ(s.boxes.size(), 2u);
    EXPECT_EQ(s.boxes[0].text, "x");
    // A box's window takes the default title only where it has none.
    EXPECT_EQ(s.boxes[0].windowTitle, "t");
    // The record keeps the title as passed, apart from the one the box's window shows.
    EXPECT_EQ(s.boxes[1].title, "");
    EXPECT_EQ(s.boxes[1].windowTitle, "d");
}

TEST(WindowSystem, InstalledDoubleIsCurrent) {
    FakeWindowSystem w;
    {
        ScopedWindowSystem scoped(w);
        EXPECT_EQ(&Current(), &w);
    }
    EXPECT_NE(&Current(), &w);
}

}  // namespace
}  // namespace vorn::window
