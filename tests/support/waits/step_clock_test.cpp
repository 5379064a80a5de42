// The stepped test clock's waits end at their limit: a sleep that nobody
// moves the time past fails the test and lets the sleeper go.
#include "tests/support/step_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/caught_failures.h"

namespace vorn::test {
namespace {

TEST(StepClock, ASleepThatNobodyEndsFailsAtTheLimitAndTheClockRunsFree) {
    StepClock clock(1'000'000, std::chrono::milliseconds(50));
    EXPECT_FALSE(clock.WaitForSleepers(1)) << "nobody sleeps";
    std::vector<std::string> failures = FailuresOf([&] { clock.SleepMilliseconds(17); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("gave up waiting for the test to move the clock past a sleeping thread's "
                               "wake-up after 50 ms"),
              std::string::npos)
        << failures[0];
    EXPECT_EQ(clock.NowMicroseconds(), 1'017'000) << "the sleeper woke at its wake-up";
    // Free-running from then on: a later sleep returns at once.
    failures = FailuresOf([&] { clock.SleepMilliseconds(5); });
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(clock.NowMicroseconds(), 1'022'000);
}

}  // namespace
}  // namespace vorn::test
