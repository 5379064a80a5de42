#include "platform/thread/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/wait_limit.h"

namespace vorn::thread {
namespace {

TEST(Event, StaysSetUntilResetAndWakesEveryWaiter) {
    Event e;
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.WaitFor(0));

    std::atomic<int> woken{0};
    // A lost wake-up is set again at the limit, and fails the test.
    const test::WaitGuard limit("every waiter to wake", [&] { e.Set(); });
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            e.Wait();
            ++woken;
        });
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 4);

    // Manual reset: still set for a late waiter, clear only after Reset.
    EXPECT_TRUE(e.IsSet());
    e.Wait();
    EXPECT_TRUE(e.WaitFor(1000));
    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.WaitFor(0));

    Event initially(true);
    EXPECT_TRUE(initially.IsSet());
}

TEST(Event, WaiterSeesWritesMadeBeforeSet) {
    for (int round = 0; round < 200; ++round) {
        Event ready;
        const test::WaitGuard limit("the waiter to wake", [&] { ready.Set(); });
        int value = 0;
        std::thread t([&] {
            value = round + 1;
            ready.Set();
        });
        ready.Wait();
        EXPECT_EQ(value, round + 1);
        t.join();
    }
}

TEST(ThreadId, NonZeroStableAndDistinctPerThread) {
    uint32_t mine = CurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(mine, CurrentThreadId());
    std::vector<uint32_t> ids(8);
    std::vector<std::thread> threads;
    std::atomic<size_t> arrived{0};
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] {
            ids[i] = CurrentThreadId();
            ++arrived;
            // All stay alive until every id is taken, so none can be reused.
            while (arrived.load() < ids.size()) YieldThread();
        });
    for (auto& t : threads) t.join();
    std::set<uint32_t> unique(ids.begin(), ids.end());
    unique.insert(mine);
    EXPECT_EQ(unique.size(), ids.size() + 1);
    EXPECT_EQ(unique.count(0u), 0u);
}

}  // namespace
}  // namespace vorn::thread
