// OpenGL tests run on a private Xvfb with Mesa. Without one they skip with a
// message, or fail when CI=true, so that CI never passes without drawing.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"

namespace vorn::test {

inline bool CiRun() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Lets a software rasteriser (Mesa's, on the test X server) count as a
// hardware 3D device for the life of the object, as the tests of the OpenGL
// path need: without it the library draws on memory surfaces there.
class ScopedSoftwareGl : public ScopedEnv {
  public:
    ScopedSoftwareGl() : ScopedEnv("VORN_SOFTWARE_GL", "1") {}
};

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
