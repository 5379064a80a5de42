/*
 * Starts the library in a chosen drawing mode, lets a scene draw on it, and turns the 640 x 480
 * back screen into plain colour values. DrawInMode sets the flags before LibraryInit, checks which
 * renderer came up, and ends the library before it returns. BackScreenShot reads the running
 * library's state, so a scene has to take its shot while DrawInMode is calling it. Flags and hooks
 * are shared by the whole process and outlast a run until RestoreLibraryFlags resets them.
 */
#include "tests/support/library_on_xvfb.h"

#include <cstddef>
#include <cstring>

#include "media/base/hooks.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_state.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/color_format.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/d3d/adapter.h"
#include "platform/d3d/recording_adapter.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/window.h"

namespace vorn::test {

const char* NameOf(DrawMode mode) {
    return mode == DrawMode::kOpenGl           ? "OpenGL"
           : mode == DrawMode::kMemorySurfaces ? "memory surfaces"
                                               : "software";
}

int LibraryOnXvfb::UseRealWindow() {
    window::Install(nullptr);
    ddraw::InstallPresenter(nullptr);
    // The old hooks go first: placed after InstallMediaHooks, this assignment would wipe anything
    // that call had put there.
    Hooks() = LibraryHooks{};
    InstallMediaHooks();
    SetAlwaysRunFlag(1);  // no window manager gives the window the focus
    return ChangeWindowMode(1);
}

void LibraryOnXvfb::RestoreLibraryFlags() {
    SetUseDirectDrawFlag(1);
    SetUseHardwareRenderFlag(1);
    SetAlwaysRunFlag(0);
    Hooks() = LibraryHooks{};
}

namespace {

// 640 x 480 pixels of an image in a colour format, as 0x00RRGGBB.
std::vector<uint32_t> ReadPixels(const uint8_t* pixels, int pitch, const ColorFormat* format) {
    std::vector<uint32_t> shot(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t v = 0;
            // Copying PixelBytes bytes into a zeroed value keeps a narrower pixel's unused bytes 0
            // and needs no alignment. PixelBytes may be at most 4. With 2-byte pixels and a pitch
            // of 1280, pixel (3, 2) is read at 2 * 1280 + 3 * 2 = 2566.
            std::memcpy(&v, pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * format->PixelBytes,
                        size_t(format->PixelBytes));
            int r = 0, g = 0, b = 0;
            GetColorComponents(format, v, &r, &g, &b, nullptr);
            shot[size_t(y * 640 + x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return shot;
}

}  // namespace

std::vector<uint32_t> LibraryOnXvfb::BackScreenShot() {
    ScreenState& screen = Screen();
    if (screen.softImages) {
        const MemImg& img = screen.backImg;
        return ReadPixels(img.Pixels, img.Pitch, img.Format);
    }
    if (!D3D().object) {
        // Memory surfaces: the back surface in the screen's format.
        ddraw::Surface* back = BackSurface();
        ddraw::LockedRect locked;
        if (!back || back->Lock(nullptr, &locked) != ddraw::Result::kOk) return {};
        std::vector<uint32_t> shot =
            ReadPixels(locked.pixels, locked.pitch, GetScreenColorFormat());
        // The locked pointer is read before this, so the pixels are already copied out when the
        // surface is released.
        back->Unlock();
        return shot;
    }
    std::vector<uint32_t> shot(640 * 480);
    // 2D drawing left on the back surface joins the device's picture first.
    SyncBackScreenToTarget(false);
    EndDirect3DScene(D3D().currentDevice);
    if (D3D().object->ReadBack(D3D().drawTarget, {0, 0, 640, 480}, shot.data()) != 0) return {};
    // The top byte is dropped so that this shot compares equal to those of ReadPixels, which leave
    // it 0.
    for (uint32_t& p : shot) p &= 0xFFFFFF;
    return shot;
}

std::vector<uint32_t> LibraryOnXvfb::DrawInMode(
    DrawMode mode, const std::function<std::vector<uint32_t>()>& scene) {
    // The device refused as on a machine without OpenGL.
    d3d::RecordingAdapter::Options refused = d3d::RecordingAdapter::DefaultOptions();
    refused.openFails = true;
    d3d::RecordingAdapter refusing(refused);
    // Declared after the adapter it is given, so it is destroyed first, and held at function level
    // so that the refusal lasts through LibraryEnd.
    std::unique_ptr<d3d::ScopedAdapter> scoped;
    if (mode == DrawMode::kMemorySurfaces) scoped = std::make_unique<d3d::ScopedAdapter>(refusing);
    EXPECT_EQ(SetUseDirectDrawFlag(mode == DrawMode::kSoftware ? 0 : 1), 0);
    // A start without DirectDraw turned hardware rendering off for good.
    if (mode != DrawMode::kSoftware) {
        EXPECT_EQ(SetUseHardwareRenderFlag(1), 0);
    }
    EXPECT_EQ(SetScreenMode(640, 480, 32), 0);
    if (LibraryInit() != 0) {
        ADD_FAILURE() << NameOf(mode) << ": the library did not start";
        return {};
    }
    const GraphicsPlatform& p = GetGraphicsPlatform();
    if (mode == DrawMode::kOpenGl) KeepGlDriversLoaded();
    const bool up = mode == DrawMode::kOpenGl ? p.direct3D
                    : mode == DrawMode::kMemorySurfaces
                        ? !p.direct3D && !p.softwareRender && !Screen().softImages
                        : p.softwareRender && Screen().softImages;
    std::vector<uint32_t> shot;
    // When another renderer came up the scene is skipped and the shot stays empty, but the flip
    // and LibraryEnd still run.
    if (up) shot = scene();
    EXPECT_EQ(FlipScreen(), 0);
    LibraryEnd();
    return shot;
}

}  // namespace vorn::test
