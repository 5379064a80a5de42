// A test clock for code that runs on threads of its own: a sleeping thread
// stays asleep until the test moves the time past its wake-up, so a test can
// step a periodic thread millisecond by millisecond and count what it did.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {

class StepClock : public clock::Clock {
  public:
    // `limit` bounds each of its waits in real time.
    explicit StepClock(int64_t startMicroseconds = 1'000'000, std::chrono::milliseconds limit = kWaitLimit)
        : now_(startMicroseconds), limit_(limit) {}

    int64_t NowMicroseconds() override;
    // Stepped: blocks until the test has advanced the time to the wake-up.
    // A sleep the test has not ended within the limit fails the test and
    // sets the clock free-running, so that the sleeper (and every later
    // one) goes on and whatever waits for it can end.
    // Free-running: advances the time itself, as FakeClock does.
    void SleepMilliseconds(int ms) override;

    void SetFreeRunning(bool on);
    void AdvanceMilliseconds(int64_t ms);
    // Waits until `threads` sleepers are asleep with a wake-up still ahead,
    // i.e. every thread woken by the last advance has done its work and gone
    // to sleep again. False after the limit (a thread that never comes
    // back).
    bool WaitForSleepers(int threads);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t now_;
    const std::chrono::milliseconds limit_;
    bool freeRunning_ = false;
    std::vector<int64_t> wakeUps_;
};

}  // namespace vorn::test
