// Presenting a 640x480 frame in the window through the SDL presenter (the
// streaming-texture upload, the 16-bit conversion and the scaled copy), at
// 32 and 16 bits, against a plain memcpy of the same frame. The window runs
// on SDL's dummy video driver unless SDL_VIDEODRIVER says otherwise, so the
// X server's share of a present is not counted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "platform/ddraw/presenter.h"
#include "platform/ddraw/surface.h"
#include "platform/window/window.h"

namespace {

using vorn::ddraw::PixelFormat;

constexpr int kWidth = 640, kHeight = 480;

struct Scene {
    std::unique_ptr<vorn::ddraw::Surface> frame32, frame16;
    std::vector<uint8_t> copy;
    bool window = false;
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        vorn::window::WindowDesc desc;
        desc.className = "VornPresentBench";
        desc.title = "bench";
        window = vorn::window::Current().Create(desc);
        frame32 = vorn::ddraw::Surface::Create(kWidth, kHeight, PixelFormat::kX8R8G8B8,
                                               vorn::ddraw::Memory::kVideo);
        frame16 = vorn::ddraw::Surface::Create(kWidth, kHeight, PixelFormat::kR5G6B5,
                                               vorn::ddraw::Memory::kVideo);
        std::mt19937 rng(7);
        for (auto* s : {frame32.get(), frame16.get()}) {
            vorn::ddraw::LockedRect l;
            s->Lock(nullptr, &l);
            for (int i = 0; i < s->Pitch() * kHeight; ++i) l.pixels[i] = uint8_t(rng());
            s->Unlock();
        }
        copy.resize(size_t(frame32->Pitch()) * kHeight);
    }
    ~Scene() {
        vorn::ddraw::CurrentPresenter().Release();
        vorn::window::Current().Destroy();
    }
};

Scene& Data() {
    static Scene scene;
    return scene;
}

void Present(benchmark::State& state, const vorn::ddraw::Surface& s) {
    if (!Data().window) {
        state.SkipWithError("no window");
        return;
    }
    vorn::ddraw::Frame f{s.Pixels(), s.Width(), s.Height(), s.Pitch(), s.Format()};
    for (auto _ : state) {
        if (!vorn::ddraw::CurrentPresenter().Present(f)) {
            state.SkipWithError("present failed");
            break;
        }
        // The window's events are pumped every frame by the message step.
        vorn::window::Message m;
        while (vorn::window::Current().PeekMessage(&m)) {
        }
    }
}

void BM_Present32(benchmark::State& state) {
    Present(state, *Data().frame32);
}
void BM_Present16(benchmark::State& state) {
    Present(state, *Data().frame16);
}

void BM_MemcpyFrame32(benchmark::State& state) {
    const auto& s = *Data().frame32;
    for (auto _ : state) {
        std::memcpy(Data().copy.data(), s.Pixels(), Data().copy.size());
        benchmark::DoNotOptimize(Data().copy.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_Present32);
BENCHMARK(BM_Present16);
BENCHMARK(BM_MemcpyFrame32);

VORN_BENCH_RATIO("BM_Present32", "BM_MemcpyFrame32", "present 640x480x32 / memcpy of the frame");
VORN_BENCH_RATIO("BM_Present16", "BM_MemcpyFrame32", "present 640x480x16 / memcpy of the frame");
