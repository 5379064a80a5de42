// Files from outside the project, in ../shared/testdata beside the checkout.
#pragma once

#include <optional>
#include <string>

namespace vorn::test {

// The folder, or nullopt when it is missing. Tests that need it call
// RequireTestData, which skips the test with a message, or fails it when
// CI=true, so CI never passes without the files.
std::optional<std::string> TestDataDir();
std::string SourceDir();

}  // namespace vorn::test

#define VORN_REQUIRE_TESTDATA(var)                                                          \
    auto var##_opt = ::vorn::test::TestDataDir();                                          \
    if (!var##_opt) {                                                                       \
        const char* ci = std::getenv("CI");                                                \
        if (ci && std::string(ci) == "true")                                                \
            FAIL() << "../shared/testdata is missing and CI=true";                         \
        GTEST_SKIP() << "../shared/testdata is missing beside the checkout; skipping";     \
    }                                                                                       \
    const std::string var = *var##_opt
