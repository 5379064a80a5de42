#include "platform/thread/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vorn::thread {

void Event::Set() {
    set_.store(true);
    // Pairs with the sleeper's count-then-test: either it sees the flag or
    // we see it and wake it under the mutex.
    if (sleepers_.load() > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        changed_.notify_all();
    }
}

void Event::Reset() { set_.store(false); }

bool Event::IsSet() { return set_.load(); }

// A hand-over between two busy threads usually lands within microseconds;
// looking a little before sleeping saves two system calls per hand-over.
bool Event::SpinFor() {
    for (int i = 0; i < 256; ++i) {
        if (set_.load(std::memory_order_acquire)) return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return set_.load();
}

void Event::Wait() {
    if (SpinFor()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    changed_.wait(lock, [this] { return set_.load(); });
    sleepers_.fetch_sub(1);
}

bool Event::WaitFor(int milliseconds) {
    if (milliseconds <= 0) return set_.load();
    if (SpinFor()) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    bool set = changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [this] { return set_.load(); });
    sleepers_.fetch_sub(1);
    return set;
}

uint32_t CurrentThreadId() {
    // One system call per thread, not per lock.
    thread_local const uint32_t id = uint32_t(::syscall(SYS_gettid));
    return id;
}

void YieldThread() { std::this_thread::yield(); }

}  // namespace vorn::thread
