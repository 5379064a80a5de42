// A test clock for code that runs on threads of its own: a sleeping thread
// stays asleep until the test moves the time past its wake-up, so a test can
// step a periodic thread millisecond by millisecond and count what it did.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock/clock.h"

namespace vorn::test {

class StepClock : public clock::Clock {
  public:
    explicit StepClock(int64_t startMicroseconds = 1'000'000) : now_(startMicroseconds) {}

    int64_t NowMicroseconds() override;
    // Stepped: blocks until the test has advanced the time to the wake-up.
    // Free-running: advances the time itself, as FakeClock does.
    void SleepMilliseconds(int ms) override;

    void SetFreeRunning(bool on);
    void AdvanceMilliseconds(int64_t ms);
    // Waits until `threads` sleepers are asleep with a wake-up still ahead,
    // i.e. every thread woken by the last advance has done its work and gone
    // to sleep again. False after the wait limit (a thread that never comes
    // back).
    bool WaitForSleepers(int threads);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t now_;
    bool freeRunning_ = false;
    std::vector<int64_t> wakeUps_;
};

}  // namespace vorn::test
