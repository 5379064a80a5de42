// The recorder the readers' tests lean on to tell a reservation larger than
// a file's data: it must see a large block, or many held at once, from any
// thread, and forget them.
#include "tests/support/largest_allocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace vorn::test {
namespace {

constexpr size_t kBig = size_t(48) << 20;

// A block the compiler cannot leave out: an optimiser may drop a new and its
// delete when nothing reads the block between them.
std::unique_ptr<char[]> Block(size_t size) {
    std::unique_ptr<char[]> block(new char[size]);
    asm volatile("" : : "r"(block.get()) : "memory");
    return block;
}

TEST(LargestAllocation, SeesTheLargestBlockOfAnyThreadAndForgetsItOnReset) {
    LargestAllocation largest;
    auto small = Block(1000);
    EXPECT_LT(largest.Largest(), kBig);
    std::thread([] { auto big = Block(kBig); }).join();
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
        for (int i = 0; i < 4; ++i) held.push_back(Block(kPart));
    }
    EXPECT_LT(largest.Largest(), kBig);
    EXPECT_GE(largest.PeakHeld(), 4 * kPart);
    largest.Reset();
    for (int i = 0; i < 4; ++i) std::thread([] { auto part = Block(kPart); }).join();
    EXPECT_GE(largest.PeakHeld(), kPart);
    EXPECT_LT(largest.PeakHeld(), 2 * kPart);
}

// What a reader asked for, not what the allocator made of it: tiny blocks
// take many times their size, a large one up to a page more.
TEST(LargestAllocation, CountsTheBytesAskedFor) {
    constexpr size_t kTiny = 1000;
    constexpr size_t kLarge = (size_t(1) << 20) + 1;
    static char* tiny[kTiny];
    LargestAllocation largest;
    for (char*& block : tiny) block = Block(1).release();
    auto large = Block(kLarge);
    EXPECT_EQ(largest.Largest(), kLarge);
    EXPECT_EQ(largest.Held(), kTiny + kLarge);
    for (char* block : tiny) delete[] block;
    large.reset();
    auto grown = static_cast<char*>(std::malloc(10));
    grown = static_cast<char*>(std::realloc(grown, kLarge));
    asm volatile("" : : "r"(grown) : "memory");
    EXPECT_EQ(largest.Held(), kLarge);
    std::free(grown);
    EXPECT_EQ(largest.Held(), 0u);
    EXPECT_EQ(largest.PeakHeld(), kTiny + kLarge);
}

TEST(LargestAllocation, RecordsNothingOutsideItsLife) {
    { auto big = Block(kBig); }
    LargestAllocation largest;
    EXPECT_LT(largest.Largest(), kBig);
    EXPECT_LT(largest.PeakHeld(), kBig);
}

}  // namespace
}  // namespace vorn::test
