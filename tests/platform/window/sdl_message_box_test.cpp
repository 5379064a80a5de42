// The SDL backend's message boxes in their test modes, and their end: a box
// that waits returns once the program ends its boxes, and no later one waits.
#include "platform/window/sdl_message_box.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace vorn::window {
namespace {

// Sets VORN_MESSAGE_BOX for a scope and puts the old value back.
class BoxMode {
  public:
    explicit BoxMode(const char* mode) {
        if (const char* old = getenv("VORN_MESSAGE_BOX")) old_ = old, had_ = true;
        setenv("VORN_MESSAGE_BOX", mode, 1);
    }
    ~BoxMode() {
        if (had_)
            setenv("VORN_MESSAGE_BOX", old_.c_str(), 1);
        else
            unsetenv("VORN_MESSAGE_BOX");
    }

  private:
    std::string old_;
    bool had_ = false;
};

TEST(SdlMessageBoxes, AWaitingBoxClosesWhenTheBoxesEndAndNoLaterOneWaits) {
    BoxMode mode("wait");
    SdlMessageBoxes boxes;
    auto waiting = std::async(std::launch::async, [&] {
        return boxes.Show("t", "waits", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone, nullptr);
    });
    while (!boxes.Showing()) std::this_thread::yield();
    EXPECT_NE(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    boxes.EndAll();
    EXPECT_EQ(waiting.get(), kAnswerCancel);
    // Would wait for ever (and the test time out) if the end did not hold.
    EXPECT_EQ(boxes.Show("t", "later", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr), kAnswerNo);
    EXPECT_EQ(boxes.Show("t", "later", MessageBoxButtons::kOk, MessageBoxIcon::kNone, nullptr), kAnswerOk);
}

TEST(SdlMessageBoxes, ConfirmingBoxesAnswerYesUntilTheEnd) {
    BoxMode mode("confirm");
    SdlMessageBoxes boxes;
    EXPECT_EQ(boxes.Show("t", "x", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr), kAnswerYes);
    EXPECT_EQ(boxes.Show("t", "x", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone, nullptr), kAnswerOk);
    boxes.EndAll();
    EXPECT_EQ(boxes.Show("t", "x", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr), kAnswerNo);
}

TEST(SdlMessageBoxes, ChildProcessesNamesTheProcessesThisOneStarted) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    const std::set<pid_t> children = ChildProcesses();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(children.count(child), 1u);
    EXPECT_EQ(children.count(getpid()), 0u);
    EXPECT_EQ(ChildProcesses().count(child), 0u);
}

}  // namespace
}  // namespace vorn::window
