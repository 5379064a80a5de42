// A fake clock for the screen tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/clock/clock.h"

namespace vorn {

// A fake clock moved only by the sleeps of the thread that made it (the
// window thread). The message thread's sleeps yield without moving it, so
// the screen's waits and measurements see no time but their own.
class WindowThreadClock : public clock::Clock {
  public:
    int64_t NowMicroseconds() override { return now_.load(); }
    void SleepMilliseconds(int ms) override {
        if (std::this_thread::get_id() != owner_) {
            std::this_thread::yield();
            return;
        }
        now_ += int64_t(ms) * 1000;
        slept_ += ms;
        ++sleeps_;
        if (onSleep) onSleep(sleeps_);
    }
    void AdvanceMilliseconds(int64_t ms) { now_ += ms * 1000; }
    // Milliseconds the window thread has slept.
    int64_t Slept() const { return slept_; }
    // How many times the window thread has slept.
    int64_t Sleeps() const { return sleeps_; }
    // Run after each of the window thread's sleeps, with Sleeps().
    std::function<void(int64_t sleeps)> onSleep;

  private:
    std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<int64_t> now_{1'000'000};
    int64_t slept_ = 0;
    int64_t sleeps_ = 0;
};

}  // namespace vorn
