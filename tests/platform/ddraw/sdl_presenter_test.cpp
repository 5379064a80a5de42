// The SDL presenter on a private X server that has no OpenGL.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/ddraw/presenter.h"
#include "platform/ddraw/sdl_presenter.h"
#include "platform/window/sdl_window.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

namespace vorn::ddraw {
namespace {

// The first frame is shown in the window the player already has: it is not
// made anew on the way, which would take away the focus the player gave it
// and leave whoever holds its id holding nothing.
TEST(SdlPresenterWithoutOpenGl, ShowsTheFirstFrameInTheWindowAsItIs) {
    test::XvfbServer server({"-extension", "GLX"});
    ASSERT_TRUE(server.ok()) << server.error();
    ASSERT_FALSE(server.HasExtension("GLX"));
    window::WindowSystem& w = window::SdlSystem();
    window::WindowDesc desc;
    desc.className = "SdlPresenterTest";
    desc.width = 64;
    desc.height = 48;
    ASSERT_TRUE(w.Create(desc));
    const unsigned long before = test::XWindowOfSdlWindow(w.NativeHandle());
    ASSERT_NE(before, 0u);

    std::vector<uint32_t> red(64 * 48, 0xFFFF0000u);
    const Frame frame{reinterpret_cast<const uint8_t*>(red.data()), 64, 48, 64 * 4, PixelFormat::kX8R8G8B8};
    ASSERT_TRUE(SdlPresenter().Present(frame));

    // The window shows the frame, and is still the one it was.
    window::Message m;
    const bool shown = test::HoldsWithin([&] {
        while (w.PeekMessage(&m)) {
        }
        SdlPresenter().Present(frame);
        int width = 0, height = 0;
        const std::vector<uint32_t> shot = server.CaptureWindow(before, &width, &height);
        if (shot.empty() || width != 64 || height != 48) return false;
        for (uint32_t p : shot)
            if ((p & 0xFFFFFF) != 0xFF0000) return false;
        return true;
    }, std::chrono::milliseconds(20));
    EXPECT_TRUE(shown) << "the window never showed the red frame";
    EXPECT_EQ(test::XWindowOfSdlWindow(w.NativeHandle()), before) << "the window was made anew";
    SdlPresenter().Release();
    w.Destroy();
}

}  // namespace
}  // namespace vorn::ddraw
