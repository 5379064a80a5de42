// The library on the real window, on a private X server.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind it define macros that gtest's names clash with.
#include <dirent.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "media/media.h"
#include "media/base/hooks.h"
#include "media/base/lock.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/window/sdl_video.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"
#include "tests/support/seam_doubles.h"

namespace vorn {
namespace {

std::vector<int> ring;

int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

class LibraryOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<test::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        window::Install(nullptr);
        Hooks() = LibraryHooks{};
        ring.clear();
        Hooks().putKeyInputChar = [](int code) {
            ring.push_back(code);
            return 0;
        };
        test::FillEmptySlots(Hooks());
    }
    void TearDown() override {
        LibraryEnd();
        Hooks() = LibraryHooks{};
    }

    // Runs message steps until the condition holds or the step reports the
    // end. The X server answers on its own time; the real-time bound only
    // turns a fault into a failure instead of a hang.
    static bool StepUntil(const std::function<bool()>& done, int* lastResult = nullptr) {
        const test::Deadline deadline;
        while (!deadline.passed()) {
            int r = ProcessMessage();
            if (lastResult) *lastResult = r;
            if (done() || r == -1) return done();
            std::this_thread::yield();
        }
        return false;
    }

    static window::Rect Client() { return window::Current().ClientRect(); }

    static unsigned long XWindow() { return test::XWindowOfSdlWindow(GetMainWindowHandle()); }

    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    static std::unique_ptr<test::XvfbServer> server;
};
std::unique_ptr<test::XvfbServer> LibraryOnXvfb::server;

TEST_F(LibraryOnXvfb, RealWindowFromStartToClose) {
    // A first thread makes the sanitizer runtimes start their own helpers,
    // which stay; they are not ours to count.
    std::thread([] {}).join();
    int threadsBefore = ThreadCount();
    ASSERT_EQ(ChangeWindowMode(1), 0);
    ASSERT_EQ(SetMainWindowText("Vorn"), 0);
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_NE(GetMainWindowHandle(), nullptr);
    EXPECT_TRUE(MessageThreadRunning());
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(Client().Width(), 640);
    int bits = 0;
    GetDesktopState(nullptr, nullptr, &bits);
    EXPECT_EQ(bits, 32) << "a depth-24 X screen stores 4 bytes a pixel";

    ASSERT_EQ(SetWindowSizeExtendRate(2.0), 0);
    ASSERT_TRUE(StepUntil([] { return Client().Width() == 1280 && Client().Height() == 960; }));
    EXPECT_EQ(GetWindowSizeExtendRate(), 2.0);

    ASSERT_TRUE(server->TypeKey('a'));
    ASSERT_TRUE(StepUntil([] { return !ring.empty(); }));
    EXPECT_EQ(ring, std::vector<int>{'a'});
    ring.clear();
    ASSERT_TRUE(server->TypeKey(0xFF51));  // Left
    ASSERT_TRUE(StepUntil([] { return !ring.empty(); }));
    EXPECT_EQ(ring, std::vector<int>{0x1D});

    ASSERT_TRUE(server->RequestClose(XWindow()));
    int result = 0;
    StepUntil([&] { return result == -1; }, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ProcessMessage(), -1) << "and every step after";

    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_FALSE(MessageThreadRunning());
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
    // SDL's video stays for the life of the process, and with it what the
    // OpenGL driver keeps for its display (threads too): they go with it.
    window::EndSdlVideo();
    EXPECT_EQ(ThreadCount(), threadsBefore) << "no thread left behind";
}

TEST_F(LibraryOnXvfb, StartsAgainInTheSameProcess) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(LibraryInit(), 0);
        EXPECT_NE(GetMainWindowHandle(), nullptr);
        ASSERT_EQ(ChangeWindowMode(0), 0);
        EXPECT_EQ(Client(), (window::Rect{0, 0, 640, 480}));
        ASSERT_EQ(ChangeWindowMode(1), 0);
        EXPECT_EQ(ProcessMessage(), 0);
        ASSERT_EQ(LibraryEnd(), 0);
        EXPECT_EQ(GetMainWindowHandle(), nullptr);
    }
}

}  // namespace
}  // namespace vorn
