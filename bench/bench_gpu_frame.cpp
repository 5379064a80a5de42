// One busy frame as a game makes it (the screen cleared, 4 full-screen
// layers, 2,400 keyed 32x32 tiles, 40 sprites with alpha, then shown in the
// window), through the library's public entries on a private X server: once
// on the OpenGL path, once with the software renderer. Under Xvfb the OpenGL
// path runs on Mesa's rasteriser, accepted for the run by VORN_SOFTWARE_GL;
// on a graphics card the same program measures the card. Without a display
// both cases report an error.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "media/graphics/graphics_platform.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "tests/support/image_writers.h"
#include "tests/support/xvfb.h"

namespace {

using namespace vorn;

constexpr int kW = 640, kH = 480, kTile = 32, kSprite = 48;

uint32_t Pixel(int x, int y, int seed) {
    if (seed == 1 && ((x + y) % 7 == 0)) return 0;  // keyed pixels in the tiles
    return uint32_t((x * 5 + seed * 40) & 0xFF) << 16 | uint32_t((y * 3 + seed) & 0xFF) << 8 |
           uint32_t((x ^ y) & 0xFF) | 0x010101;
}

std::string Bmp(int w, int h, int seed, bool alphaRamp) {
    test::BmpLayout b;
    b.width = w;
    b.height = -h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.pixels.push_back(alphaRamp ? uint32_t(x * 255 / w) * 0x010101u : Pixel(x, y, seed));
    return test::BuildBmp(b);
}

// The library started in one mode on its own X server, with the frame's
// graphs loaded; ended with the object.
class Library {
  public:
    explicit Library(bool openGl) {
        if (!server_.ok()) {
            error_ = "no X server: " + server_.error();
            return;
        }
        if (openGl) setenv("VORN_SOFTWARE_GL", "1", 1);
        SetAlwaysRunFlag(1);  // no window manager gives the window the focus
        ChangeWindowMode(1);
        SetUseHardwareRenderFlag(openGl ? 1 : 0);
        SetScreenMode(kW, kH, 32);
        if (LibraryInit() != 0) {
            error_ = "the library did not start";
            return;
        }
        started_ = true;
        if (GetGraphicsPlatform().direct3D != openGl) {
            error_ = openGl ? "no OpenGL device" : "the OpenGL device came up";
            return;
        }
        // Frames as fast as they can be drawn.
        SetWaitVSyncFlag(0);
        SetTransColor(0, 0, 0);
        const std::string tile = Bmp(kTile, kTile, 1, false);
        const std::string layer = Bmp(kW, kH, 2, false);
        const std::string sprite = Bmp(kSprite, kSprite, 3, false);
        const std::string ramp = Bmp(kSprite, kSprite, 3, true);
        layer_ = CreateGraphFromMem(layer.data(), layer.size(), nullptr, 0, 1, 0);
        tile_ = CreateGraphFromMem(tile.data(), tile.size(), nullptr, 0, 1, 0);
        sprite_ = CreateGraphFromMem(sprite.data(), sprite.size(), ramp.data(), ramp.size(), 1, 0);
        if (layer_ < 0 || tile_ < 0 || sprite_ < 0) error_ = "the graphs did not load";
    }
    ~Library() {
        if (started_) LibraryEnd();
        // Software rendering left the no-DirectDraw flag set, which only
        // this clears: without it the next library would be software too.
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        unsetenv("VORN_SOFTWARE_GL");
    }
    const std::string& error() const { return error_; }

    // The frame, drawn and shown.
    void Frame() {
        SetDrawScreen(-2);
        ClearDrawScreen();
        for (int n = 0; n < 4; ++n) DrawGraph(0, 0, layer_, 0);
        for (int n = 0; n < 2400; ++n)
            DrawGraph((n * 37) % (kW - kTile), (n * 53) % (kH - kTile), tile_, 1);
        for (int n = 0; n < 40; ++n)
            DrawGraph((n * 97) % (kW - kSprite), (n * 61) % (kH - kSprite), sprite_, 1);
        FlipScreen();
    }

  private:
    test::XvfbServer server_;
    bool started_ = false;
    std::string error_;
    int layer_ = -1, tile_ = -1, sprite_ = -1;
};

void RunFrames(benchmark::State& state, bool openGl) {
    Library library(openGl);
    if (!library.error().empty()) {
        state.SkipWithError(library.error().c_str());
        return;
    }
    // The first frames make textures, caches and the driver's programs.
    for (int n = 0; n < (vorn::bench::SmokeRun() ? 1 : 10); ++n) library.Frame();
    for (auto _ : state) library.Frame();
}

void BM_SoftwareFrame(benchmark::State& state) {
    RunFrames(state, false);
}
void BM_OpenGlFrame(benchmark::State& state) {
    RunFrames(state, true);
}
// Seconds of frames, so that slow and fast paths both settle.
BENCHMARK(BM_SoftwareFrame)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(vorn::bench::MinTime(3.0))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGlFrame)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(vorn::bench::MinTime(3.0))
    ->Unit(benchmark::kMillisecond);

// Process CPU time: Mesa and the X server's client library draw on threads
// of their own.
VORN_BENCH_RATIO("BM_OpenGlFrame/process_time/real_time", "BM_SoftwareFrame/process_time/real_time",
                 "busy frame shown, OpenGL path / software renderer");

}  // namespace
