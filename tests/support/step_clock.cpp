/*
 * Keeps the time, the mode and the pending wake-ups behind one mutex, and one condition variable
 * serves both sides: sleepers wait on it for the time, the test for sleepers. A test calls
 * WaitForSleepers before each AdvanceMilliseconds, so that a step begins only when the work of the
 * last is done.
 */
#include "tests/support/step_clock.h"

#include <algorithm>

namespace vorn::test {

int64_t StepClock::NowMicroseconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void StepClock::SleepMilliseconds(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    int64_t wake = now_ + int64_t(std::max(ms, 0)) * 1000;
    if (freeRunning_) {
        now_ = std::max(now_, wake);
        return;
    }
    wakeUps_.push_back(wake);
    changed_.notify_all();
    if (!WaitWithin(changed_, lock, [&] { return freeRunning_ || now_ >= wake; },
                    "the test to move the clock past a sleeping thread's wake-up", limit_)) {
        freeRunning_ = true;
        now_ = std::max(now_, wake);
    }
    // Erases a single entry, since several threads may be asleep with the same wake-up.
    wakeUps_.erase(std::find(wakeUps_.begin(), wakeUps_.end(), wake));
    changed_.notify_all();
}

void StepClock::SetFreeRunning(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    freeRunning_ = on;
    changed_.notify_all();
}

void StepClock::AdvanceMilliseconds(int64_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += ms * 1000;
    changed_.notify_all();
}

bool StepClock::WaitForSleepers(int threads) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Real time only bounds a fault; the normal wait is a thread finishing
    // its step.
    return changed_.wait_for(lock, limit_, [&] {
        // A sleeper that is due but has not run yet is still listed, so only wake-ups beyond now_
        // count.
        return std::count_if(wakeUps_.begin(), wakeUps_.end(),
                             [&](int64_t w) { return w > now_; }) >= threads;
    });
}

}  // namespace vorn::test
