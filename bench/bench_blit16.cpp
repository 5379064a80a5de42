// The 16-bit half of bench_blit (linked into the same program, so its ratios
// print in the same run as the 32-bit ones): the unscaled blit onto a 565
// screen against pixman on r5g6b5 pictures of the same pixels (speed only:
// its rounding differs), and the filled box against pixman's solid fill.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/blit_loops.h"
#include "bench/support/ratio.h"
#include "media/image/mem_img.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"

namespace {

// Times copies, blends, keyed tiles and box fills on a 565 screen, plus box fills on a 32-bit one.
// A single Scene16, built by the first Data() call, holds the pictures, and the BM_ functions feed
// them to the common screen loops or to the tile and fill loops here. The 565 screen is both the
// blit destination and pixman's, and it keeps its contents from one benchmark to the next. Where
// there is no pixman counterpart, as for keyed tiles, the ratio is against the same benchmark at
// the plain level.
constexpr int kW = 640, kH = 480, kTile = 32, kTiles = 2400;
constexpr uint32_t kKey = 0xF81F;

struct Image565 {
    vorn::MemImg image{};
    pixman_image_t* pixman = nullptr;
    // The format is a parameter because the 32-bit fill target uses this struct too.
    Image565(int w, int h, int format, bool alpha) {
        vorn::CreateMemImg(&image, w, h, -1, kKey, format, 0, alpha, 0);
    }
    ~Image565() {
        if (pixman) pixman_image_unref(pixman);
        vorn::ReleaseMemImg(&image);
    }
    // Returns bytes, since the pixel size varies: two bytes in plain 565, four in the 565 picture
    // with alpha and in the 32-bit one.
    uint8_t* Row(int y) { return image.Pixels + size_t(y) * image.Pitch; }
    // Only for pictures with two-byte pixels. There is no bounds check, so x and y must lie inside
    // the picture.
    void Set16(int x, int y, uint16_t v) { std::memcpy(Row(y) + 2 * x, &v, 2); }
};

struct Scene16 {
    Image565 screen{kW, kH, vorn::kMemImg565, false}, opaque{kW, kH, vorn::kMemImg565, false};
    Image565 alpha{kW, kH, vorn::kMemImg565, true}, keyTile{kTile, kTile, vorn::kMemImg565, false};
    // Left unfilled by the constructor, as only the fill benchmarks use it and they overwrite it
    // whole.
    Image565 screen32{kW, kH, vorn::kMemImgXrgb32, false};
    std::vector<uint32_t> premultiplied;  // the alpha source as a8r8g8b8
    // Points into premultiplied, so that vector must keep its storage once this is created.
    pixman_image_t* alphaPixman = nullptr;
    pixman_image_t* half = nullptr;  // solid mask of alpha 160

    Scene16() {
        std::mt19937 rng(16);
        for (Image565* p : {&screen, &opaque})
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) p->Set16(x, y, uint16_t(rng()));
        premultiplied.resize(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Mostly opaque or clear with soft edges, as sprites are.
                const uint32_t r = rng() % 8, a = r < 3 ? 255 : r < 6 ? 0 : rng() % 256;
                // One pixel is a 32-bit word with the 565 colour in the low half and alpha in bits
                // 16 to 23. Of the eight values of r, three give alpha 255, three give 0 and two a
                // random one.
                const uint32_t c = rng() & 0xFFFF, word = c | a << 16;
                // The step is 4 bytes per pixel, so Set16 with its step of 2 would not do here.
                std::memcpy(alpha.Row(y) + 4 * x, &word, 4);
                // Widens each channel by shifting alone, so the low bits stay zero: full red 31
                // becomes 248 and full green 63 becomes 252.
                const uint32_t r8 = (c >> 11) << 3, g8 = ((c >> 5) & 63) << 2, b8 = (c & 31) << 3;
                // Built from the same colour and alpha as the word above, so both libraries blend
                // the same picture. Red 248 at alpha 128 gives 31744 / 255 = 124.
                premultiplied[size_t(y) * kW + x] =
                    a << 24 | (r8 * a / 255) << 16 | (g8 * a / 255) << 8 | b8 * a / 255;
            }
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                const int dx = 2 * x - kTile + 1, dy = 2 * y - kTile + 1;
                // The remainder runs from 0 to 0xF81E, so a pixel inside the circle can never
                // equal the key and punch a hole in the sprite.
                keyTile.Set16(x, y,
                              dx * dx + dy * dy < kTile * kTile ? uint16_t(rng() % kKey) : kKey);
            }
        // Only these two need a 565 view. The others keep a null pointer, which the destructor
        // checks for.
        for (Image565* p : {&screen, &opaque})
            p->pixman = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                 reinterpret_cast<uint32_t*>(p->image.Pixels),
                                                 p->image.Pitch);
        alphaPixman =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, premultiplied.data(), kW * 4);
        // 160 * 257 = 0xA0A0, the 16-bit form of the 160 that BM_Screen565Opacity passes as its
        // parameter.
        pixman_color_t c{0, 0, 0, 160 * 257};
        half = pixman_image_create_solid_fill(&c);
    }
};

Scene16& Data() {
    // The heap object is never deleted, so no picture is released while a benchmark could still
    // use it.
    static Scene16* scene = new Scene16;
    return *scene;
}

void Done(benchmark::State& state, int pixels) {
    benchmark::DoNotOptimize(Data().screen.image.Pixels);
    benchmark::ClobberMemory();
    // Expects the pixels of one iteration, as the library scales by iterations itself. The 0
    // stored inside a loop is replaced by the call after it.
    state.counters["Mpixel/s"] =
        benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void Blit(benchmark::State& state, int mode, int param, int trans, Image565& src) {
    // Fields other than mode and parameter keep their defaults, MmxFlag included, whereas the
    // 32-bit benchmarks set that flag themselves.
    vorn::SoftDrawState s;
    s.BlendMode = mode;
    s.BlendParam = param;
    vorn::bench::ScreenDraw(state, s, &Data().screen.image, &src.image, trans);
}

void Composite(benchmark::State& state, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask) {
    vorn::bench::ScreenComposite(state, op, src, mask, Data().screen.pixman);
}

using vorn::bench::AtLevel;

void BM_Screen565Copy(benchmark::State& state) {
    Blit(state, 0, 0, 0, Data().opaque);
}
void BM_Screen565Memcpy(benchmark::State& state) {
    Scene16& d = Data();
    for (auto _ : state) {
        // Going by Pitch copies any row padding too, so this holds for whatever pitch the two
        // equally sized pictures share.
        std::memcpy(d.screen.image.Pixels, d.opaque.image.Pixels,
                    size_t(d.screen.image.Pitch) * kH);
        Done(state, 0);
    }
    Done(state, kW * kH);
}
void BM_Screen565AlphaBlend(benchmark::State& state) {
    Blit(state, 0, 0, 1, Data().alpha);
}
void BM_Screen565AlphaBlendPlain(benchmark::State& state) {
    AtLevel(state, vorn::kBlitPlain, BM_Screen565AlphaBlend);
}
void BM_Screen565PixmanOver(benchmark::State& state) {
    Composite(state, PIXMAN_OP_OVER, Data().alphaPixman, nullptr);
}
void BM_Screen565Opacity(benchmark::State& state) {
    Blit(state, 1, 160, 0, Data().opaque);
}
void BM_Screen565OpacityPlain(benchmark::State& state) {
    AtLevel(state, vorn::kBlitPlain, BM_Screen565Opacity);
}
void BM_Screen565PixmanOverMask(benchmark::State& state) {
    Composite(state, PIXMAN_OP_OVER, Data().opaque.pixman, Data().half);
}
void BM_Screen565Add(benchmark::State& state) {
    Blit(state, 2, 255, 0, Data().opaque);
}
void BM_Screen565PixmanAdd(benchmark::State& state) {
    Composite(state, PIXMAN_OP_ADD, Data().opaque.pixman, nullptr);
}

void BM_Tile565Keyed(benchmark::State& state) {
    Scene16& d = Data();
    const vorn::SoftDrawState s;
    for (auto _ : state) {
        // The screen has 20 by 15 cells: tile 345 goes to column 345 % 20 = 5 and row 17 % 15 = 2,
        // so to (160, 64). The full set passes over the screen eight times.
        for (int i = 0; i < kTiles; ++i)
            vorn::DrawMemImg(s, &d.screen.image, &d.keyTile.image, (i % (kW / kTile)) * kTile,
                             (i / (kW / kTile)) % (kH / kTile) * kTile, 1, nullptr);
        Done(state, 0);
    }
    Done(state, kTiles * kTile * kTile);
}
void BM_Tile565KeyedPlain(benchmark::State& state) {
    AtLevel(state, vorn::kBlitPlain, BM_Tile565Keyed);
}

// Filled boxes over the whole screen, a few colours in turn.
void FillBox(benchmark::State& state, Image565& screen) {
    const vorn::SoftDrawState s;
    uint32_t colour = 0;
    for (auto _ : state) {
        // The colour changes before each fill, so no two successive fills write the same value.
        // The unsigned sum simply wraps on overflow.
        vorn::FillBoxMemImg(s, &screen.image, nullptr, colour += 0x01020301);
        Done(state, 0);
    }
    Done(state, kW * kH);
}
void PixmanFill(benchmark::State& state, Image565& screen, int bpp) {
    uint32_t colour = 0;
    for (auto _ : state) {
        // pixman_fill counts its stride in 32-bit words, hence the division: a pitch of 1,280
        // bytes is 320 words. The colour steps match those in FillBox. At 16 bits per pixel only
        // the low half of the colour is used.
        pixman_fill(reinterpret_cast<uint32_t*>(screen.image.Pixels), screen.image.Pitch / 4, bpp,
                    0, 0, kW, kH, colour += 0x01020301);
        Done(state, 0);
    }
    Done(state, kW * kH);
}
void BM_FillBox565(benchmark::State& state) {
    FillBox(state, Data().screen);
}
void BM_PixmanFill565(benchmark::State& state) {
    // The depth must agree with the picture's format, since pixman_fill sees only raw memory.
    PixmanFill(state, Data().screen, 16);
}
void BM_FillBox32(benchmark::State& state) {
    FillBox(state, Data().screen32);
}
void BM_PixmanFill32(benchmark::State& state) {
    PixmanFill(state, Data().screen32, 32);
}

BENCHMARK(BM_Screen565Copy);
BENCHMARK(BM_Screen565Memcpy);
BENCHMARK(BM_Screen565AlphaBlend);
BENCHMARK(BM_Screen565AlphaBlendPlain);
BENCHMARK(BM_Screen565PixmanOver);
BENCHMARK(BM_Screen565Opacity);
BENCHMARK(BM_Screen565OpacityPlain);
BENCHMARK(BM_Screen565PixmanOverMask);
BENCHMARK(BM_Screen565Add);
BENCHMARK(BM_Screen565PixmanAdd);
BENCHMARK(BM_Tile565Keyed);
BENCHMARK(BM_Tile565KeyedPlain);
BENCHMARK(BM_FillBox565);
BENCHMARK(BM_PixmanFill565);
BENCHMARK(BM_FillBox32);
BENCHMARK(BM_PixmanFill32);

VORN_BENCH_RATIO("BM_Screen565Copy", "BM_Screen565Memcpy", "565 640x480 opaque copy vs memcpy");
VORN_BENCH_RATIO("BM_Screen565AlphaBlend", "BM_Screen565PixmanOver",
                 "565 640x480 alpha-channel blend vs pixman OVER a8r8g8b8 onto r5g6b5");
// Both sides run the same loop on the same pictures, so the ratio shows the gain of the vector
// code alone.
VORN_BENCH_RATIO("BM_Screen565AlphaBlend", "BM_Screen565AlphaBlendPlain",
                 "565 640x480 alpha-channel blend, vector vs plain loops");
VORN_BENCH_RATIO("BM_Screen565Opacity", "BM_Screen565PixmanOverMask",
                 "565 640x480 blend at parameter 160 vs pixman OVER r5g6b5, solid mask");
VORN_BENCH_RATIO("BM_Screen565Opacity", "BM_Screen565OpacityPlain",
                 "565 640x480 blend at parameter 160, vector vs plain loops");
VORN_BENCH_RATIO("BM_Screen565Add", "BM_Screen565PixmanAdd",
                 "565 640x480 add (pairs) vs pixman ADD r5g6b5");
VORN_BENCH_RATIO("BM_Tile565Keyed", "BM_Tile565KeyedPlain",
                 "565 2400 32x32 colour-keyed tiles, vector vs plain loops");
VORN_BENCH_RATIO("BM_FillBox565", "BM_PixmanFill565", "565 640x480 filled box vs pixman_fill");
VORN_BENCH_RATIO("BM_FillBox32", "BM_PixmanFill32", "32-bit 640x480 filled box vs pixman_fill");

}  // namespace
