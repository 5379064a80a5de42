#include "media/base/lock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/clock/clock.h"
#include "platform/thread/thread.h"

namespace vorn {
namespace {

struct LockWaiter {
    uint32_t threadId = 0;
    thread::Event* event = nullptr;
    bool polling = false;  // a LockLibraryUnlessQuit caller
};

struct LibraryLock {
    std::mutex guard;  // held for a few instructions at a time, never while waiting
    int initialized = 0;
    int depth = 0;
    int locked = 0;
    int64_t owner = -1;
    // Entries [0, length) wait in arrival order. Each entry owns one event;
    // events move with their entries and are only ever permuted, so a queued
    // thread keeps waiting on the same event while it moves up.
    std::array<LockWaiter, kLibraryLockMaxWaiters> queue;
    int length = 0;
};

constinit LibraryLock lock_;  // usable from any static context, before main too
std::atomic<int> startedFlag{0};

// Called with the guard held.
void Initialize(LibraryLock& l) {
    // The events are made once for the life of the process; a tear-down
    // only marks the lock uninitialised, so no thread can ever wait on a
    // destroyed event.
    static thread::Event* events = new thread::Event[kLibraryLockMaxWaiters];
    for (int i = 0; i < kLibraryLockMaxWaiters; ++i) {
        events[i].Reset();
        l.queue[size_t(i)] = {0, &events[i], false};
    }
    l.length = 0;
    l.depth = 0;
    l.locked = 0;
    l.owner = -1;
    l.initialized = 1;
}

// Removes entry i; its event goes to the entry freed at the end. Guard held.
void RemoveEntry(LibraryLock& l, int i) {
    thread::Event* freed = l.queue[size_t(i)].event;
    std::move(l.queue.begin() + i + 1, l.queue.begin() + l.length, l.queue.begin() + i);
    --l.length;
    l.queue[size_t(l.length)] = {0, freed, false};
}

int FindEntry(const LibraryLock& l, const thread::Event* event) {
    for (int i = 0; i < l.length; ++i)
        if (l.queue[size_t(i)].event == event) return i;
    return -1;
}

void Take(LibraryLock& l, uint32_t tid) {
    ++l.depth;
    l.locked = 1;
    l.owner = tid;
}

// Waits on our event. A wake-up is only a hint to look again: the state is
// always re-read under the guard, so a stale signal costs one extra loop and
// a signal can never be lost between the test and the wait.
bool WaitTurn(thread::Event* event, const std::function<bool()>* giveUp) {
    if (!giveUp) {
        event->Wait();
    } else {
        // A zero wait, then waits of a second; quit wins over a signal.
        for (int wait = 0;; wait = 1000) {
            bool signalled = event->WaitFor(wait);
            if ((*giveUp)()) return false;
            if (signalled) break;
        }
    }
    event->Reset();
    return true;
}

int Acquire(const std::function<bool()>* giveUp) {
    LibraryLock& l = lock_;
    const uint32_t tid = thread::CurrentThreadId();
    thread::Event* mine = nullptr;  // our event while we stand in the queue
    std::unique_lock<std::mutex> g(l.guard);
    if (!l.initialized) Initialize(l);
    for (;;) {
        if (l.locked && l.owner == int64_t(tid)) break;  // nesting
        if (!l.locked) {
            if (l.length == 0) break;
            if (mine && l.queue[0].event == mine) {
                RemoveEntry(l, 0);
                break;
            }
        }
        // A newcomer never overtakes a queued thread.
        if (!mine) {
            if (l.length == kLibraryLockMaxWaiters) {
                g.unlock();
                clock::SleepMilliseconds(1);
                g.lock();
                if (!l.initialized) Initialize(l);
                continue;
            }
            LockWaiter& entry = l.queue[size_t(l.length)];
            entry.threadId = tid;
            entry.polling = giveUp != nullptr;
            mine = entry.event;
            mine->Reset();
            ++l.length;
        }
        g.unlock();
        bool waited = WaitTurn(mine, giveUp);
        g.lock();
        if (!waited) {
            int i = FindEntry(l, mine);
            thread::Event* head = nullptr;
            if (i >= 0) {
                RemoveEntry(l, i);
                if (i == 0 && !l.locked && l.length > 0) head = l.queue[0].event;
            }
            g.unlock();
            if (head) head->Set();
            return -1;
        }
    }
    Take(l, tid);
    return 0;
}

void Release(bool yield) {
    LibraryLock& l = lock_;
    thread::Event* head = nullptr;
    {
        std::lock_guard<std::mutex> g(l.guard);
        // An unmatched release would drive the depth negative and leave the
        // lock held for ever after; it is ignored.
        if (!l.initialized || l.depth <= 0) return;
        if (l.depth == 1) {
            l.locked = 0;
            l.owner = -1;
            if (l.length > 0) head = l.queue[0].event;
        }
        --l.depth;
    }
    if (head) {
        head->Set();
        if (yield) thread::YieldThread();
    }
}

}  // namespace

void LockLibrary() { Acquire(nullptr); }

void UnlockLibrary() { Release(true); }

int LockLibraryUnlessQuit(const std::function<bool()>& giveUp) { return Acquire(&giveUp); }

void UnlockLibraryWithoutYield() { Release(false); }

void LeaveLibraryLockQueue() {
    LibraryLock& l = lock_;
    const uint32_t tid = thread::CurrentThreadId();
    thread::Event* head = nullptr;
    {
        std::lock_guard<std::mutex> g(l.guard);
        for (int i = 0; i < l.length; ++i) {
            if (l.queue[size_t(i)].threadId != tid) continue;
            RemoveEntry(l, i);
            if (i == 0 && !l.locked && l.length > 0) head = l.queue[0].event;
            break;
        }
    }
    if (head) head->Set();
}

void WakeLibraryLockPollers() {
    LibraryLock& l = lock_;
    std::lock_guard<std::mutex> g(l.guard);
    for (int i = 0; i < l.length; ++i)
        if (l.queue[size_t(i)].polling) l.queue[size_t(i)].event->Set();
}

void TearDownLibraryLock() {
    LibraryLock& l = lock_;
    const uint32_t tid = thread::CurrentThreadId();
    thread::Event* head = nullptr;
    {
        std::lock_guard<std::mutex> g(l.guard);
        if (!l.initialized) return;
        if (l.locked && l.owner != int64_t(tid)) return;  // another thread's lock is not ours to end
        l.locked = 0;
        l.depth = 0;
        l.owner = -1;
        if (l.length > 0)
            head = l.queue[0].event;
        else
            l.initialized = 0;
    }
    if (head) head->Set();
}

LibraryLockStatus GetLibraryLockStatus() {
    LibraryLock& l = lock_;
    std::lock_guard<std::mutex> g(l.guard);
    return {l.initialized != 0, l.locked != 0, l.depth, l.owner, l.length};
}

int GetLibraryStartedFlag() { return startedFlag.load(); }

void SetLibraryStartedFlag(int flag) { startedFlag.store(flag ? 1 : 0); }

}  // namespace vorn
