// The guard of a wait that blocks ends at its limit whatever its end action
// does: an action that releases the wait fails the test naming it, and one
// that blocks itself (on the lock that holds the wait, as a faulty lock
// under test would) stops the program at the limit and its grace.
#include "tests/support/wait_limit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/caught_failures.h"

namespace vorn::test {
namespace {

using std::chrono::milliseconds;

TEST(WaitGuard, AnEndThatReleasesTheWaitFailsTheTestNamingIt) {
    std::promise<void> release;
    std::future<void> released = release.get_future();
    bool expired = false;
    const std::vector<std::string> failures = FailuresOf([&] {
        const WaitGuard guard("the release", [&] { release.set_value(); }, milliseconds(50));
        released.wait();
        expired = guard.expired();
    });
    EXPECT_TRUE(expired);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("gave up waiting for the release after 50 ms"), std::string::npos) << failures[0];
}

void WaitOnALockWhoseEndBlocks() {
    // A guard that never stopped the program would leave it here for good:
    // the alarm ends it then, without the guard's words.
    alarm(20);
    std::mutex held;
    held.lock();
    const WaitGuard guard("the lock's holder to let go", [&] { held.lock(); }, milliseconds(50),
                          milliseconds(50));
    std::promise<void> never;
    never.get_future().wait();
}

TEST(WaitGuard, AnEndThatBlocksStillStopsTheProgramAtTheLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WaitOnALockWhoseEndBlocks(),
                 "gave up waiting for the lock's holder to let go after 50 ms, and nothing ended the wait");
}

}  // namespace
}  // namespace vorn::test
