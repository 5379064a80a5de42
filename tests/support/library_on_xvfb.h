// Fixtures that run the library with its real window on a private X server:
// one server for the suite, the library's window entries made ready for it,
// the library started in each of its three screen modes, and the back
// screen read back whichever renderer drew it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tests/support/gl_display.h"
#include "tests/support/xvfb.h"

namespace vorn::test {

// How the library draws: by the OpenGL device, by memory surfaces (the
// device refused), or by the software renderer.
enum class DrawMode { kOpenGl, kMemorySurfaces, kSoftware };
const char* NameOf(DrawMode mode);

class LibraryOnXvfb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    // Points the library at the real window and presenter with fresh hooks,
    // in a window; 0 when the window mode was taken.
    static int UseRealWindow();
    // Puts back the start-up flags and hooks UseRealWindow and the
    // renderer choice changed.
    static void RestoreLibraryFlags();
    // The 640 x 480 back screen as the renderer left it, 0x00RRGGBB row by
    // row: the software screen's image, the memory surface, or the OpenGL
    // draw target read back with the 2D drawing on the back surface taken
    // in (empty when that fails).
    static std::vector<uint32_t> BackScreenShot();
    // Starts the library on a 640 x 480 x 32 screen in the mode, runs the
    // scene, flips and ends the library: the scene's result, or an empty
    // one when the mode did not come up (a failure when the library did not
    // start at all).
    static std::vector<uint32_t> DrawInMode(DrawMode mode,
                                            const std::function<std::vector<uint32_t>()>& scene);

    static inline std::unique_ptr<XvfbServer> server;
    // Mesa's rasteriser taken as a hardware device, so that the OpenGL
    // path runs on the test server.
    ScopedSoftwareGl softwareGl;
};

}  // namespace vorn::test
