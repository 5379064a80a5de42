// The recorder the readers' tests lean on to tell a reservation larger than
// a file's data: it must see a large block, or many held at once, from any
// thread, and forget them.
#include "tests/support/largest_allocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace vorn::test {
namespace {

constexpr size_t kBig = size_t(48) << 20;

TEST(LargestAllocation, SeesTheLargestBlockOfAnyThreadAndForgetsItOnReset) {
    LargestAllocation largest;
    auto small = std::make_unique<char[]>(1000);
    EXPECT_LT(largest.Largest(), kBig);
    std::thread([] { auto big = std::make_unique<char[]>(kBig); }).join();
    EXPECT_GE(largest.Largest(), kBig);
    largest.Reset();
    EXPECT_LT(largest.Largest(), kBig);
}

// Many blocks under the size of a large one add up while they are held;
// blocks taken and freed one after the other do not.
TEST(LargestAllocation, PeakHeldAddsTheBlocksHeldAtOnce) {
    constexpr size_t kPart = size_t(16) << 20;
    LargestAllocation largest;
    {
        std::vector<std::unique_ptr<char[]>> held;
        for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<char[]>(kPart));
    }
    EXPECT_LT(largest.Largest(), kBig);
    EXPECT_GE(largest.PeakHeld(), 4 * kPart);
    largest.Reset();
    for (int i = 0; i < 4; ++i) std::thread([] { auto part = std::make_unique<char[]>(kPart); }).join();
    EXPECT_GE(largest.PeakHeld(), kPart);
    EXPECT_LT(largest.PeakHeld(), 2 * kPart);
}

TEST(LargestAllocation, RecordsNothingOutsideItsLife) {
    { auto big = std::make_unique<char[]>(kBig); }
    LargestAllocation largest;
    EXPECT_LT(largest.Largest(), kBig);
    EXPECT_LT(largest.PeakHeld(), kBig);
}

}  // namespace
}  // namespace vorn::test
