#include "platform/clock/clock.h"

#include <gtest/gtest.h>

namespace vorn::clock {
namespace {

TEST(Clock, SystemClockMovesForward) {
    int64_t a = NowMicroseconds();
    SleepMilliseconds(2);
    int64_t b = NowMicroseconds();
    EXPECT_GE(b - a, 2000);
    // Milliseconds are the microseconds cut to whole ones. Any time may pass
    // between two reads on a busy machine, so the millisecond read is held
    // between two microsecond reads, not matched against one.
    const int64_t before = NowMicroseconds();
    const int64_t ms = NowMilliseconds();
    const int64_t after = NowMicroseconds();
    EXPECT_GE(ms, before / 1000);
    EXPECT_LE(ms, after / 1000);
}

TEST(Clock, FakeClockMovesOnlyWhenTold) {
    FakeClock fake(5000);
    ScopedClock scope(fake);
    EXPECT_EQ(NowMicroseconds(), 5000);
    EXPECT_EQ(NowMilliseconds(), 5);
    fake.AdvanceMilliseconds(17);
    EXPECT_EQ(NowMilliseconds(), 22);
    int seen = 0;
    fake.OnSleep([&](int ms) { seen += ms; });
    SleepMilliseconds(16);
    SleepMilliseconds(-3);  // a negative wait is no wait
    EXPECT_EQ(NowMilliseconds(), 38);
    EXPECT_EQ(seen, 16);
    EXPECT_EQ(fake.SleepCount(), 2);
}

TEST(Clock, UninstallReturnsToTheSystemClock) {
    FakeClock fake(0);
    {
        ScopedClock scope(fake);
        EXPECT_EQ(NowMicroseconds(), 0);
    }
    EXPECT_GT(NowMicroseconds(), 0);
}

}  // namespace
}  // namespace vorn::clock
