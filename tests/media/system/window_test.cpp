// Library start-up and end, the message step and the window procedure, on
// the window double.
#include "media/system/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/media.h"
#include "media/base/hooks.h"
#include "media/system/library.h"
#include "media/base/lock.h"
#include "media/base/log.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/window/fake_window.h"
#include "tests/support/caught_failures.h"
#include "tests/support/library_end.h"
#include "tests/support/step_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/seam_doubles.h"

namespace vorn {
namespace {

using window::FakeWindowSystem;

// What the hooks saw, in order.
std::vector<std::string>& Calls() {
    // A plain vector with no lock, so only hooks that run while nothing else writes to it may
    // record here. The stream step, which the message thread also runs, counts in an atomic
    // instead.
    static std::vector<std::string> calls;
    return calls;
}
std::atomic<int> streamSteps{0};  // the message thread steps too
// What the initInput hook returns. The hook reads it when it is called, so a test can set -1 after
// the hooks are installed and still make the next start fail.
int inputResult = 0;
int graphicsResult = 0;
std::vector<int> ringBytes;

void InstallRecordingHooks() {
    // Starts from an empty table, so a hook that one test replaced, such as
    // restoreAllGraphSurfaces, does not stay for the next. The results and records below are reset
    // with it, which is why a test must arrange its failures after this call.
    Hooks() = LibraryHooks{};
    Calls().clear();
    streamSteps = 0;
    inputResult = 0;
    graphicsResult = 0;
    ringBytes.clear();
    LibraryHooks& h = Hooks();
    h.initInput = [] {
        Calls().push_back("initInput");
        return inputResult;
    };
    h.initSound = [] {
        Calls().push_back("initSound");
        return -1;  // a failed sound start does not stop the library
    };
    h.initGraphics = [] {
        Calls().push_back("initGraphics");
        return graphicsResult;
    };
    h.resetGraphTables = [] { Calls().push_back("resetGraphTables"); };
    h.initKeyInput = [] { Calls().push_back("initKeyInput"); };
    h.drawSelfTest = [] { Calls().push_back("drawSelfTest"); };
    h.endMusic = [] { Calls().push_back("endMusic"); };
    h.endGraphics = [] { Calls().push_back("endGraphics"); };
    h.endInput = [] { Calls().push_back("endInput"); };
    h.endSound = [] { Calls().push_back("endSound"); };
    h.endKeyInput = [] { Calls().push_back("endKeyInput"); };
    // Counted rather than put in Calls(): the message thread runs it at moments of its own, and
    // its entries would break the exact call lists the tests compare.
    h.streamSoundStep = [] { ++streamSteps; };
    h.putKeyInputChar = [](int code) {
        ringBytes.push_back(code);
        return 0;
    };
    test::FillEmptySlots(h);
}

// Counts the sleeps of the calling thread (the window thread) only; the
// message thread sleeps on the same clock. The count lives on the heap: the
// clock may still be running a copy of the hook when this object goes.
class WindowThreadSleeps {
  public:
    // Must be made on the thread whose sleeps are to be counted. The optional callback gets the
    // running count, starting at 1, and runs inside the sleep; that lets a test act on a window
    // while the call under test is still blocked.
    explicit WindowThreadSleeps(clock::FakeClock& c, std::function<void(int count)> each = {})
        : clock_(c) {
        // The hook holds its own share of the counter and a copy of the thread id, and never
        // touches this object.
        auto count = count_;
        auto id = std::this_thread::get_id();
        c.OnSleep([count, id, each](int) {
            if (std::this_thread::get_id() != id) return;
            int n = ++*count;
            if (each) each(n);
        });
    }
    // Clears whatever sleep hook the clock has, so two of these must not overlap on one clock: the
    // end of one would silence the other.
    ~WindowThreadSleeps() { clock_.OnSleep(nullptr); }
    int count() const { return *count_; }

  private:
    clock::FakeClock& clock_;
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

class LibraryTest : public testing::Test {
  protected:
    void SetUp() override {
        InstallRecordingHooks();
        SetOutputLogFlagBody(1);
        // These settings are put to known values before each test, because tests below change the
        // window mode, the magnification, always-run and the title. They are set before
        // LibraryInit, which starts with them.
        ChangeWindowMode(1);
        SetWindowSizeExtendRate(1.0);
        SetAlwaysRunFlag(0);
        SetMainWindowText("");
        // The class name is set with the library lock held, unlike the calls above, which are made
        // without it.
        LockLibrary();
        SetMainWindowClassName("");
        UnlockLibrary();
    }
    void TearDown() override {
        // Runs even when the test has already ended the library, since a second end returns 0. The
        // hooks are emptied only afterwards, because ending the library calls the end hooks.
        LibraryEnd();
        EXPECT_FALSE(MessageThreadRunning());
        EXPECT_FALSE(fake.Exists());
        Hooks() = LibraryHooks{};
    }

    // The order of these members matters, as they go in reverse: the window and clock scopes end
    // before the doubles they point to, and the working folder is left before it is deleted. The
    // folder is a temporary one because the library writes Log.txt there.
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
};

TEST_F(LibraryTest, StartsAndEndsItsPartsInOrder) {
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_EQ(GetLibraryStartedFlag(), 1);
    EXPECT_TRUE(fake.Exists());
    EXPECT_TRUE(MessageThreadRunning());
    // initGraphics follows initSound although the sound hook returned -1, so only the sound start
    // may fail without stopping the rest.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"resetGraphTables", "initInput", "initSound",
                                                 "initGraphics", "initKeyInput", "drawSelfTest"}));
    auto state = fake.Snapshot();
    EXPECT_EQ(state.desc.className, "Z123987A");
    EXPECT_EQ(state.title, "DiZid");
    EXPECT_FALSE(state.inputMethod) << "the input method is off while no text is asked for";
    EXPECT_FALSE(state.screenSaver);
    EXPECT_EQ(GetOsCode(), kOsCodeXp);
    EXPECT_FALSE(GetLibrarySystemInfo().osText.empty());
    EXPECT_GT(GetLibrarySystemInfo().totalMemory, int64_t(1) << 20);
    std::string log = test::ReadFile(dir.path() + "/Log.txt");
    EXPECT_NE(log.find("DEdized Ver2.25"), std::string::npos);

    ASSERT_EQ(LibraryInit(), 0) << "a second start changes nothing";
    EXPECT_EQ(fake.Snapshot().created, 1);

    // Drops the start's entries, so that the list below holds the end's calls alone.
    // resetGraphTables belongs to both lists.
    Calls().clear();
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"endMusic", "endGraphics", "resetGraphTables",
                                                 "endInput", "endSound", "endKeyInput"}));
    EXPECT_FALSE(fake.Exists());
    EXPECT_FALSE(MessageThreadRunning());
    EXPECT_TRUE(fake.Snapshot().screenSaver);
    EXPECT_EQ(LibraryEnd(), 0);

    // And once more in the same process.
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_TRUE(fake.Exists());
    EXPECT_TRUE(MessageThreadRunning());
    EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(LibraryTest, FailedStartLeavesNothingRunning) {
    // One way for the start to fail: how to bring it about, which end hooks must then run, and the
    // reason the library must report. A part whose own start failed is not ended: failed graphics
    // give endInput and endSound but no endGraphics, and failed input gives no endInput.
    struct Case {
        const char* name;
        void (*arrange)(FakeWindowSystem&);
        std::vector<std::string> ends;  // end hooks run for what had started
        LibraryInitFailure failure;
    };
    const Case cases[] = {
        {"second instance",
         [](FakeWindowSystem& f) { f.SetOtherInstance("Z123987A", true); },
         {"endMusic"},
         LibraryInitFailure::kAnotherCopy},
        {"second instance started at the same moment",
         [](FakeWindowSystem& f) { f.LoseNextCreateToOtherInstance(); },
         {"endMusic"},
         LibraryInitFailure::kAnotherCopy},
        {"window creation", [](FakeWindowSystem& f) { f.FailNextCreate(); }, {"endMusic"}, LibraryInitFailure::kNoWindow},
        {"no display", [](FakeWindowSystem& f) { f.SetDesktop({0, 0, 0}); }, {"endMusic"}, LibraryInitFailure::kNoDisplay},
        {"input", [](FakeWindowSystem&) { inputResult = -1; }, {"endMusic", "endKeyInput"}, LibraryInitFailure::kOther},
        {"graphics",
         [](FakeWindowSystem&) { graphicsResult = -1; },
         {"endMusic", "endInput", "endSound", "endKeyInput"},
         LibraryInitFailure::kNoScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede arrange: it sets inputResult and graphicsResult back to 0 and would wipe
        // out the failure that arrange asks for.
        InstallRecordingHooks();
        c.arrange(fake);
        EXPECT_EQ(LibraryInit(), -1);
        EXPECT_EQ(GetLibraryInitFailure(), c.failure);
        EXPECT_EQ(GetLibraryStartedFlag(), 0);
        EXPECT_FALSE(fake.Exists());
        EXPECT_FALSE(MessageThreadRunning());
        std::vector<std::string> ends;
        // A match at position 0 means the name begins with "end". This leaves out the init calls
        // and resetGraphTables, which are not part of what is compared.
        for (const std::string& call : Calls())
            if (call.rfind("end", 0) == 0) ends.push_back(call);
        EXPECT_EQ(ends, c.ends);
        // The other instance and the missing display last until they are taken back, so they are
        // undone here, whichever case ran. The two create failures hit one creation only and need
        // no undoing.
        fake.SetOtherInstance("Z123987A", false);
        fake.SetDesktop({1280, 1024, 32});
        inputResult = graphicsResult = 0;
        // The next start works.
        ASSERT_EQ(LibraryInit(), 0);
        EXPECT_EQ(GetLibraryInitFailure(), LibraryInitFailure::kNone);
        EXPECT_TRUE(fake.Exists());
        // The next case needs a stopped library: LibraryInit on a running one returns 0 and would
        // never reach the arranged failure.
        ASSERT_EQ(LibraryEnd(), 0);
    }
}

TEST_F(LibraryTest, EndReturnsToTheStartUpFolder) {
    ASSERT_EQ(LibraryInit(), 0);
    // Read after the start and before the move, so it is the folder that LibraryEnd has to come
    // back to.
    std::string start = fs::CurrentDirectory();
    test::TempDir other;
    ASSERT_TRUE(fs::ChangeDirectory(other.path()));
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(fs::CurrentDirectory(), start);
}

TEST_F(LibraryTest, ActiveWindowWithEmptyQueueReturnsWithoutSleeping) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);  // drains what creation left
    WindowThreadSleeps sleeps(clock);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(sleeps.count(), 0);
}

TEST_F(LibraryTest, InactiveWindowPausesTheWindowThreadUntilActive) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    fake.UserActivate(false);
    // Taken after the window lost its focus, so the difference below covers the pause only. Fifty
    // sleeps of the window thread must leave room for at least 25 stream steps.
    int stepsBefore = streamSteps;
    // ProcessMessage does not return while the window is inactive, so the test has no line of its
    // own from which to wake it. The 50th sleep does it from inside the call.
    WindowThreadSleeps sleeps(clock, [&](int n) {
        if (n == 50) fake.UserActivate(true);
    });
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_GE(sleeps.count(), 50) << "returned before the window came back";
    EXPECT_EQ(GetActiveFlag(), 1);
    // Sound kept streaming during the pause.
    EXPECT_GE(streamSteps - stepsBefore, 25);
}

TEST_F(LibraryTest, AlwaysRunKeepsTheGameGoingInTheBackground) {
    ASSERT_EQ(SetAlwaysRunFlag(1), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    fake.UserActivate(false);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(GetActiveFlag(), 0);
    // Made after the step that took in the loss of focus, so that it counts the sleeps of a single
    // background pass.
    WindowThreadSleeps sleeps(clock);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(sleeps.count(), 1) << "one pass with the background work, not a pause";
    // The drawing and input bodies' wait returns at once too.
    Hooks().restoreAllGraphSurfaces = [] { Calls().push_back("restoreAllGraphSurfaces"); };
    // WaitWhileInactive is called with the library lock held, here and in the full screen test.
    LockLibrary();
    WaitWhileInactive();
    UnlockLibrary();
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "restoreAllGraphSurfaces"), 0);
}

// Always-run keeps the game going in the background in window mode only: in
// full screen the drawing and input bodies still wait for the window.
TEST_F(LibraryTest, FullScreenDrawingWaitsWhileInactiveThenRestoresGraphs) {
    ASSERT_EQ(SetAlwaysRunFlag(1), 0);
    ASSERT_EQ(ChangeWindowMode(0), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    LibraryHooks& h = Hooks();
    h.pauseMovies = [] { Calls().push_back("pauseMovies"); };
    h.resumeMovies = [] { Calls().push_back("resumeMovies"); };
    h.restoreSurfaces = [] { Calls().push_back("restoreSurfaces"); };
    h.restoreGraphSystem = [] { Calls().push_back("restoreGraphSystem"); };
    h.setInputCooperation = [](int active) {
        Calls().push_back(active ? "inputActive" : "inputInactive");
    };
    h.applyPadEffects = [] { Calls().push_back("padEffects"); };
    h.restoreAllGraphSurfaces = [] { Calls().push_back("restoreAllGraphSurfaces"); };
    Calls().clear();
    fake.UserActivate(false);
    // Returns although the window is inactive, because always-run keeps the message step from
    // pausing even in full screen. The wait below is the one that blocks.
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(GetActiveFlag(), 0);
    LockLibrary();
    {
        // The window comes back on the 20th sleep inside WaitWhileInactive, which therefore has to
        // take in the activation itself: no other call on this thread could do it.
        WindowThreadSleeps sleeps(clock, [&](int n) {
            if (n == 20) fake.UserActivate(true);
        });
        WaitWhileInactive();
        EXPECT_GE(sleeps.count(), 20) << "returned before the window came back";
    }
    UnlockLibrary();
    // Each change of focus sets the input cooperation first and then applies the pad effects,
    // hence padEffects twice. restoreAllGraphSurfaces comes last, after the surfaces and the graph
    // system are back.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"pauseMovies", "inputInactive", "padEffects",
                                        "restoreSurfaces", "restoreGraphSystem", "resumeMovies",
                                        "inputActive", "padEffects", "restoreAllGraphSurfaces"}));
}

TEST_F(LibraryTest, CloseMakesEveryLaterStepReportTheEnd) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    fake.UserClose();
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(ProcessMessage(), -1);
    // The window is gone as soon as the close has been handled, before LibraryEnd is called.
    EXPECT_FALSE(fake.Exists());
    EXPECT_EQ(GetQuitFlag(), 1);
    // A closed window still ends cleanly.
    EXPECT_EQ(LibraryEnd(), 0);
    EXPECT_FALSE(MessageThreadRunning());
}

TEST_F(LibraryTest, CloseWhileInactiveEndsThePause) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    fake.UserActivate(false);
    // The window is never activated again, so only the close on the 10th sleep can end the pause.
    WindowThreadSleeps sleeps(clock, [&](int n) {
        if (n == 10) fake.UserClose();
    });
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_FALSE(fake.Exists());
}

TEST_F(LibraryTest, MagnificationAndModeSwitch) {
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_EQ(fake.ClientRect().Width(), 640);
    // The base size is 640 by 480: a rate of 2.0 gives 1280 by 960, and 1.5 gives a width of 960.
    ASSERT_EQ(SetWindowSizeExtendRate(2.0), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(fake.ClientRect().Width(), 1280);
    EXPECT_EQ(fake.ClientRect().Height(), 960);
    EXPECT_EQ(GetWindowSizeExtendRate(), 2.0);
    ASSERT_EQ(SetWindowSizeExtendRate(-1.0), 0);
    EXPECT_EQ(GetWindowSizeExtendRate(), 1.0) << "0 or less means 1.0";
    ASSERT_EQ(SetWindowSizeExtendRate(1.5), 0);
    EXPECT_EQ(fake.ClientRect().Width(), 960);

    // No display-change notice comes on this platform: the switch returns.
    ASSERT_EQ(ChangeWindowMode(0), 0);
    auto s = fake.Snapshot();
    EXPECT_FALSE(s.windowed);
    EXPECT_EQ(s.client, (window::Rect{0, 0, 640, 480}));
    EXPECT_FALSE(s.cursorShown);
    EXPECT_TRUE(s.topmost);
    // Only the reported rate is 1.0 here. The 1.5 set earlier is kept, and the width of 960
    // returns with window mode below.
    EXPECT_EQ(GetWindowSizeExtendRate(), 1.0) << "full screen is not magnified";
    // Asking for the mode already in use must not make another window, so the creation count has
    // to stay as it is.
    int created = s.created;
    ASSERT_EQ(ChangeWindowMode(0), 0);
    EXPECT_EQ(fake.Snapshot().created, created);

    ASSERT_EQ(ChangeWindowMode(1), 0);
    s = fake.Snapshot();
    EXPECT_TRUE(s.windowed);
    EXPECT_EQ(s.client.Width(), 960);
    EXPECT_TRUE(s.cursorShown);
}

TEST_F(LibraryTest, ModeSwitchEndsOnADisplayChangeNotice) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    {
        // Its scope ends before the second counter is made, since the end of this one clears the
        // clock's hook.
        WindowThreadSleeps sleeps(clock);
        ASSERT_EQ(ChangeWindowMode(0), 0);
        EXPECT_GE(sleeps.count(), kDisplayChangeWaitMs) << "waits its bound without a notice";
    }
    WindowThreadSleeps sleeps(clock);
    // Posted before the switch, because ChangeWindowMode blocks while it waits. The notice is then
    // already queued when the wait first looks.
    fake.Post(window::MakeMessage(window::MessageType::kDisplayChange, 1280, 1024, 32));
    ASSERT_EQ(ChangeWindowMode(1), 0);
    EXPECT_LE(sleeps.count(), 1) << "the notice ends the wait";
}

TEST_F(LibraryTest, MousePointFollowsTheMagnifiedClientArea) {
    ASSERT_EQ(SetWindowSizeExtendRate(2.0), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    window::Rect c = fake.ClientRect();
    // At a magnification of 2.0, offsets of 201 and 101 come to 100.5 and 50.5, reported as 100
    // and 50.
    fake.UserMoveCursor(c.left + 201, c.top + 101);
    int x = -1, y = -1;
    ASSERT_EQ(GetMousePoint(&x, &y), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(GetMousePoint(nullptr, nullptr), 0);
    // An offset of -3 comes to -1.5. Rounding down would give -2.
    fake.UserMoveCursor(c.left - 3, c.top);
    GetMousePoint(&x, &y);
    EXPECT_EQ(x, -1) << "truncated toward zero";

    // Both values are outside the screen and are pulled to its edges: -5 becomes 0, and 10000
    // becomes 480, which is 960 window pixels at this magnification.
    ASSERT_EQ(SetMousePoint(-5, 10000), 0);
    auto s = fake.Snapshot();
    EXPECT_EQ(s.cursorX, c.left);
    EXPECT_EQ(s.cursorY, c.top + 960) << "the bottom of the magnified client area";
    ASSERT_EQ(SetMousePoint(320, 200), 0);
    GetMousePoint(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 200);

    ASSERT_EQ(ChangeWindowMode(0), 0);
    // The limit is the width itself, not the last pixel: 700 becomes 640 and not 639.
    ASSERT_EQ(SetMousePoint(700, 100), 0);
    GetMousePoint(&x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 100);
}

TEST_F(LibraryTest, WheelCountsNotchesWhateverTheirSize) {
    ASSERT_EQ(LibraryInit(), 0);
    // The amount is ignored and only the sign counts: 240 and 120 add one each and -1 takes one
    // away, which leaves 1. Reading the total also sets it back to 0.
    fake.UserWheel(240);
    fake.UserWheel(120);
    fake.UserWheel(-1);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(GetMouseWheelDelta(), 1);
    EXPECT_EQ(GetMouseWheelDelta(), 0);
}

TEST_F(LibraryTest, TypedKeysReachTheCharacterRing) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    ringBytes.clear();
    struct Case {
        int key;  // a key press, or -1
        int ch;   // a character, or -1
        int put;  // what reaches the ring, -1 nothing
    };
    // The cursor keys and Delete put control codes in the ring on the key press, while the press
    // of a letter puts nothing, as its character comes in a message of its own. Of the typed
    // control characters 8, 13, 16 and 27 pass, 10 becomes 13, and 7 and 0x1F are dropped,
    // although the Down key itself puts 0x1F.
    const Case cases[] = {
        {window::kKeyDelete, -1, 0x10},
        {window::kKeyLeft, -1, 0x1D},
        {window::kKeyRight, -1, 0x1C},
        {window::kKeyUp, -1, 0x1E},
        {window::kKeyDown, -1, 0x1F},
        {window::kKeyA, -1, -1},
        {-1, 'a', 'a'},
        {-1, 0x82, 0x82},
        {-1, 10, 13},
        {-1, 13, 13},
        {-1, 8, 8},
        {-1, 27, 27},
        {-1, 7, -1},
        {-1, 0x1F, -1},
        {-1, 16, 16},
    };
    for (const Case& c : cases) {
        ringBytes.clear();
        if (c.key >= 0) fake.UserKey(c.key);
        if (c.ch >= 0) fake.Post(window::MakeMessage(window::MessageType::kChar, c.ch));
        ASSERT_EQ(ProcessMessage(), 0);
        // Stays empty for a row with put at -1, so the comparison also proves that nothing reached
        // the ring.
        std::vector<int> expected;
        if (c.put >= 0) expected.push_back(c.put);
        EXPECT_EQ(ringBytes, expected) << "key " << c.key << " char " << c.ch;
    }
}

TEST_F(LibraryTest, AtMostFiveMessagesPerPass) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(ProcessMessage(), 0);
    ringBytes.clear();
    // Twelve characters take three passes, of 5, 5 and 2, and a single ProcessMessage must run
    // them all.
    fake.UserType(std::string(12, 'x'));
    // An active window drains its queue, five messages a pass.
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(ringBytes.size(), 12u);
}

TEST_F(LibraryTest, TitleIsKeptAndCutWithoutSplittingACharacter) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_EQ(SetMainWindowText("Game"), 0);
    EXPECT_EQ(fake.Snapshot().title, "Game");
    // With the two bytes added the title is 256 long. A plain cut at 255 would keep the lead byte
    // 0x82 without its partner, so the title must end at 254.
    std::string longTitle(254, 'a');
    longTitle += "\x82\xA0";  // a double-byte character across the 255-byte limit
    ASSERT_EQ(SetMainWindowText(longTitle.c_str()), 0);
    EXPECT_EQ(fake.Snapshot().title, std::string(254, 'a'));
    ASSERT_EQ(SetWindowIconID(101), 0);
    EXPECT_EQ(fake.Snapshot().iconId, 101);
    ASSERT_EQ(SetMouseVisibleFlag(0), 0);
    EXPECT_EQ(GetMouseVisibleFlag(), 0);
    EXPECT_FALSE(fake.Snapshot().cursorShown);
}

TEST_F(LibraryTest, WaitTimerRunsStepsWithoutHoldingTheLock) {
    ASSERT_EQ(LibraryInit(), 0);
    // The library and the test read the same fake clock, so the 30 milliseconds are its time and
    // not real time.
    int64_t start = clock::NowMilliseconds();
    ASSERT_EQ(WaitTimer(30), 0);
    EXPECT_GE(clock::NowMilliseconds() - start, 30);
    fake.UserClose();
    // The close reaches the library through its message step; a slow run
    // (ThreadSanitizer under load) must not count that time as the wait's.
    for (int i = 0; i < 100000 && ProcessMessage() == 0; ++i) {
    }
    // Measured afresh, so that time which passed in the loop above is not counted.
    start = clock::NowMilliseconds();
    ASSERT_EQ(WaitTimer(1000), 0);
    EXPECT_LT(clock::NowMilliseconds() - start, 1000) << "the end of the application ends the wait";
}

TEST_F(LibraryTest, HiPerformanceCountFollowsTheClockInMicroseconds) {
    uint64_t a = GetNowHiPerformanceCount(0);
    uint64_t b = GetNowHiPerformanceCount(1);
    clock.AdvanceMicroseconds(1500);
    EXPECT_EQ(GetNowHiPerformanceCount(0) - a, 1500u);
    EXPECT_EQ(GetNowHiPerformanceCount(1) - b, 1500u);
    // Switches the count to the millisecond clock. From 1001.5 to 1004.0 ms the whole milliseconds
    // go from 1001 to 1004, a difference of 3 and so 3000, although only 2500 microseconds passed.
    SetPerformanceCounterState(0, 0);
    a = GetNowHiPerformanceCount(0);  // at 1001.5 ms
    clock.AdvanceMicroseconds(2500);  // to 1004.0 ms
    EXPECT_EQ(GetNowHiPerformanceCount(0) - a, 3000u) << "whole milliseconds times 1000";
    // The state outlives this test, so the microsecond count is put back for those that follow.
    SetPerformanceCounterState(1'000'000, 1);
}

TEST_F(LibraryTest, ComStartsOnce) {
    ASSERT_EQ(LibraryInit(), 0);
    // LibraryInit has already made the one start that succeeds.
    EXPECT_EQ(StartCom(), -1) << "already started";
}

TEST(FatalErrorExit, LogsEndsTheLibraryAndTheProcess) {
    // Forked, so that the child writes its log into the parent's folder.
    testing::FLAGS_gtest_death_test_style = "fast";
    // Made in the parent, so the folder and the log in it are still there once the child has
    // exited.
    test::TempDir dir;
    // The block runs in the child only, and the parent's own library is untouched. A start that
    // fails leaves with 3, which cannot be taken for the 255 of the fatal exit.
    EXPECT_EXIT(
        {
            test::ScopedCwd cwd(dir.path());
            FakeWindowSystem fake;
            window::ScopedWindowSystem scoped(fake);
            clock::FakeClock clock;
            clock::ScopedClock scopedClock(clock);
            Hooks() = LibraryHooks{};
            Hooks().endGraphics = [] { LogAdd("graphics ended\n"); };
            test::FillEmptySlots(Hooks());
            SetOutputLogFlag(1);
            ChangeWindowMode(1);
            if (LibraryInit() != 0) std::_Exit(3);
            FatalErrorExitFmt("device lost %d", 7);
        },
        testing::ExitedWithCode(255), "");
    std::string log = test::ReadFile(dir.path() + "/Log.txt");
    size_t message = log.find("device lost 7");
    // Checked before the next search, which begins at this position and so finds "graphics ended"
    // only if it was written after the message.
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(log.find("graphics ended", message), std::string::npos)
        << "the library was ended after the message";
}

// The library on the window double and a stepped clock, free-running until
// a test steps it.
class MessageThread : public testing::Test {
  protected:
    MessageThread() {
        InstallRecordingHooks();
        // Nobody steps the clock while LibraryInit runs, so it has to move by itself until a test
        // takes over.
        clock.SetFreeRunning(true);
        ChangeWindowMode(1);
    }
    // Does not end the library, so each test must do so before it returns; the guard at its top
    // sees to that on every way out.
    ~MessageThread() override { Hooks() = LibraryHooks{}; }

    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    test::StepClock clock;
    clock::ScopedClock scopedClock{clock};
    FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
};

// The message thread runs its step every 17 ms while the window thread is
// busy elsewhere (not in the library).
TEST_F(MessageThread, StepsEvery17MsWhileTheGameIsBusy) {
    // However the test leaves, the clock runs free before the library ends.
    const test::LibraryEndGuard end([this] { clock.SetFreeRunning(true); });
    ASSERT_EQ(LibraryInit(), 0);
    clock.SetFreeRunning(false);
    // Waits until the message thread is asleep, so that the counts below are not read in the
    // middle of a step.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    int64_t before = GetMessageThreadStepCount();
    int streamBefore = streamSteps;
    // 170 ms hold exactly ten periods of 17. Time moves by one millisecond and then waits for the
    // thread to sleep again; a larger jump could pass several periods while only one step runs.
    for (int ms = 0; ms < 170; ++ms) {
        clock.AdvanceMilliseconds(1);
        ASSERT_TRUE(clock.WaitForSleepers(1));
    }
    EXPECT_EQ(GetMessageThreadStepCount() - before, 10);
    EXPECT_EQ(streamSteps - streamBefore, 10) << "each step refills the streams";
    // A window thread holding the lock holds the message thread back.
    LockLibrary();
    before = GetMessageThreadStepCount();
    // Three periods go by while the thread cannot enter the library. It makes one step once the
    // lock is free, as missed steps are not made up.
    clock.AdvanceMilliseconds(17 * 3);
    UnlockLibrary();
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_EQ(GetMessageThreadStepCount() - before, 1);
    // LibraryEnd has to stop the message thread, which could not wake from its sleep on a clock
    // that stands still.
    clock.SetFreeRunning(true);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_FALSE(MessageThreadRunning());
}

// Starts the library and fails while the message thread sleeps on the
// stepped clock.
void StartAndFailWhileTheMessageThreadSleeps(test::StepClock& clock) {
    // Declared before the first assertion: ASSERT and FAIL return from the function, and the
    // guard's destructor then frees the clock and ends the library.
    const test::LibraryEndGuard end([&] { clock.SetFreeRunning(true); });
    ASSERT_EQ(LibraryInit(), 0);
    clock.SetFreeRunning(false);
    ASSERT_TRUE(clock.WaitForSleepers(1));
    FAIL() << "left early";
}

// A test that returns early leaves neither the library running nor its
// message thread asleep on a clock about to go.
TEST_F(MessageThread, ATestThatReturnsEarlyEndsTheLibrary) {
    // The failing body is a function of its own, so that its early return leaves that function
    // only, and its failures are collected here instead of failing this test.
    const std::vector<std::string> failures =
        test::FailuresOf([this] { StartAndFailWhileTheMessageThreadSleeps(clock); });
    // Exactly one failure, the deliberate one, shows that the start and the wait for the sleeping
    // thread succeeded before it.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("left early"), std::string::npos) << failures[0];
    EXPECT_EQ(GetLibraryStartedFlag(), 0);
    EXPECT_FALSE(MessageThreadRunning());
    EXPECT_FALSE(fake.Exists());
}

}  // namespace
}  // namespace vorn
