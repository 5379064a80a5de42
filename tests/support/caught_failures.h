// Failures caught instead of failed: for tests of the code that reports
// them (a wait that gives up, a guard on an early return).
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorn::test {

// The messages of the failures `body` reports, on any thread, kept out of
// the running test's own result.
inline std::vector<std::string> FailuresOf(const std::function<void()>& body) {
    testing::TestPartResultArray caught;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &caught);
        body();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < caught.size(); ++i) messages.push_back(caught.GetTestPartResult(i).message());
    return messages;
}

}  // namespace vorn::test
