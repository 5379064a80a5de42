// The recorder the readers' tests lean on to tell a reservation larger than
// a file's data: it must see a large block, from any thread, and forget it.
#include "tests/support/largest_allocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vorn::test {
namespace {

constexpr size_t kBig = size_t(48) << 20;

TEST(LargestAllocation, SeesTheLargestBlockOfAnyThreadAndForgetsItOnReset) {
    if (!LargestAllocation::Available()) GTEST_SKIP() << "no sanitizer runtime in this build";
    LargestAllocation largest;
    auto small = std::make_unique<char[]>(1000);
    EXPECT_LT(largest.Largest(), kBig);
    std::thread([] { auto big = std::make_unique<char[]>(kBig); }).join();
    EXPECT_GE(largest.Largest(), kBig);
    largest.Reset();
    EXPECT_LT(largest.Largest(), kBig);
}

TEST(LargestAllocation, RecordsNothingOutsideItsLife) {
    if (!LargestAllocation::Available()) GTEST_SKIP() << "no sanitizer runtime in this build";
    { auto big = std::make_unique<char[]>(kBig); }
    LargestAllocation largest;
    EXPECT_LT(largest.Largest(), kBig);
}

}  // namespace
}  // namespace vorn::test
