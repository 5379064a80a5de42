// The scaled blit at display scale 2 (linked into bench_blit, so its ratios
// print in the same run as the unscaled ones): a 320x240 picture doubled
// onto a 640x480 screen, opaque and alpha-blended, against pixman's
// nearest-filter scaled composite of the same pictures (speed only: its
// rounding differs); and the tile benchmark's 2,400 32x32 tiles drawn at
// twice their size, against the same tiles unscaled and against tiles
// doubled beforehand drawn unscaled.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/blit_loops.h"
#include "bench/support/ratio.h"
#include "media/image/mem_img.h"
#include "media/softrender/soft_render.h"

namespace {

// Times pictures and tiles drawn at twice their size onto a shared 640x480 screen. The Scene holds
// half-size sources, and pixman views of them carry the doubling as a transform, while
// DrawMemImgExtend gets it from a destination rectangle twice the source size. Full-screen draws
// go through ScreenDouble and tiles through TilesDouble. Three ratios name benchmarks registered
// in bench_blit.cpp, so they need those to be in the same run.
constexpr int kW = 640, kH = 480, kTile = 32, kTiles = 2400;
constexpr uint32_t kKey = 0x00FF00FF;

struct Image32 {
    vorn::MemImg image{};
    std::vector<uint32_t> premultiplied;
    pixman_image_t* pixman = nullptr;
    Image32(int w, int h, bool alpha) {
        vorn::CreateMemImg(&image, w, h, -1, kKey, vorn::kMemImgXrgb32, 0, alpha, 0);
    }
    ~Image32() {
        // The view has to go before the pixels it points at.
        if (pixman) pixman_image_unref(pixman);
        vorn::ReleaseMemImg(&image);
    }
    uint32_t* Row(int y) {
        return reinterpret_cast<uint32_t*>(image.Pixels + size_t(y) * image.Pitch);
    }
    // The pixman view, doubled with the nearest filter when `scale`: x8r8g8b8
    // over our pixels, or a8r8g8b8 over a premultiplied copy.
    void MakePixman(bool alpha, bool scale) {
        const int w = image.Width, h = image.Height;
        if (alpha) {
            // Only alpha pictures need the copy. It must not be resized later, because the view
            // holds its address.
            premultiplied.resize(size_t(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = Row(y)[x], a = p >> 24;
                    uint32_t out = a << 24;
                    // Scales the channel by alpha and rounds down: 255 at alpha 100 stays exactly
                    // 100, while 200 at alpha 100 gives 20000 / 255 = 78.
                    for (int c = 0; c < 3; ++c) out |= (((p >> (8 * c)) & 0xFF) * a / 255) << (8 * c);
                    premultiplied[size_t(y) * w + x] = out;
                }
        }
        pixman = alpha ? pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4)
                       : pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, Row(0), image.Pitch);
        if (scale) {
            pixman_transform_t t;
            // A pixman transform maps destination to source, so 0.5 enlarges by two: the centres
            // of destination pixels 0 and 1 map to 0.25 and 0.75, both in source pixel 0, and that
            // of pixel 2 maps to 1.25, in source pixel 1.
            pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
            // pixman copies the matrix, so the local may go out of scope.
            pixman_image_set_transform(pixman, &t);
            // Nearest picks one source pixel without mixing neighbours, so each one becomes a
            // plain 2x2 block.
            pixman_image_set_filter(pixman, PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
    }
};

struct Scene {
    Image32 screen{kW, kH, false};
    Image32 opaque{kW / 2, kH / 2, false}, alpha{kW / 2, kH / 2, true};
    Image32 keyTile{kTile, kTile, false}, alphaTile{kTile, kTile, true};
    // Four times the pixels of keyTile, so that an unscaled draw yields the same output as the
    // doubled one.
    Image32 keyTile64{2 * kTile, 2 * kTile, false};  // keyTile doubled beforehand

    Scene() {
        std::mt19937 rng(22);
        for (Image32* p : {&screen, &opaque})
            for (int y = 0; y < p->image.Height; ++y)
                for (int x = 0; x < p->image.Width; ++x) p->Row(y)[x] = rng();
        // Mostly opaque or clear with soft edges, as sprites are.
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x) {
                // Three of the eight values of r give alpha 255, three give 0 and two a random
                // alpha, so about three quarters of the pixels are fully opaque or clear.
                const uint32_t r = rng() % 8, a = r < 3 ? 255 : r < 6 ? 0 : rng() % 256;
                alpha.Row(y)[x] = (rng() & 0xFFFFFF) | a << 24;
            }
        // Round sprites: the key (or alpha 0) outside, opaque inside.
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                // Distances are in half pixels from the tile centre, so the limit of 32 stands for
                // a radius of 16 pixels.
                const int dx = 2 * x - kTile + 1, dy = 2 * y - kTile + 1;
                const bool inside = dx * dx + dy * dy < kTile * kTile;
                const uint32_t c = rng() & 0x00FFFFFF;
                keyTile.Row(y)[x] = inside ? c : kKey;
                alphaTile.Row(y)[x] = inside ? c | 0xFF000000 : c;
            }
        // Must follow the loop that fills keyTile. Halving the coordinates repeats each pixel:
        // columns 62 and 63 both read column 31.
        for (int y = 0; y < 2 * kTile; ++y)
            for (int x = 0; x < 2 * kTile; ++x) keyTile64.Row(y)[x] = keyTile.Row(y / 2)[x / 2];
        // The screen is the destination, so its view stays unscaled; only the sources get the
        // transform. The tiles have no pixman benchmark here and so no view.
        screen.MakePixman(false, false);
        opaque.MakePixman(false, true);
        alpha.MakePixman(true, true);
    }
};

Scene& Data() {
    // Built on the first call and kept until the process ends.
    static Scene* scene = new Scene;
    return *scene;
}

void ScreenDouble(benchmark::State& state, int mode, int param, int trans, Image32& src) {
    Scene& d = Data();
    vorn::SoftDrawState s;
    s.BlendMode = mode;
    s.BlendParam = param;
    // Right and bottom are exclusive edges. Against a 320x240 source this rectangle gives a factor
    // of two both ways.
    const vorn::Rect rect{0, 0, kW, kH};
    for (auto _ : state) {
        vorn::DrawMemImgExtend(s, &d.screen.image, &src.image, &rect, trans, nullptr);
        // Zero pixels are reported inside the loop, and the real count for one iteration only
        // after it.
        vorn::bench::CountPixels(state, d.screen.image.Pixels, 0);
    }
    vorn::bench::CountPixels(state, d.screen.image.Pixels, kW * kH);
}

void BM_Extend2xOpaque(benchmark::State& state) {
    ScreenDouble(state, 0, 0, 0, Data().opaque);
}
void BM_Extend2xOpaquePlain(benchmark::State& state) {
    vorn::bench::AtLevel(state, vorn::kBlitPlain, BM_Extend2xOpaque);
}
void BM_Extend2xPixmanSrc(benchmark::State& state) {
    // SRC replaces the destination without reading it, which matches an opaque draw.
    vorn::bench::ScreenComposite(state, PIXMAN_OP_SRC, Data().opaque.pixman, nullptr,
                                 Data().screen.pixman);
}
void BM_Extend2xAlpha(benchmark::State& state) {
    ScreenDouble(state, 0, 0, 1, Data().alpha);
}
void BM_Extend2xAlphaPlain(benchmark::State& state) {
    vorn::bench::AtLevel(state, vorn::kBlitPlain, BM_Extend2xAlpha);
}
void BM_Extend2xPixmanOver(benchmark::State& state) {
    vorn::bench::ScreenComposite(state, PIXMAN_OP_OVER, Data().alpha.pixman, nullptr,
                                 Data().screen.pixman);
}
void BM_Extend2xOpacity(benchmark::State& state) {
    // Has no pixman peer here; its ratio is against the unscaled blend at the same parameter.
    ScreenDouble(state, 1, 160, 0, Data().opaque);
}

BENCHMARK(BM_Extend2xOpaque);
BENCHMARK(BM_Extend2xOpaquePlain);
BENCHMARK(BM_Extend2xPixmanSrc);
BENCHMARK(BM_Extend2xAlpha);
BENCHMARK(BM_Extend2xAlphaPlain);
BENCHMARK(BM_Extend2xPixmanOver);
BENCHMARK(BM_Extend2xOpacity);

// 2,400 tiles doubled to 64x64, row by row over the screen's 10x7 cells.
void TilesDouble(benchmark::State& state, int trans, Image32& tile) {
    Scene& d = Data();
    const vorn::SoftDrawState s;
    for (auto _ : state) {
        for (int i = 0; i < kTiles; ++i) {
            // Ten 64-pixel columns fill the width, but only seven rows fit: they end at 448, and
            // an eighth would reach 512, past the 480 lines. Tile 75 lands in column 5 and row 7 %
            // 7 = 0, so at (320, 0).
            const int x = (i % 10) * 2 * kTile, y = (i / 10) % 7 * 2 * kTile;
            const vorn::Rect rect{x, y, x + 2 * kTile, y + 2 * kTile};
            vorn::DrawMemImgExtend(s, &d.screen.image, &tile.image, &rect, trans, nullptr);
        }
        vorn::bench::CountPixels(state, d.screen.image.Pixels, 0);
    }
    // The factor 4 is for doubling both ways: 2,400 * 4 * 1,024 = 9,830,400 output pixels per
    // iteration.
    vorn::bench::CountPixels(state, d.screen.image.Pixels, kTiles * 4 * kTile * kTile);
}

void BM_ExtendTileKeyed2x(benchmark::State& state) {
    TilesDouble(state, 1, Data().keyTile);
}
// The same pixels drawn unscaled from tiles doubled beforehand.
void BM_ExtendTileKeyed64(benchmark::State& state) {
    Scene& d = Data();
    const vorn::SoftDrawState s;
    for (auto _ : state) {
        // Uses the same cells as TilesDouble, so the two differ only in whether scaling happens
        // during the draw.
        for (int i = 0; i < kTiles; ++i)
            vorn::DrawMemImg(s, &d.screen.image, &d.keyTile64.image, (i % 10) * 2 * kTile,
                             (i / 10) % 7 * 2 * kTile, 1, nullptr);
        vorn::bench::CountPixels(state, d.screen.image.Pixels, 0);
    }
    vorn::bench::CountPixels(state, d.screen.image.Pixels, kTiles * 4 * kTile * kTile);
}
void BM_ExtendTileAlpha2x(benchmark::State& state) {
    TilesDouble(state, 1, Data().alphaTile);
}

BENCHMARK(BM_ExtendTileKeyed2x);
BENCHMARK(BM_ExtendTileKeyed64);
BENCHMARK(BM_ExtendTileAlpha2x);

VORN_BENCH_RATIO("BM_Extend2xOpaque", "BM_Extend2xPixmanSrc",
                 "320x240 doubled onto 640x480, opaque, vs pixman SRC nearest");
VORN_BENCH_RATIO("BM_Extend2xAlpha", "BM_Extend2xPixmanOver",
                 "320x240 doubled onto 640x480, alpha channel, vs pixman OVER nearest");
VORN_BENCH_RATIO("BM_Extend2xOpaque", "BM_Extend2xOpaquePlain",
                 "320x240 doubled, opaque, vector vs plain loops");
VORN_BENCH_RATIO("BM_Extend2xAlpha", "BM_Extend2xAlphaPlain",
                 "320x240 doubled, alpha channel, vector vs plain loops");
// Both sides write 307,200 pixels per iteration, so the ratio shows the cost of scaling.
VORN_BENCH_RATIO("BM_Extend2xOpacity", "BM_ScreenOpacity",
                 "320x240 doubled at parameter 160 vs 640x480 unscaled");
// The tile count is equal but the doubled side covers four times the pixels, so a ratio of time
// per iteration includes that extra area.
VORN_BENCH_RATIO("BM_ExtendTileKeyed2x", "BM_TileKeyed",
                 "2400 colour-keyed tiles doubled vs the same tiles unscaled");
VORN_BENCH_RATIO("BM_ExtendTileKeyed2x", "BM_ExtendTileKeyed64",
                 "2400 colour-keyed tiles doubled vs 64x64 tiles unscaled (same pixels)");
VORN_BENCH_RATIO("BM_ExtendTileAlpha2x", "BM_TileAlphaBlend",
                 "2400 alpha-channel tiles doubled vs the same tiles unscaled");

}  // namespace
