// A clean graph world per test: empty tables, start settings, no devices,
// no movies, and the log lines of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/base/hooks.h"
#include "media/base/log.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_hooks.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/movie_link.h"
#include "media/graphics/surface_data.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/surface_device.h"
#include "media/image/color_format.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsTables();
        ResetGraphCreateSettings();
        ResetGraphicsPlatform();
        SetMemorySurfaceDevice(nullptr);
        SetTextureDevice(nullptr);
        SetMovieLink(nullptr);
        GetDrawStateLinks() = DrawStateLinks{};
        GetDrawStateLinks().restoreGraphSurfaces = RestoreGraphSurfacesInPlace;
        test::FillEmptySlots(GetDrawStateLinks());
        GetGraphicsSystemLinks() = GraphicsSystemLinks{};
        test::FillEmptySlots(GetGraphicsSystemLinks());
        // The window's calls into the library (a moved client rectangle).
        test::FillEmptySlots(Hooks());
        // Software rendering at 32 bits: every graph is a software image.
        GetGraphicsPlatform().started = true;
        GetGraphicsPlatform().softwareRender = true;
        GetGraphicsPlatform().requestedScreenBits = 32;
        Lines().clear();
        SetStartupDirectory(logDir_.path());
        SetDebugOutputSink([](const char* text) { Lines() += text; });
    }
    void TearDown() override {
        ResetGraphicsTables();
        SetMemorySurfaceDevice(nullptr);
        SetTextureDevice(nullptr);
        SetMovieLink(nullptr);
        SetGraphSurfaceMaker2D(nullptr);
        SetGraphSurfaceMaker3D(nullptr);
        SetDebugOutputSink(nullptr);
        SetStartupDirectory("");
    }

    // The memory-surface screen with the device behind it.
    static void UseMemoryScreen(std::shared_ptr<SurfaceDevice> device) {
        SetMemorySurfaceDevice(std::move(device));
        GetGraphicsPlatform().directDraw = true;
        GetGraphicsPlatform().softwareRender = false;
    }

    static std::string& Lines() {
        static std::string lines;
        return lines;
    }
    // Whether the log holds the system's text (given in UTF-8).
    static bool Logged(const char* utf8) {
        return Lines().find(text::Sjis(utf8)) != std::string::npos;
    }

    // 0xAARRGGBB of pixel (x, y) of a graph, read through a lock of its part.
    static uint32_t GraphPixel(int handle, int x, int y) {
        const GraphData* g = GetGraphData(handle);
        EXPECT_TRUE(g && !g->Parts.empty());
        if (!g || g->Parts.empty()) return 0xDEADBEEF;
        const GraphPart part = g->Parts[0];
        const Rect rect{part.x + x, part.y + y, part.x + x + 1, part.y + y + 1};
        int pitch = 0;
        uint8_t* pixels = nullptr;
        const ColorFormat* format = nullptr;
        const int locked = LockSurfaceData(part.handle, &pitch, &pixels, 0, &rect, &format);
        EXPECT_GE(locked, -2);
        if (locked == -1) return 0xDEADBEEF;
        uint32_t raw = 0;
        for (int b = 0; b < format->PixelBytes; ++b) raw |= uint32_t(pixels[b]) << (8 * b);
        int r = 0, gr = 0, bl = 0, a = 0;
        GetColorComponents(format, raw, &r, &gr, &bl, &a);
        UnlockSurfaceData(part.handle, &rect);
        return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(gr) << 8 | uint32_t(bl);
    }

private:
    TempDir logDir_;
};

}  // namespace vorn::test
