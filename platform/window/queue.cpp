/*
 * Keeps one message queue and a list of timers behind a single mutex, for one thread that reads
 * and any thread that adds. Posted messages and those the backend makes in PumpEvents join the
 * same queue, so they come out in the order they went in. BeginWindowThread names the reader and
 * must run first: until then PeekMessage returns false on every thread. Functions ending in Locked
 * expect the caller to hold the mutex.
 */
#include "platform/window/queue.h"

#include <algorithm>

#include "platform/clock/clock.h"

namespace vorn::window {

bool QueuedWindowSystem::TakeLocked(Message* out) {
    if (queue_.empty()) return false;
    *out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool QueuedWindowSystem::PeekMessage(Message* out) {
    if (!OnWindowThread()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (TakeLocked(out)) return true;
    }
    // The lock is let go here because the backend calls Enqueue while pumping, which takes the
    // same non-recursive mutex.
    PumpEvents();
    std::lock_guard<std::mutex> lock(mutex_);
    if (TakeLocked(out)) return true;
    // Timers fire only into an empty queue, one at a time, so a slow
    // receiver gets one tick and not a backlog.
    int64_t now = clock::NowMilliseconds();
    for (Timer& t : timers_) {
        if (now >= t.dueMs) {
            // Counted from now, not from the missed due time: a 100 ms timer due at 1000 but
            // looked at in 1350 ticks once and is next due at 1450.
            t.dueMs = now + t.periodMs;
            out->type = MessageType::kTimer;
            out->a = t.id;
            return true;
        }
    }
    return false;
}

void QueuedWindowSystem::Post(Message message) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(message));
}

bool QueuedWindowSystem::OnWindowThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    return windowThread_ != std::thread::id{} && windowThread_ == std::this_thread::get_id();
}

void QueuedWindowSystem::SetTimer(int id, int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    RemoveTimerLocked(id);
    // A period of 0 would be due at every look, and a loop that drains the queue would never end.
    ms = std::max(ms, 1);
    timers_.push_back({id, ms, clock::NowMilliseconds() + ms});
}

void QueuedWindowSystem::KillTimer(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    RemoveTimerLocked(id);
}

void QueuedWindowSystem::RemoveTimerLocked(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void QueuedWindowSystem::BeginWindowThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    windowThread_ = std::this_thread::get_id();
    queue_.clear();
    timers_.clear();
}

void QueuedWindowSystem::EndWindowMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(queue_, [](const Message& m) { return m.type != MessageType::kQuit; });
    timers_.clear();
}

void QueuedWindowSystem::Enqueue(Message message) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(message));
}

}  // namespace vorn::window
