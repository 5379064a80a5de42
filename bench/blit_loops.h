// The timing loops the two halves of bench_blit share: a whole-screen blit
// and a whole-screen pixman composite, each counting the pixels drawn.
#pragma once

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"

namespace vorn::bench {

inline void CountPixels(benchmark::State& state, const void* screen, int pixels) {
    benchmark::DoNotOptimize(screen);
    benchmark::ClobberMemory();
    state.counters["Mpixel/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

inline void ScreenDraw(benchmark::State& state, const SoftDrawState& s, MemImg* screen,
                       const MemImg* source, int trans) {
    for (auto _ : state) {
        DrawMemImg(s, screen, source, 0, 0, trans, nullptr);
        CountPixels(state, screen->Pixels, 0);
    }
    CountPixels(state, screen->Pixels, screen->Width * screen->Height);
}

inline void ScreenComposite(benchmark::State& state, pixman_op_t op, pixman_image_t* source,
                            pixman_image_t* mask, pixman_image_t* screen) {
    const int w = pixman_image_get_width(screen), h = pixman_image_get_height(screen);
    for (auto _ : state) {
        pixman_image_composite32(op, source, mask, screen, 0, 0, 0, 0, 0, 0, w, h);
        CountPixels(state, screen, 0);
    }
    CountPixels(state, screen, w * h);
}

// run at the lower instruction-set level, then back to the best.
inline void AtLevel(benchmark::State& state, int level, void (*run)(benchmark::State&)) {
    SetBlitLevel(level);
    run(state);
    SetBlitLevel(GetBlitMaxLevel());
}

}  // namespace vorn::bench
