/*
 * Exercises the library lock, which nests per thread and serves its waiters in arrival order,
 * through normal hand-over, a full queue, quitting pollers, stray releases and tear-down. The
 * tests fix the order of events by holding the lock themselves, starting threads one at a time and
 * watching the waiter count until each has queued; only then do they release. What the threads
 * record is guarded by the lock under test, so a wrong hand-over shows as a wrong sequence or
 * total. The lock is one for the whole process, so a test that left it held would disturb the
 * next.
 */
#include "media/base/lock.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/thread/thread.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

// Counts the queued threads, pollers among them, but not the owner. The tests read it as the sign
// that a thread has arrived.
int Waiters() { return GetLibraryLockStatus().waiters; }

// A lock that hands over wrongly leaves threads waiting that nothing else
// could free: a wait on them that outlasts its limit stops the program,
// naming it.
constexpr char kQueued[] = "a thread to queue for the library lock, or take it";
constexpr char kDone[] = "a thread to take and free the library lock";

// The condition is read while other threads run, so callers test atomics or the lock's own status,
// not plain variables.
void SpinUntil(const std::function<bool()>& done, const char* what = kQueued) {
    if (!test::HoldsWithin(done, std::chrono::milliseconds(0))) test::StopWaiting(what);
}

// The guard must outlive the join, so it is a named local. Callers let go of the library lock
// first when the thread still needs it.
void Join(std::thread& t) {
    const test::WaitGuard limit(kDone);
    t.join();
}

// A thread with a small stack, so that thousands fit at once.
class SmallThread {
public:
    // The body is stored before pthread_create, because the new thread may run at once and reads
    // it through this pointer. The object must then stay at its address, which is why the tests
    // hold it by unique_ptr.
    explicit SmallThread(std::function<void()> body) : body_(std::move(body)) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 256 * 1024);
        int rc = pthread_create(&id_, &attr, &SmallThread::Run, this);
        pthread_attr_destroy(&attr);
        // Thrown after the attributes are destroyed, so they are released either way. A
        // constructor that throws runs no destructor, so an id that was never created is not
        // joined.
        if (rc != 0) throw std::runtime_error("pthread_create failed");
    }
    // Destroying the object waits for its thread, so clearing a vector of these is how the tests
    // join them. Doing that while holding the lock the threads wait for would hang until the
    // limit.
    ~SmallThread() {
        const test::WaitGuard limit(kDone);
        pthread_join(id_, nullptr);
    }
    // The thread holds a pointer to this object, and a copy would join the same id twice. Deleting
    // the copy also rules out moves.
    SmallThread(const SmallThread&) = delete;
    SmallThread& operator=(const SmallThread&) = delete;

private:
    static void* Run(void* self) {
        static_cast<SmallThread*>(self)->body_();
        return nullptr;
    }
    std::function<void()> body_;
    pthread_t id_{};
};

// Queues `count` threads one after the other behind the caller, who must hold
// the lock; each records its number when it gets the lock. The order vector
// is guarded by the library lock itself.
std::vector<std::unique_ptr<SmallThread>> QueueInOrder(int first, int count, std::vector<int>* order) {
    std::vector<std::unique_ptr<SmallThread>> threads;
    for (int i = first; i < first + count; ++i) {
        // Read before the thread starts, or the thread's own arrival could already be in the
        // count.
        int before = Waiters();
        // The number is captured by value because the loop moves on; the vector is reached by
        // pointer and must outlive the threads.
        threads.push_back(std::make_unique<SmallThread>([i, order] {
            LockLibrary();
            order->push_back(i);
            UnlockLibrary();
        }));
        // The next thread starts only once this one is queued, which makes arrival order equal
        // number order. With two already waiting, the wait is for exactly 3. If the caller did not
        // hold the lock, the thread would pass straight through and the count might never be seen
        // to rise.
        SpinUntil([&] { return Waiters() == before + 1; });
    }
    return threads;
}

std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = i;
    return v;
}

TEST(LibraryLock, NestsPerThreadAndFreesOnlyAtTheOutermostRelease) {
    LockLibrary();
    LockLibrary();
    LockLibrary();
    LibraryLockStatus s = GetLibraryLockStatus();
    EXPECT_TRUE(s.initialized);
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.depth, 3);
    EXPECT_EQ(s.owner, int64_t(thread::CurrentThreadId()));

    std::atomic<bool> got{false};
    std::thread other([&] {
        LockLibrary();
        got = true;
        UnlockLibrary();
    });
    // The other thread must be queued before the releases below, or finding its flag unset would
    // prove nothing.
    SpinUntil([] { return Waiters() == 1; });
    // Two of the three levels go, leaving depth 1: still owned here, with the waiter still
    // waiting.
    UnlockLibrary();
    UnlockLibrary();
    s = GetLibraryLockStatus();
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.depth, 1);
    EXPECT_EQ(s.owner, int64_t(thread::CurrentThreadId()));
    EXPECT_EQ(s.waiters, 1);
    EXPECT_FALSE(got.load());
    UnlockLibrary();
    Join(other);
    EXPECT_TRUE(got.load());
    s = GetLibraryLockStatus();
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.owner, -1);
}

TEST(LibraryLock, HandsOverInArrivalOrderAndNoNewcomerOvertakes) {
    std::vector<int> order;
    LockLibrary();
    auto threads = QueueInOrder(0, 24, &order);
    UnlockLibrary();
    // Arriving again right after the release, before any waiter has run:
    // the releasing thread queues behind all of them.
    LockLibrary();
    order.push_back(-1);
    UnlockLibrary();
    // Joins all 24 threads, after which the vector can be read without the lock.
    threads.clear();
    std::vector<int> expected = Iota(24);
    expected.push_back(-1);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Waiters(), 0);
}

TEST(LibraryLock, NoLostWakeUpUnderContention) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    long counter = 0;  // guarded by the library lock alone
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                LockLibrary();
                // Nests in about one round of seven, shifted by the thread's number so that the
                // threads nest at different rounds. Each round adds one whichever branch it takes,
                // so the total is 8 x 3000 = 24000; an update lost to broken exclusion would leave
                // it lower.
                if ((r + t) % 7 == 0) {
                    LockLibrary();  // an entry calling an entry
                    ++counter;
                    UnlockLibrary();
                } else {
                    ++counter;
                }
                UnlockLibrary();
            }
        });
    for (auto& t : threads) Join(t);
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    LibraryLockStatus s = GetLibraryLockStatus();
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.waiters, 0);
}

TEST(LibraryLock, FullQueueRetriesEveryMillisecondAndKeepsOrder) {
    clock::FakeClock fake;
    clock::ScopedClock scoped(fake);
    std::vector<int> order;
    LockLibrary();
    auto threads = QueueInOrder(0, kLibraryLockMaxWaiters, &order);
    ASSERT_EQ(Waiters(), kLibraryLockMaxWaiters);

    std::atomic<int> retries{0};
    // The hook runs on the thread that sleeps, hence the atomic counter. It is set once the queue
    // is full, ready for the extra thread's retries.
    fake.OnSleep([&](int ms) {
        EXPECT_EQ(ms, 1);
        ++retries;
    });
    int64_t sleepsBefore = fake.SleepCount();
    // Started directly, not through QueueInOrder: the count cannot rise above the maximum, so
    // waiting for one more would never end. Its number follows the last queued one, which is why
    // the expected order has one entry more than the queue holds.
    threads.push_back(std::make_unique<SmallThread>([&order] {
        LockLibrary();
        order.push_back(kLibraryLockMaxWaiters);
        UnlockLibrary();
    }));
    SpinUntil([&] { return retries.load() >= 3; });
    EXPECT_EQ(Waiters(), kLibraryLockMaxWaiters);
    EXPECT_GT(fake.SleepCount(), sleepsBefore);
    UnlockLibrary();
    threads.clear();
    // The hook refers to the local counter, which is destroyed before the clock, so it is removed
    // once the threads have ended.
    fake.OnSleep(nullptr);
    EXPECT_EQ(order, Iota(kLibraryLockMaxWaiters + 1));
    EXPECT_EQ(Waiters(), 0);
    EXPECT_FALSE(GetLibraryLockStatus().locked);
}

TEST(LibraryLock, PollingWaiterGivesUpOnQuitAndLeavesTheQueue) {
    std::atomic<bool> quit{false};
    std::vector<int> order;
    LockLibrary();
    auto first = QueueInOrder(0, 1, &order);
    // Starts at 1, which is neither the -1 of giving up nor the 0 of taking the lock, so a result
    // never stored would show.
    std::atomic<int> pollResult{1};
    std::thread poller([&] { pollResult = LockLibraryUnlessQuit([&] { return quit.load(); }); });
    SpinUntil([] { return Waiters() == 2; });
    auto last = QueueInOrder(2, 1, &order);

    // The flag is set before the wake-up, so a poller that wakes finds it true. The poller stands
    // between threads 0 and 2, and its leaving must keep both in order.
    quit = true;
    WakeLibraryLockPollers();
    Join(poller);
    EXPECT_EQ(pollResult.load(), -1);
    EXPECT_EQ(Waiters(), 2);
    EXPECT_TRUE(GetLibraryLockStatus().locked);

    UnlockLibrary();
    first.clear();
    last.clear();
    EXPECT_EQ(order, (std::vector<int>{0, 2}));

    // Without quit the poller takes its turn like anyone else.
    quit = false;
    LockLibrary();
    std::thread taker([&] {
        pollResult = LockLibraryUnlessQuit([&] { return quit.load(); });
        // A result of 0 means this thread owns the lock, so it may touch the vector and has to
        // release.
        order.push_back(9);
        UnlockLibraryWithoutYield();
    });
    SpinUntil([] { return Waiters() == 1; });
    UnlockLibrary();
    Join(taker);
    EXPECT_EQ(pollResult.load(), 0);
    EXPECT_EQ(order.back(), 9);
    EXPECT_FALSE(GetLibraryLockStatus().locked);

    // A thread that is not queued leaves nothing behind.
    LeaveLibraryLockQueue();
    EXPECT_EQ(Waiters(), 0);
}

TEST(LibraryLock, PollingHeadThatGivesUpPassesAFreeLockOn) {
    // The poller is head when the lock is freed and gives up before it runs:
    // the next waiter must still be woken.
    std::atomic<bool> quit{false};
    std::vector<int> order;
    LockLibrary();
    std::atomic<int> pollResult{1};
    std::thread poller([&] {
        pollResult = LockLibraryUnlessQuit([&] { return quit.load(); });
        // After -1 the thread does not own the lock and must not release it.
        if (pollResult == 0) UnlockLibrary();
    });
    SpinUntil([] { return Waiters() == 1; });
    auto behind = QueueInOrder(1, 1, &order);
    // Set before the release, so the head finds it true when the lock comes free. No separate
    // wake-up of the pollers is sent: the release alone has to reach the head, and its leaving has
    // to reach the thread behind.
    quit = true;
    UnlockLibrary();
    Join(poller);
    behind.clear();
    EXPECT_EQ(pollResult.load(), -1);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(Waiters(), 0);
    EXPECT_FALSE(GetLibraryLockStatus().locked);
}

TEST(LibraryLock, UnmatchedReleaseIsIgnored) {
    UnlockLibrary();
    UnlockLibrary();
    EXPECT_EQ(GetLibraryLockStatus().depth, 0);
    std::vector<int> order;
    LockLibrary();
    // Shows that the stray releases left no debt: had the depth gone below zero, one acquisition
    // might not hold the lock and this thread would not queue.
    auto t = QueueInOrder(0, 1, &order);
    UnlockLibrary();
    t.clear();
    EXPECT_EQ(order, std::vector<int>{0});
    EXPECT_FALSE(GetLibraryLockStatus().locked);
}

TEST(LibraryLock, TearDownResetsAndTheNextAcquisitionSetsUpAgain) {
    LockLibrary();
    UnlockLibrary();
    EXPECT_TRUE(GetLibraryLockStatus().initialized);
    TearDownLibraryLock();
    EXPECT_FALSE(GetLibraryLockStatus().initialized);
    TearDownLibraryLock();  // twice is harmless

    // The fatal exit tears down while holding the lock, nested.
    LockLibrary();
    LockLibrary();
    EXPECT_TRUE(GetLibraryLockStatus().initialized);
    // One call drops both levels, so no matching releases follow.
    TearDownLibraryLock();
    LibraryLockStatus s = GetLibraryLockStatus();
    EXPECT_FALSE(s.initialized);
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.depth, 0);

    // A waiter still queued at tear-down gets the lock instead of waiting
    // for ever.
    std::vector<int> order;
    LockLibrary();
    auto t = QueueInOrder(0, 1, &order);
    TearDownLibraryLock();
    t.clear();
    EXPECT_EQ(order, std::vector<int>{0});
    EXPECT_FALSE(GetLibraryLockStatus().locked);
    TearDownLibraryLock();
    EXPECT_FALSE(GetLibraryLockStatus().initialized);
}

TEST(LibraryLock, TearDownLeavesAnotherThreadsLockAlone) {
    std::atomic<bool> held{false}, release{false};
    std::thread owner([&] {
        LockLibrary();
        held = true;
        // This wait is for the test and not for the lock, so it gives its own words for the
        // limit's message.
        SpinUntil([&] { return release.load(); }, "the test to let the lock go");
        UnlockLibrary();
    });
    SpinUntil([&] { return held.load(); });
    // Called by a thread that does not own the lock, so the owner keeps it and its later release
    // still works.
    TearDownLibraryLock();
    EXPECT_TRUE(GetLibraryLockStatus().locked);
    release = true;
    Join(owner);
    EXPECT_FALSE(GetLibraryLockStatus().locked);
}

TEST(LibraryStartedFlag, SetAndCleared) {
    EXPECT_EQ(GetLibraryStartedFlag(), 0);
    // Any nonzero value reads back as 1. The flag is cleared again below because it outlives the
    // test.
    SetLibraryStartedFlag(5);
    EXPECT_EQ(GetLibraryStartedFlag(), 1);
    SetLibraryStartedFlag(0);
    EXPECT_EQ(GetLibraryStartedFlag(), 0);
}

}  // namespace
}  // namespace vorn
