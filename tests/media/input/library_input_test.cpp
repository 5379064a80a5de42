// Input inside the started library: the hooks of the message step and the
// window procedure, on the window and input doubles.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "media/base/hooks.h"
#include "media/base/lock.h"
#include "media/input/input.h"
#include "media/input/input_hooks.h"
#include "media/input/key_input.h"
#include "media/media.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/input/fake_input.h"
#include "platform/thread/thread.h"
#include "platform/window/fake_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/seam_doubles.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

// Time moves only when the test's own thread sleeps or advances it; the
// message thread's sleeps last until the time has passed their wake-up, so
// what it does depends on the test's time alone.
class TestThreadClock : public clock::Clock {
  public:
    int64_t NowMicroseconds() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    // The calling thread decides the path. The owner moves the clock itself and then runs the
    // hook, so its sleep takes no real time. Another thread blocks until the clock reaches its
    // wake-up time or Release is called.
    void SleepMilliseconds(int ms) override {
        if (std::this_thread::get_id() == owner_) {
            AdvanceMilliseconds(ms);
            std::function<void(int)> hook;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The hook is copied out and called after mutex_ is let go. A hook that advances
                // the clock or replaces itself would otherwise lock a non-recursive mutex twice on
                // one thread.
                hook = hook_;
            }
            if (hook) hook(ms);
            return;
        }
        // A sleep inside the library lock (the message step of an inactive
        // window) must not wait for the test's thread, which may be waiting
        // for that lock: it lets the step end without moving time.
        const LibraryLockStatus held = GetLibraryLockStatus();
        const bool holdsLock = held.locked && held.owner == int64_t(thread::CurrentThreadId());
        std::unique_lock<std::mutex> lock(mutex_);
        // In microseconds, like now_: a sleep of 5 ms begun at 1,000,000 is due at 1,005,000.
        int64_t wake = now_ + int64_t(ms) * 1000;
        auto due = [&] { return released_ || now_ >= wake; };
        if (holdsLock) {
            // The result is ignored: after at most ms of real time the sleep returns, whether or
            // not the test's clock has moved.
            changed_.wait_for(lock, std::chrono::milliseconds(ms), due);
        } else if (!test::WaitWithin(changed_, lock, due, "the test's thread to move the clock past a sleep")) {
            released_ = true;  // every sleeper goes on, so that what waits for them can end
            changed_.notify_all();
        }
    }
    // Each waiter checks its own wake-up time when notified, so one large step can end several
    // sleeps while longer ones go on waiting.
    void AdvanceMilliseconds(int64_t ms) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += ms * 1000;
        changed_.notify_all();
    }
    // Called after each sleep of the test's thread.
    void OnSleep(std::function<void(int)> hook) {
        std::lock_guard<std::mutex> lock(mutex_);
        hook_ = std::move(hook);
    }
    // Lets other threads' sleeps end at once (before they are joined).
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing sets this back to false, so sleeps that other threads begin later also end at
        // once.
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t now_ = 1'000'000;
    bool released_ = false;
    std::function<void(int)> hook_;
    // Taken from the thread that constructs the clock. As a fixture member the clock is built on
    // the thread that runs the test body, which makes that thread the one whose sleeps move time.
    std::thread::id owner_ = std::this_thread::get_id();
};

// The lock is held until the result has been made. The plain auto return type gives the caller a
// value, never a reference into state the lock guards.
template <class F>
auto UnderLock(F f) {
    LibraryLockScope scope;
    return f();
}

class LibraryInputTest : public testing::Test {
  protected:
    // The hook table is emptied first so that nothing from an earlier test stays in it. Input's
    // own hooks go in before the remaining slots are filled, and all of this comes before
    // LibraryInit.
    void SetUp() override {
        Hooks() = LibraryHooks{};
        InstallInputHooks();
        test::FillEmptySlots(Hooks());
        ChangeWindowMode(1);
        ASSERT_EQ(LibraryInit(), 0);
    }
    void TearDown() override {
        // Hooks set by the tests capture locals of the test body, which are gone by now, so the
        // hook is dropped before LibraryEnd can sleep on this thread. Release must also come
        // before LibraryEnd, or the message thread could still be asleep on a clock that nobody
        // moves.
        clock.OnSleep(nullptr);
        clock.Release();
        LibraryEnd();
        Hooks() = LibraryHooks{};
    }

    // The order of these members matters: each double is built before the scoped object that
    // installs it, and destruction in reverse removes the installation while the double still
    // exists.
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    TestThreadClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem window;
    window::ScopedWindowSystem scopedWindow{window};
    input::FakeInputSystem fake;
    input::ScopedInputSystem scopedInput{fake};
};

TEST_F(LibraryInputTest, StartUpStartsInputAndEndStopsIt) {
    EXPECT_EQ(UnderLock(InputStartState), 1);
    EXPECT_EQ(fake.Snapshot().starts, 1);
    clock.Release();
    LibraryEnd();
    EXPECT_EQ(InputStartState(), 0);
    EXPECT_EQ(fake.Snapshot().stops, 1);
}

TEST_F(LibraryInputTest, TypingThroughTheWindowReachesTheActiveHandle) {
    int h = MakeKeyInput(10, 1, 0, 0);
    ASSERT_NE(h, -1);
    EXPECT_TRUE(window.Snapshot().inputMethod) << "the input method is on with a handle";
    ASSERT_EQ(SetActiveKeyInput(h), 0);
    window.UserType("ab\x82\xA0");
    window.UserKey(window::kKeyLeft);
    window.UserType("x");
    ASSERT_EQ(ProcessMessage(), 0);
    // Ten bytes of text, the length given to MakeKeyInput, and the terminator.
    char buffer[11];
    ASSERT_EQ(GetKeyInputString(buffer, h), 0);
    // The last two bytes typed are one character: a single press of the left key steps over both,
    // so "x" lands before the pair and not between its bytes.
    EXPECT_EQ(std::string(buffer), "abx\x82\xA0");
    EXPECT_EQ(CheckKeyInput(h), 0);
    window.UserType("\x1B");
    ProcessMessage();
    EXPECT_EQ(CheckKeyInput(h), 2);
    ASSERT_EQ(DeleteKeyInput(h), 0);
    EXPECT_FALSE(window.Snapshot().inputMethod) << "and off with the last one";
    EXPECT_EQ(CheckKeyInput(h), -1);
}

TEST_F(LibraryInputTest, CompositionResultIsTyped) {
    int h = MakeKeyInput(10, 0, 0, 0);
    SetActiveKeyInput(h);
    window.Post(window::MakeMessage(window::MessageType::kImeStartComposition));
    window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
    m.text = "\x82\xA0";
    m.a = 2;
    window.Post(m);
    ProcessMessage();
    IMEView v = UnderLock(GetIMEView);
    EXPECT_TRUE(v.composing);
    // The message puts the cursor at 2, after both bytes of the text, while the view reports 1,
    // since the two bytes form one character.
    EXPECT_EQ(v.cursor, 1);
    // The same message is posted again with its text emptied and only a result set, which is what
    // puts the characters into the key input.
    m.text.clear();
    m.result = "\x88\x9F";
    window.Post(m);
    window.Post(window::MakeMessage(window::MessageType::kImeEndComposition));
    ProcessMessage();
    char buffer[11];
    GetKeyInputString(buffer, h);
    EXPECT_EQ(std::string(buffer), "\x88\x9F");
    EXPECT_FALSE(UnderLock(GetIMEView).composing);
}

TEST_F(LibraryInputTest, CompositionSurvivesTheWindowGoingAway) {
    int h = MakeKeyInput(10, 0, 0, 0);
    SetActiveKeyInput(h);
    window.Post(window::MakeMessage(window::MessageType::kImeStartComposition));
    window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
    m.text = "\x82\xA0";
    window.Post(m);
    ProcessMessage();
    SetAlwaysRunFlag(1);
    window.UserActivate(false);
    // Losing and regaining activation each get their own message step, so the library handles the
    // inactive state before the window returns.
    ProcessMessage();
    window.UserActivate(true);
    ProcessMessage();
    IMEView v = UnderLock(GetIMEView);
    EXPECT_EQ(v.restoreStep, 0);
    EXPECT_EQ(v.composition, "\x82\xA0");
    EXPECT_TRUE(window.Snapshot().inputMethod);
}

TEST_F(LibraryInputTest, PrivateMessageSetsTheKeyStateException) {
    window.Post(window::MakeMessage(window::MessageType::kUser, 0x46F, 1));
    ProcessMessage();
    // No key is down on the input double, so this value comes from the message alone.
    EXPECT_EQ(CheckHitKeyAll(1), 0x44);
    window.Post(window::MakeMessage(window::MessageType::kUser, 0x46F, 0));
    ProcessMessage();
    EXPECT_EQ(CheckHitKeyAll(1), 0);
}

TEST_F(LibraryInputTest, WaitKeyWaitsForReleaseThenForAPress) {
    // A script over the waits: Z held for a while, then let go, then X.
    fake.SetKey(input::kKeyZ, true);
    std::atomic<int> sleeps{0};
    // The hook runs on this thread, inside WaitKey's own sleeps, so the count says how far the
    // wait has got. Z is down from the start and is let go at the third sleep; returning X shows
    // that the held Z was not taken as the press.
    clock.OnSleep([&](int) {
        int n = ++sleeps;
        if (n == 3) fake.SetKey(input::kKeyZ, false);
        if (n == 6) fake.SetKey(input::kKeyX, true);
    });
    EXPECT_EQ(WaitKey(), input::kKeyX);
    EXPECT_GE(sleeps.load(), 6);
}

TEST_F(LibraryInputTest, WaitKeyEndsOnPadsAndMouseWithMinusOne) {
    int slot = fake.PlugPad({"pad", "Pad"});
    std::atomic<int> sleeps{0};
    clock.OnSleep([&](int) {
        if (++sleeps == 2) {
            input::PadState p;
            p.buttons[4] = 0x80;
            fake.SetPad(slot, p);
        }
    });
    EXPECT_EQ(WaitKey(), -1);
    clock.OnSleep(nullptr);
    // The button has to be let go first, because WaitKey begins by waiting until everything is
    // released. The count also restarts, or the test for the second sleep would not match again.
    fake.SetPad(slot, input::PadState{});
    sleeps = 0;
    clock.OnSleep([&](int) {
        if (++sleeps == 2) fake.SetMouseButtons(2);
    });
    EXPECT_EQ(WaitKey(), -1);
}

TEST_F(LibraryInputTest, WaitKeyReturnsZeroWhenTheWindowCloses) {
    std::atomic<int> sleeps{0};
    clock.OnSleep([&](int) {
        if (++sleeps == 2) window.UserClose();
    });
    // Zero tells closing apart from a key's code and from the -1 given for pads and the mouse.
    EXPECT_EQ(WaitKey(), 0);
}

TEST_F(LibraryInputTest, VibrationFollowsRequestTimeAndActivation) {
    int slot = fake.PlugPad({"pad", "Pad"}, true);
    clock.AdvanceMilliseconds(1);
    GetJoypadInputState(1);  // finds the pad
    using Call = input::FakeInputSystem::RumbleCall;
    LockLibrary();
    EXPECT_EQ(SetJoypadEffect(slot, 8000, 100), 0);
    // A strength of 10001 and a pad number of 8 are both refused, and neither reaches the input
    // double: the list below holds only the first request.
    EXPECT_EQ(SetJoypadEffect(slot, 10001, 100), -1);
    EXPECT_EQ(SetJoypadEffect(8, 100, 100), -1);
    UnlockLibrary();
    EXPECT_EQ(fake.Snapshot().rumbles, (std::vector<Call>{{slot, 8000, -1}}));
    ProcessMessage();
    clock.AdvanceMilliseconds(60);
    ProcessMessage();
    EXPECT_EQ(fake.Snapshot().rumbles.size(), 1u) << "still inside its time";
    // Two steps of 60 ms make 120, past the requested 100, so the next message step sends strength
    // 0. After the first step, at 60, nothing new had been sent.
    clock.AdvanceMilliseconds(60);
    ProcessMessage();
    EXPECT_EQ(fake.Snapshot().rumbles, (std::vector<Call>{{slot, 8000, -1}, {slot, 0, -1}}));

    LockLibrary();
    // With a time of -1 the request has no end, so it is still in force when the window becomes
    // active again and the strength of 6000 is sent once more.
    SetJoypadEffect(slot, 6000, -1);
    UnlockLibrary();
    SetAlwaysRunFlag(1);
    window.UserActivate(false);
    ProcessMessage();
    EXPECT_EQ(fake.Snapshot().rumbles.back(), (Call{slot, 0, -1})) << "stopped while inactive";
    window.UserActivate(true);
    ProcessMessage();
    EXPECT_EQ(fake.Snapshot().rumbles.back(), (Call{slot, 6000, -1})) << "and back";
}

}  // namespace
}  // namespace vorn
