/*
 * Supplies the time behind the free clock functions: a monotonic system clock, or whichever clock
 * the one atomic pointer names, plus the sleeping half of the fake clock.
 */
#include "platform/clock/clock.h"

#include <time.h>

namespace vorn::clock {
namespace {

class SystemClock : public Clock {
public:
    int64_t NowMicroseconds() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
    }
    void SleepMilliseconds(int ms) override {
        if (ms < 0) ms = 0;
        timespec ts{ms / 1000, long(ms % 1000) * 1'000'000};
        // When a signal interrupts the sleep, nanosleep writes the time left back into ts, so the
        // loop sleeps only the rest.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
};

SystemClock& System() {
    static SystemClock* c = new SystemClock;
    return *c;
}

std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& Current() {
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : System();
}

void Install(Clock* clock) { installed.store(clock, std::memory_order_release); }

void FakeClock::SleepMilliseconds(int ms) {
    if (ms < 0) ms = 0;
    now_ += int64_t(ms) * 1000;
    ++sleeps_;
    std::function<void(int)> hook;
    {
        // The hook is copied under the lock and run outside it, so it may call OnSleep itself
        // without deadlock.
        std::lock_guard<std::mutex> lock(hookMutex_);
        hook = hook_;
    }
    if (hook) hook(ms);
}

void FakeClock::OnSleep(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex_);
    hook_ = std::move(hook);
}

}  // namespace vorn::clock
