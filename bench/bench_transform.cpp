// Rotated and four-point drawing: a 256x256 picture with alpha channel
// turned by 30 degrees and scaled by 1.5 about the centre of a 640x480 32-bit
// screen, alpha-blended; and a picture 16384 x 64, too wide for 32-bit
// texel positions, turned and scaled the same way (drawn tile by tile). Peer
// in the same run: pixman's OVER through the same affine transform with the
// nearest filter, on the picture premultiplied (speed only: its rounding and
// pixel centres differ).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"
#include "media/softrender/transform.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr float kAngle = 0.52359878f;  // 30 degrees
constexpr float kScale = 1.5f;
constexpr int kCx = kScreenW / 2, kCy = kScreenH / 2;

struct Scene {
    int w, h;
    vorn::MemImg screen{}, picture{};
    std::vector<uint32_t> premultiplied;
    pixman_image_t* pixmanScreen = nullptr;
    pixman_image_t* pixmanPicture = nullptr;
    int boxLeft = 0, boxTop = 0, boxW = 0, boxH = 0;
    int corners[8] = {};

    Scene(int width, int height) : w(width), h(height) {
        vorn::CreateMemImg(&screen, kScreenW, kScreenH, -1, 0, vorn::kMemImgXrgb32, 0, 0, 0);
        vorn::CreateMemImg(&picture, w, h, -1, 0, vorn::kMemImgXrgb32, 0, 1, 0);
        std::mt19937 rng(9);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) Pixel(&screen, x, y) = rng() & 0x00FFFFFF;
        premultiplied.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A soft rounded sprite: opaque inside, fading edge, clear corners.
                const double dx = double(2 * x - w + 1) / w, dy = double(2 * y - h + 1) / h;
                const double r = std::sqrt(dx * dx + dy * dy);
                const uint32_t a = r < 0.8 ? 255 : r < 1.0 ? uint32_t((1.0 - r) * 5 * 255) : 0;
                const uint32_t p = (rng() & 0x00FFFFFF) | a << 24;
                Pixel(&picture, x, y) = p;
                uint32_t out = a << 24;
                for (int c = 0; c < 3; ++c) out |= (((p >> (8 * c)) & 0xFF) * a / 255) << (8 * c);
                premultiplied[size_t(y) * w + x] = out;
            }
        pixmanScreen =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH,
                                     reinterpret_cast<uint32_t*>(screen.Pixels), screen.Pitch);
        pixmanPicture = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
        // Destination to source: turn back about the screen centre, unscale,
        // move to the picture's centre.
        const double c = std::cos(double(kAngle)), s = std::sin(double(kAngle));
        const double halfW = w / 2.0, halfH = h / 2.0;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(c / kScale);
        t.matrix[0][1] = pixman_double_to_fixed(s / kScale);
        t.matrix[0][2] = pixman_double_to_fixed(halfW - (c * kCx + s * kCy) / kScale);
        t.matrix[1][0] = pixman_double_to_fixed(-s / kScale);
        t.matrix[1][1] = pixman_double_to_fixed(c / kScale);
        t.matrix[1][2] = pixman_double_to_fixed(halfH - (-s * kCx + c * kCy) / kScale);
        pixman_image_set_transform(pixmanPicture, &t);
        pixman_image_set_filter(pixmanPicture, PIXMAN_FILTER_NEAREST, nullptr, 0);
        // The turned rectangle's box on the screen, and its corners for the quad.
        const double hw = w * kScale / 2, hh = h * kScale / 2;
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        const double cx[4] = {-hw, hw, -hw, hw}, cy[4] = {-hh, -hh, hh, hh};
        for (int i = 0; i < 4; ++i) {
            const double x = kCx + c * cx[i] - s * cy[i], y = kCy + s * cx[i] + c * cy[i];
            corners[2 * i] = int(x);
            corners[2 * i + 1] = int(y);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        boxLeft = std::max(0, int(minX));
        boxTop = std::max(0, int(minY));
        boxW = std::min(kScreenW, int(maxX) + 1) - boxLeft;
        boxH = std::min(kScreenH, int(maxY) + 1) - boxTop;
    }
    static uint32_t& Pixel(vorn::MemImg* m, int x, int y) {
        return reinterpret_cast<uint32_t*>(m->Pixels + size_t(y) * m->Pitch)[x];
    }
};

Scene& Data() {
    static Scene* scene = new Scene(256, 256);
    return *scene;
}

Scene& Wide() {
    static Scene* scene = new Scene(16384, 64);
    return *scene;
}

// The pixels the draw covers: the turned rectangle, within the screen.
void Done(benchmark::State& state, const Scene& d) {
    benchmark::DoNotOptimize(d.screen.Pixels);
    benchmark::ClobberMemory();
    const double covered = std::min(double(d.w) * d.h * kScale * kScale, double(d.boxW) * d.boxH);
    state.counters["Mpixel/s"] =
        benchmark::Counter(covered / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

vorn::SoftDrawState AlphaState() {
    vorn::SoftDrawState s;
    s.BlendMode = vorn::kBlendNone;  // the picture's own alpha, transparency on
    return s;
}

void Rota(benchmark::State& state, Scene& d) {
    const vorn::SoftDrawState s = AlphaState();
    for (auto _ : state)
        vorn::DrawMemImgRota(s, &d.screen, &d.picture, kCx, kCy, kAngle, kScale, 1, 0, nullptr);
    Done(state, d);
}

void PixmanOver(benchmark::State& state, Scene& d) {
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, d.pixmanPicture, nullptr, d.pixmanScreen,
                                 d.boxLeft, d.boxTop, 0, 0, d.boxLeft, d.boxTop, d.boxW, d.boxH);
    Done(state, d);
}

void BM_RotaAlpha(benchmark::State& state) {
    Rota(state, Data());
}

void BM_QuadAlpha(benchmark::State& state) {
    Scene& d = Data();
    const vorn::SoftDrawState s = AlphaState();
    for (auto _ : state) vorn::DrawMemImgModi(s, &d.screen, &d.picture, d.corners, 1, nullptr);
    Done(state, d);
}

void BM_RotaPixmanOver(benchmark::State& state) {
    PixmanOver(state, Data());
}

void BM_RotaAlphaWide(benchmark::State& state) {
    Rota(state, Wide());
}

void BM_RotaPixmanOverWide(benchmark::State& state) {
    PixmanOver(state, Wide());
}

BENCHMARK(BM_RotaAlpha);
BENCHMARK(BM_QuadAlpha);
BENCHMARK(BM_RotaPixmanOver);
BENCHMARK(BM_RotaAlphaWide);
BENCHMARK(BM_RotaPixmanOverWide);

VORN_BENCH_RATIO(
    "BM_RotaAlpha", "BM_RotaPixmanOver",
    "256x256 alpha picture turned 30 degrees, scaled 1.5, onto 640x480, vs pixman OVER nearest");
VORN_BENCH_RATIO("BM_QuadAlpha", "BM_RotaPixmanOver",
                 "the same picture as two textured triangles vs pixman OVER nearest");
VORN_BENCH_RATIO("BM_RotaAlphaWide", "BM_RotaPixmanOverWide",
                 "16384x64 alpha picture (tiled positions), the same turn, vs pixman OVER nearest");

}  // namespace
