// OpenGL tests run on a private Xvfb with Mesa. Without one they skip with a
// message, or fail when CI=true, so that CI never passes without drawing.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/xvfb.h"

namespace vorn::test {

inline bool CiRun() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Keeps the OpenGL driver libraries loaded after their last context goes:
// unloaded, they take the roots of their own start-up allocations along and
// the leak checker reports those as leaks of ours. Call after a context was
// made.
void KeepGlDriversLoaded();

}  // namespace vorn::test

// In a test body or SetUp: `ok` says whether the display (and OpenGL on it)
// is there; `why` what is missing.
#define VORN_REQUIRE_GL(ok, why)                                             \
    do {                                                                     \
        if (!(ok)) {                                                         \
            if (::vorn::test::CiRun())                                       \
                FAIL() << "no OpenGL display (" << (why) << ") and CI=true"; \
            GTEST_SKIP() << "no OpenGL display (" << (why) << "); skipping"; \
        }                                                                    \
    } while (0)
