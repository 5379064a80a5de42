// Millisecond and microsecond clocks and sleep, with a fake clock for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vorn::clock {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since an arbitrary origin; never goes back.
    virtual int64_t NowMicroseconds() = 0;
    virtual void SleepMilliseconds(int ms) = 0;
};

// The clock everyone reads: the system clock unless a test installed another.
Clock& Current();
// Installs a clock (nullptr: back to the system clock). The caller keeps it
// alive while installed.
void Install(Clock* clock);

inline int64_t NowMicroseconds() { return Current().NowMicroseconds(); }
inline int64_t NowMilliseconds() { return Current().NowMicroseconds() / 1000; }
inline void SleepMilliseconds(int ms) { Current().SleepMilliseconds(ms); }

// A clock that moves only when told to. Sleeping advances it by the time
// slept, so code under test that waits finishes at once.
class FakeClock : public Clock {
public:
    explicit FakeClock(int64_t startMicroseconds = 1'000'000) : now_(startMicroseconds) {}
    int64_t NowMicroseconds() override { return now_.load(); }
    void SleepMilliseconds(int ms) override;
    void AdvanceMicroseconds(int64_t us) { now_ += us; }
    void AdvanceMilliseconds(int64_t ms) { now_ += ms * 1000; }
    // Called after each sleep (with the time slept); lets a test act while
    // the code under test waits.
    void OnSleep(std::function<void(int)> hook);
    int64_t SleepCount() const { return sleeps_.load(); }

private:
    std::atomic<int64_t> now_;
    std::atomic<int64_t> sleeps_{0};
    std::mutex hookMutex_;
    std::function<void(int)> hook_;
};

// Installs a clock for the life of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { Install(&c); }
    ~ScopedClock() { Install(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace vorn::clock
