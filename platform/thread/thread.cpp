#include "platform/thread/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vorn::thread {

void Event::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    changed_.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::IsSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

void Event::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
}

bool Event::WaitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (milliseconds <= 0) return set_;
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

uint32_t CurrentThreadId() {
    // One system call per thread, not per lock.
    thread_local const uint32_t id = uint32_t(::syscall(SYS_gettid));
    return id;
}

void YieldThread() { std::this_thread::yield(); }

}  // namespace vorn::thread
