// Threads, events and thread ids for the library's own threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorn::thread {

// A manual-reset event: once set it stays set, waking every waiter, until
// reset. Waiters see everything the setter wrote before Set().
class Event {
public:
    explicit Event(bool initiallySet = false) : set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet();
    void Wait();
    // False when the time ran out with the event still clear; 0 only tests.
    bool WaitFor(int milliseconds);

private:
    bool SpinFor();
    // The flag is tested without the mutex; sleepers register under it, so
    // a Set that sees no sleeper needs no system call.
    std::atomic<bool> set_;
    std::atomic<int> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The kernel's id of the calling thread: never 0, unique among live threads.
uint32_t CurrentThreadId();

// Gives up the rest of the time slice.
void YieldThread();

}  // namespace vorn::thread
