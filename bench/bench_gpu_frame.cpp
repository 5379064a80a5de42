// One busy frame (2,400 keyed 32x32 tiles, 40 alpha sprites, 4 full-screen
// layers) drawn through the OpenGL path and through the software renderer.
// Under Mesa on a private X server the OpenGL path runs on the CPU too; the
// ratio is kept to compare with a real GPU. Without a display the OpenGL
// case reports an error and only the software case runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/ratio.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/color_format.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "platform/d3d/adapter.h"
#include "tests/support/xvfb.h"

namespace {

using namespace vorn;

constexpr int kW = 640, kH = 480, kTile = 32, kSprite = 48;

uint32_t Pixel(int x, int y, int seed) {
    if (seed == 1 && ((x + y) % 7 == 0)) return 0;  // keyed pixels in the tiles
    return uint32_t((x * 5 + seed * 40) & 0xFF) << 16 | uint32_t((y * 3 + seed) & 0xFF) << 8 |
           uint32_t((x ^ y) & 0xFF) | 0x010101;
}

std::vector<uint32_t> Picture(int w, int h, int seed, bool alpha) {
    std::vector<uint32_t> p(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y * w + x)] = Pixel(x, y, seed) | (alpha ? uint32_t((x * 255) / w) << 24 : 0u);
    return p;
}

// The frame's draws, the same for both paths: (kind, x, y).
template <class Draw>
void Frame(Draw&& draw) {
    for (int layer = 0; layer < 4; ++layer) draw(0, 0, 0);
    for (int n = 0; n < 2400; ++n) draw(1, (n * 37) % (kW - kTile), (n * 53) % (kH - kTile));
    for (int n = 0; n < 40; ++n) draw(2, (n * 97) % (kW - kSprite), (n * 61) % (kH - kSprite));
}

struct SoftScene {
    MemImg screen{}, layer{}, tile{}, sprite{};
    SoftScene() {
        Make(screen, kW, kH, Picture(kW, kH, 0, false), 0);
        Make(layer, kW, kH, Picture(kW, kH, 2, false), 0);
        Make(tile, kTile, kTile, Picture(kTile, kTile, 1, false), 0);
        Make(sprite, kSprite, kSprite, Picture(kSprite, kSprite, 3, true), 1);
    }
    ~SoftScene() {
        for (MemImg* m : {&screen, &layer, &tile, &sprite}) ReleaseMemImg(m);
    }
    static void Make(MemImg& m, int w, int h, const std::vector<uint32_t>& p, int alpha) {
        CreateMemImg(&m, w, h, -1, 0, kMemImgXrgb32, 0, alpha, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(m.Pixels + y * m.Pitch)[x] = p[size_t(y * w + x)];
        if (alpha) {
            BuildMemImgAlphaPlane(&m);
            m.AlphaPlaneValid = 1;
        }
        BuildMemImgLineTable(&m);
        m.LineTableValid = 1;
    }
};

void BM_SoftwareFrame(benchmark::State& state) {
    SoftScene s;
    for (auto _ : state) {
        Frame([&](int kind, int x, int y) {
            const MemImg* src = kind == 0 ? &s.layer : kind == 1 ? &s.tile : &s.sprite;
            DrawMemImg(&s.screen, src, x, y, kind != 0, nullptr);
        });
        benchmark::DoNotOptimize(s.screen.Pixels[0]);
    }
}
BENCHMARK(BM_SoftwareFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

struct GpuScene {
    std::unique_ptr<test::XvfbServer> server = std::make_unique<test::XvfbServer>();
    bool ok = false;
    int layer = -1, tile = -1, sprite = -1;
    GpuScene() {
        if (!server->ok()) return;
        GetGraphicsPlatform().requestedScreenBits = 32;
        GetGraphicsPlatform().screenWidth = kW;
        GetGraphicsPlatform().screenHeight = kH;
        d3d::Install(nullptr);
        if (InitDirect3D() != 0) return;
        GpuDrawInputs& in = GetGpuDrawInputs();
        in.areaRight = kW;
        in.areaBottom = kH;
        SetDirect3DViewport(0, 0, kW, kH);
        layer = Graph(kW, kH, Picture(kW, kH, 2, false), 0);
        tile = Graph(kTile, kTile, Picture(kTile, kTile, 1, false), 0);
        sprite = Graph(kSprite, kSprite, Picture(kSprite, kSprite, 3, true), 1);
        ok = layer >= 0 && tile >= 0 && sprite >= 0;
    }
    ~GpuScene() {
        ResetGraphTables();
        EndDirect3D();
    }
    static int Graph(int w, int h, const std::vector<uint32_t>& p, int alpha) {
        const int g = MakeGraphCore(w, h, 1, alpha, 0);
        ColorFormat f{};
        CreateColorFormatFromMaskBody(&f, 32, 0xFF0000, 0xFF00, 0xFF, alpha ? 0xFF000000 : 0);
        if (g < 0 || TransferMemoryImageToGraph(p.data(), w * 4, f, Rect{0, 0, w, h}, g) < 0)
            return -1;
        return g;
    }
};

void BM_OpenGlFrame(benchmark::State& state) {
    GpuScene s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    // The back screen: the scene stays open for the whole frame.
    SelectDirect3DDrawTarget(-2);
    uint32_t pixel = 0;
    for (auto _ : state) {
        Frame([&](int kind, int x, int y) {
            const int g = kind == 0 ? s.layer : kind == 1 ? s.tile : s.sprite;
            DrawGraphDirect3D(float(x), float(y), g, kind != 0, 1);
        });
        EndDirect3DScene(D3D().currentDevice);
        // Reading a pixel waits for the frame to be drawn.
        D3D().object->ReadBack(D3D().drawTarget, d3d::Rect{0, 0, 1, 1}, &pixel);
        benchmark::DoNotOptimize(pixel);
    }
}
BENCHMARK(BM_OpenGlFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// Process CPU time: Mesa draws on threads of its own.
VORN_BENCH_RATIO("BM_OpenGlFrame/process_time/real_time", "BM_SoftwareFrame/process_time/real_time",
                 "busy frame, OpenGL path (Mesa) / software");

}  // namespace
