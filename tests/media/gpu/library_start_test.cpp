// The device starts and ends with the library. The library's end leaves
// its quit flag set, which stops every later flush in this program, so
// these tests live in the file that links last.
#include <gtest/gtest.h>

#include "media/base/hooks.h"
#include "media/media.h"
#include "platform/d3d/gl_adapter.h"
#include "platform/window/fake_window.h"
#include "tests/media/gpu/gpu_fixture.h"
#include "tests/media/gpu/pixel_formats.h"
#include "tests/support/gl_display.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {
namespace {

using LibraryStart = RecordingGpu;

// The library starts the device after graphics and ends it before them.
TEST_F(LibraryStart, StartsAndEndsWithTheLibrary) {
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
    Hooks() = LibraryHooks{};
    InstallGpuHooks();
    FillEmptySlots(Hooks());
    GetGraphicsPlatform().requestedScreenBits = 32;
    d3d::Install(&adapter);
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_NE(D3D().object, nullptr);
    EXPECT_TRUE(adapter.IsOpen());
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(D3D().object, nullptr);
    EXPECT_FALSE(adapter.IsOpen());

    // A device that cannot start leaves the library running without it.
    adapter.options().textureFormats = {k8888};
    ASSERT_EQ(LibraryInit(), 0);
    EXPECT_EQ(D3D().object, nullptr);
    ASSERT_EQ(LibraryEnd(), 0);
    Hooks() = LibraryHooks{};
}

// The same on OpenGL, on a private X server.
TEST_F(LibraryStart, OpenGlStartsAndEndsWithTheLibrary) {
    XvfbServer server;
    VORN_REQUIRE_GL(server.ok(), server.error());
    ::vorn::test::ScopedSoftwareGl softwareGl;
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
    Hooks() = LibraryHooks{};
    InstallGpuHooks();
    FillEmptySlots(Hooks());
    GetGraphicsPlatform().requestedScreenBits = 32;
    d3d::Install(nullptr);
    ASSERT_EQ(LibraryInit(), 0);
    bool started = D3D().object != nullptr;
    if (!started) LibraryEnd();
    VORN_REQUIRE_GL(started, "the device did not start");
    KeepGlDriversLoaded();
    EXPECT_TRUE(d3d::GlAdapter().IsOpen());
    EXPECT_TRUE(GetGraphicsPlatform().direct3D);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(D3D().object, nullptr);
    EXPECT_FALSE(d3d::GlAdapter().IsOpen());
    Hooks() = LibraryHooks{};
}

}  // namespace
}  // namespace vorn::test
