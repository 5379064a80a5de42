// The library lock: the one mutual-exclusion point between the window thread
// and the library's message thread. Recursive per thread; a free lock goes to
// the waiters strictly in arrival order (up to 4096 queued threads, further
// arrivals retry every millisecond).
//
// Only the public entries (the entries.h of each media folder) and the message thread take
// it; library-internal code calls the Body functions and never locks again.
#pragma once

#include <cstdint>
#include <functional>

namespace vorn {

constexpr int kLibraryLockMaxWaiters = 4096;

void LockLibrary();
void UnlockLibrary();

// The message thread's acquisition: the same protocol, but the wait polls
// and gives up as soon as giveUp() answers true. 0 when the lock was taken,
// -1 when it gave up (the caller has then left the queue).
int LockLibraryUnlessQuit(const std::function<bool()>& giveUp);
// A release that hands over without yielding the time slice.
void UnlockLibraryWithoutYield();
// Removes the calling thread from the waiter queue if it is queued, waking
// the new head when the lock is free. For a thread that ends.
void LeaveLibraryLockQueue();
// Wakes the queued LockLibraryUnlessQuit callers so that they test giveUp at
// once instead of at their next poll (after setting the quit flag).
void WakeLibraryLockPollers();

// Tear-down by LibraryEnd and the fatal exit: the lock returns to its state
// at load, and the next acquisition sets it up again. A caller that holds the
// lock loses it; waiters still queued are never stranded: the lock is handed
// to the head instead and stays set up.
void TearDownLibraryLock();

// RAII holder for the entries.
class LibraryLockScope {
public:
    LibraryLockScope() { LockLibrary(); }
    ~LibraryLockScope() { UnlockLibrary(); }
    LibraryLockScope(const LibraryLockScope&) = delete;
    LibraryLockScope& operator=(const LibraryLockScope&) = delete;
};

// Runs an entry's body under the library lock and returns its result.
template <class Body, class... Args>
auto Locked(Body body, Args... args) {
    LibraryLockScope scope;
    return body(args...);
}

struct LibraryLockStatus {
    bool initialized = false;
    bool locked = false;
    int depth = 0;
    int64_t owner = -1;  // thread id, -1 when free
    int waiters = 0;
};
LibraryLockStatus GetLibraryLockStatus();

// The library's started flag: set by library start-up, cleared by library
// end; LibraryInit and LibraryEnd do nothing when it already says so.
int GetLibraryStartedFlag();
void SetLibraryStartedFlag(int flag);

}  // namespace vorn
