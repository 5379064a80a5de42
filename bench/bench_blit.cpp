// The unscaled blit on 32-bit images, full screen (640x480) and as 32x32 map
// tiles (2,400 per iteration, a busy map frame, placed over a 640x480
// screen). Peers in the same run: memcpy of the same bytes, pixman's OVER on
// the same pictures premultiplied (speed only: its rounding differs), and
// pixman's ADD.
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

// Times full-screen and tile draws onto one shared 32-bit screen, and sets them against memcpy,
// pixman or a lower instruction-set level. Data() builds the Scene on first use; the BM_ functions
// pick a source picture from it and hand mode, parameter and transparency numbers to a few common
// loops. Those loops draw into Data().screen, which no benchmark resets, so a blend reads whatever
// earlier draws left there. Done turns the pixels of one iteration into a rate. The ratio entries
// at the end refer to benchmarks by name, so renaming a benchmark means renaming it there too.
constexpr int kScreenW = 640, kScreenH = 480, kTile = 32, kTileBlits = 2400;
constexpr uint32_t kKey = 0x00FF00FF;

// A 32-bit MemImg with its own pixels, and a pixman image over the same
// pixels (premultiplied copy for the alpha pictures).
struct Picture {
    vorn::MemImg image{};
    std::vector<uint32_t> premultiplied;
    // Stays null until MakePixman runs. keyTile never gets a view, so the destructor has to test
    // for null.
    pixman_image_t* pixman = nullptr;

    Picture(int w, int h, bool alpha) {
        vorn::CreateMemImg(&image, w, h, -1, kKey, vorn::kMemImgXrgb32, 0, alpha, 0);
    }
    ~Picture() {
        // The view goes first because it borrows the pixels instead of owning them; the other
        // order would leave it pointing at released memory.
        if (pixman) pixman_image_unref(pixman);
        vorn::ReleaseMemImg(&image);
    }
    uint32_t* Row(int y) {
        // Pitch counts bytes, so the row offset is added before the cast to 32-bit pixels.
        return reinterpret_cast<uint32_t*>(image.Pixels + size_t(y) * image.Pitch);
    }
    // The pixman view: x8r8g8b8 over our pixels, or a8r8g8b8 over a
    // premultiplied copy.
    void MakePixman(bool alpha) {
        if (!alpha) {
            // This view shares memory with the MemImg, which is what lets both libraries draw into
            // the same screen.
            pixman = pixman_image_create_bits(PIXMAN_x8r8g8b8, image.Width, image.Height,
                                              reinterpret_cast<uint32_t*>(image.Pixels),
                                              image.Pitch);
            return;
        }
        // pixman keeps the pointer to this buffer, so the vector must not be resized again while
        // the view exists.
        premultiplied.resize(size_t(image.Width) * image.Height);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                uint32_t p = Row(y)[x], a = p >> 24, out = a << 24;
                // Each colour channel is scaled by alpha and the fraction dropped: 200 at alpha
                // 128 gives 25600 / 255 = 100. Alpha 255 leaves a channel as it is, alpha 0 clears
                // it.
                for (int c = 0; c < 3; ++c) out |= (((p >> (8 * c)) & 0xFF) * a / 255) << (8 * c);
                premultiplied[size_t(y) * image.Width + x] = out;
            }
        pixman = pixman_image_create_bits(PIXMAN_a8r8g8b8, image.Width, image.Height,
                                          premultiplied.data(), image.Width * 4);
    }
};

struct Scene {
    Picture screen{kScreenW, kScreenH, false};
    Picture opaque{kScreenW, kScreenH, false}, alpha{kScreenW, kScreenH, true};
    Picture opaqueTile{kTile, kTile, false}, alphaTile{kTile, kTile, true};
    Picture keyTile{kTile, kTile, false}, keyAlphaTile{kTile, kTile, true};
    vorn::MemImg graph{};              // blend graph of a screen transition
    pixman_image_t* graphMask = nullptr;  // the same bytes as an a8 mask
    pixman_image_t* half = nullptr;       // solid mask of alpha 160

    Scene() {
        // The fixed seed gives the same pixels in every run, so timings that depend on the data
        // stay comparable.
        std::mt19937 rng(5);
        // All 32 bits are random. In the alpha pictures this spreads alpha evenly over 0 to 255,
        // so few pixels are fully clear or opaque; in the others the top byte is noise that
        // x8r8g8b8 ignores.
        for (Picture* p : {&screen, &opaque, &alpha, &opaqueTile, &alphaTile})
            for (int y = 0; y < p->image.Height; ++y)
                for (int x = 0; x < p->image.Width; ++x) p->Row(y)[x] = rng();
        // A round sprite: the key (or alpha 0) outside, opaque inside, as the
        // objects on a map layer are.
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                // Doubled coordinates put the centre between pixels 15 and 16 without fractions:
                // dx and dy run over the odd numbers from -31 to 31. The corner gives 961 + 961 =
                // 1922, not below 1024, so it is outside; x = 0, y = 15 gives 961 + 1 = 962, so it
                // is inside.
                int dx = 2 * x - kTile + 1, dy = 2 * y - kTile + 1;
                bool inside = dx * dx + dy * dy < kTile * kTile;
                // One colour is drawn for both tiles, so the keyed blit and pixman's OVER work on
                // the same sprite.
                uint32_t c = rng() & 0x00FFFFFF;
                keyTile.Row(y)[x] = inside ? c : kKey;
                keyAlphaTile.Row(y)[x] = inside ? c | 0xFF000000 : c;
            }
        // The views come after the fill because MakePixman(true) copies the pixels at this moment;
        // a later change to an alpha picture would not reach its copy.
        screen.MakePixman(false);
        opaque.MakePixman(false);
        alpha.MakePixman(true);
        opaqueTile.MakePixman(false);
        alphaTile.MakePixman(true);
        keyAlphaTile.MakePixman(true);
        vorn::CreateMemImg(&graph, kScreenW, kScreenH, -1, 0, vorn::kMemImgByte, 0, 0, 0);
        // A diagonal ramp: 0 at the top left, and (639 + 479) * 255 / 1120 = 254 at the bottom
        // right, so 255 does not occur. Indexing goes by Pitch, since a row may be longer than its
        // width.
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                graph.Pixels[y * graph.Pitch + x] = uint8_t((x + y) * 255 / (kScreenW + kScreenH));
        // pixman takes the stride in bytes and needs a multiple of four even for one-byte pixels.
        graphMask = pixman_image_create_bits(PIXMAN_a8, kScreenW, kScreenH,
                                             reinterpret_cast<uint32_t*>(graph.Pixels), graph.Pitch);
        // pixman colours have 16 bits per channel; multiplying by 257 repeats the byte, so 160
        // (0xA0) becomes 0xA0A0. It has to match the BlendParam of 160 that the opacity benchmark
        // uses.
        pixman_color_t c{0, 0, 0, 160 * 257};
        half = pixman_image_create_solid_fill(&c);
    }
};

Scene& Data() {
    // Built once and never deleted, so the pictures and views stay valid until the process ends.
    // The benchmarks first call Data() ahead of their timed loops, which keeps the building out of
    // the timing.
    static Scene* scene = new Scene;
    return *scene;
}

vorn::SoftDrawState State(int mode, int param) {
    vorn::SoftDrawState s;
    s.BlendMode = mode;
    s.BlendParam = param;
    // Set by default; BM_ScreenAddPacked is the one benchmark here that turns it off, through
    // ScreenBlit.
    s.MmxFlag = 1;
    return s;
}

void Done(benchmark::State& state, int pixelsPerIteration) {
    // These two calls make the compiler assume the screen is read, so it cannot drop the drawing
    // as dead stores.
    benchmark::DoNotOptimize(Data().screen.image.Pixels);
    benchmark::ClobberMemory();
    // The library multiplies this value by the iteration count and divides by the time, so it must
    // be the pixels of one iteration: a full screen is 0.3072. Loops pass 0 while running, and the
    // call after the loop overwrites that with the real count.
    state.counters["Mpixel/s"] = benchmark::Counter(pixelsPerIteration / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// Full screen.

void ScreenBlit(benchmark::State& state, int mode, int param, int trans, int mmx, Picture& src) {
    vorn::SoftDrawState s = State(mode, param);
    s.MmxFlag = mmx;
    vorn::bench::ScreenDraw(state, s, &Data().screen.image, &src.image, trans);
}

void Composite(benchmark::State& state, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask) {
    vorn::bench::ScreenComposite(state, op, src, mask, Data().screen.pixman);
}

void BM_ScreenCopy(benchmark::State& state) {
    ScreenBlit(state, 0, 0, 0, 1, Data().opaque);
}
void BM_ScreenMemcpy(benchmark::State& state) {
    Scene& d = Data();
    for (auto _ : state) {
        // A single block of 640 * 480 * 4 = 1,228,800 bytes, which relies on a pitch of exactly
        // 2,560 bytes in both pictures.
        std::memcpy(d.screen.image.Pixels, d.opaque.image.Pixels, size_t(kScreenW) * kScreenH * 4);
        Done(state, 0);
    }
    Done(state, kScreenW * kScreenH);
}
void BM_ScreenAlphaBlend(benchmark::State& state) {
    // trans is 1 here and in the keyed tile benchmark; the picture passed decides whether alpha or
    // the colour key is exercised.
    ScreenBlit(state, 0, 0, 1, 1, Data().alpha);
}
// The same at the lower instruction-set levels: what AVX2 gains.
using vorn::bench::AtLevel;
void BM_ScreenAlphaBlendSse2(benchmark::State& state) {
    // AtLevel gets the base benchmark itself, so both levels time the same loop over the same
    // pictures.
    AtLevel(state, vorn::kBlitSse2, BM_ScreenAlphaBlend);
}
void BM_ScreenAlphaBlendPlain(benchmark::State& state) {
    AtLevel(state, vorn::kBlitPlain, BM_ScreenAlphaBlend);
}
void BM_ScreenAlphaBlendParam(benchmark::State& state) {
    ScreenBlit(state, 1, 160, 1, 1, Data().alpha);
}
void BM_ScreenPixmanOver(benchmark::State& state) {
    Composite(state, PIXMAN_OP_OVER, Data().alpha.pixman, nullptr);
}
void BM_ScreenOpacity(benchmark::State& state) {
    ScreenBlit(state, 1, 160, 0, 1, Data().opaque);
}
void BM_ScreenPixmanOverMask(benchmark::State& state) {
    Composite(state, PIXMAN_OP_OVER, Data().opaque.pixman, Data().half);
}
void BM_ScreenTransition(benchmark::State& state) {
    Scene& d = Data();
    const vorn::SoftDrawState s = State(0, 0);
    for (auto _ : state) {
        // Drawn directly because ScreenBlit has no argument for a blend graph.
        vorn::DrawMemImg(s, &d.screen.image, &d.opaque.image, 0, 0, 0, &d.graph);
        Done(state, 0);
    }
    Done(state, kScreenW * kScreenH);
}
void BM_ScreenPixmanOverA8(benchmark::State& state) {
    Composite(state, PIXMAN_OP_OVER, Data().opaque.pixman, Data().graphMask);
}
void BM_ScreenAdd(benchmark::State& state) {
    ScreenBlit(state, 2, 255, 0, 1, Data().opaque);
}
void BM_ScreenAddPacked(benchmark::State& state) {
    // Differs from BM_ScreenAdd only in the last number, which clears MmxFlag.
    ScreenBlit(state, 2, 255, 0, 0, Data().opaque);
}
void BM_ScreenPixmanAdd(benchmark::State& state) {
    Composite(state, PIXMAN_OP_ADD, Data().opaque.pixman, nullptr);
}
void BM_ScreenSub(benchmark::State& state) {
    ScreenBlit(state, 3, 255, 0, 1, Data().opaque);
}
void BM_ScreenMultiply(benchmark::State& state) {
    ScreenBlit(state, 4, 0, 0, 1, Data().opaque);
}
void BM_ScreenBright(benchmark::State& state) {
    Scene& d = Data();
    vorn::SoftDrawState s = State(0, 0);
    // Bright is not among State's arguments, so it is set here. Its three bytes differ, so the
    // channels do not share one factor.
    s.Bright = 0x8090A0;
    for (auto _ : state) {
        vorn::DrawMemImg(s, &d.screen.image, &d.opaque.image, 0, 0, 0, nullptr);
        Done(state, 0);
    }
    Done(state, kScreenW * kScreenH);
}

BENCHMARK(BM_ScreenCopy);
BENCHMARK(BM_ScreenMemcpy);
BENCHMARK(BM_ScreenAlphaBlend);
BENCHMARK(BM_ScreenAlphaBlendSse2);
BENCHMARK(BM_ScreenAlphaBlendPlain);
BENCHMARK(BM_ScreenAlphaBlendParam);
BENCHMARK(BM_ScreenPixmanOver);
BENCHMARK(BM_ScreenOpacity);
BENCHMARK(BM_ScreenPixmanOverMask);
BENCHMARK(BM_ScreenTransition);
BENCHMARK(BM_ScreenPixmanOverA8);
BENCHMARK(BM_ScreenAdd);
BENCHMARK(BM_ScreenAddPacked);
BENCHMARK(BM_ScreenPixmanAdd);
BENCHMARK(BM_ScreenSub);
BENCHMARK(BM_ScreenMultiply);
BENCHMARK(BM_ScreenBright);

// 2,400 tiles per iteration, row by row over the screen's 20x15 cells.

int TileX(int i) {
    // 640 / 32 = 20 columns, so tile 47 falls in column 7, at x = 224.
    return (i % (kScreenW / kTile)) * kTile;
}
int TileY(int i) {
    // Tile 47 is in row 47 / 20 = 2, at y = 64. The modulo wraps after 15 rows, so tile 300 starts
    // again at the top and no tile crosses the screen edge.
    return (i / (kScreenW / kTile)) % (kScreenH / kTile) * kTile;
}

void TileBlits(benchmark::State& state, int mode, int param, int trans, Picture& tile) {
    Scene& d = Data();
    const vorn::SoftDrawState s = State(mode, param);
    for (auto _ : state) {
        // 2,400 tiles over 300 cells cover the screen eight times per iteration.
        for (int i = 0; i < kTileBlits; ++i)
            vorn::DrawMemImg(s, &d.screen.image, &tile.image, TileX(i), TileY(i), trans, nullptr);
        Done(state, 0);
    }
    // Counts whole tiles, 2,457,600 pixels, including those that a key or alpha 0 leaves
    // unchanged.
    Done(state, kTileBlits * kTile * kTile);
    state.counters["tiles/s"] =
        benchmark::Counter(kTileBlits, benchmark::Counter::kIsIterationInvariantRate);
}

void TileComposites(benchmark::State& state, pixman_op_t op, pixman_image_t* tile) {
    Scene& d = Data();
    for (auto _ : state) {
        // The four zeros are the source and mask origins; the destination position and size
        // follow.
        for (int i = 0; i < kTileBlits; ++i)
            pixman_image_composite32(op, tile, nullptr, d.screen.pixman, 0, 0, 0, 0, TileX(i),
                                     TileY(i), kTile, kTile);
        Done(state, 0);
    }
    Done(state, kTileBlits * kTile * kTile);
    state.counters["tiles/s"] =
        benchmark::Counter(kTileBlits, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TileCopy(benchmark::State& state) {
    TileBlits(state, 0, 0, 0, Data().opaqueTile);
}
void BM_TileMemcpy(benchmark::State& state) {
    Scene& d = Data();
    for (auto _ : state) {
        // Row returns 32-bit pixels, so TileX moves in pixels while the copy length of kTile * 4
        // is in bytes.
        for (int i = 0; i < kTileBlits; ++i)
            for (int y = 0; y < kTile; ++y)
                std::memcpy(d.screen.Row(TileY(i) + y) + TileX(i), d.opaqueTile.Row(y), kTile * 4);
        Done(state, 0);
    }
    Done(state, kTileBlits * kTile * kTile);
}
void BM_TileKeyed(benchmark::State& state) {
    TileBlits(state, 0, 0, 1, Data().keyTile);
}
void BM_TileKeyedSse2(benchmark::State& state) {
    AtLevel(state, vorn::kBlitSse2, BM_TileKeyed);
}
void BM_TilePixmanOverKeyed(benchmark::State& state) {
    // The premultiplied tile is zero outside the circle, so OVER leaves the same screen pixels
    // alone as the key does.
    TileComposites(state, PIXMAN_OP_OVER, Data().keyAlphaTile.pixman);
}
void BM_TileAlphaBlend(benchmark::State& state) {
    TileBlits(state, 0, 0, 1, Data().alphaTile);
}
void BM_TilePixmanOver(benchmark::State& state) {
    TileComposites(state, PIXMAN_OP_OVER, Data().alphaTile.pixman);
}
void BM_TileAdd(benchmark::State& state) {
    TileBlits(state, 2, 255, 0, Data().opaqueTile);
}
void BM_TilePixmanAdd(benchmark::State& state) {
    TileComposites(state, PIXMAN_OP_ADD, Data().opaqueTile.pixman);
}

BENCHMARK(BM_TileCopy);
BENCHMARK(BM_TileMemcpy);
BENCHMARK(BM_TileKeyed);
BENCHMARK(BM_TileKeyedSse2);
BENCHMARK(BM_TilePixmanOverKeyed);
BENCHMARK(BM_TileAlphaBlend);
BENCHMARK(BM_TilePixmanOver);
BENCHMARK(BM_TileAdd);
BENCHMARK(BM_TilePixmanAdd);

VORN_BENCH_RATIO("BM_ScreenCopy", "BM_ScreenMemcpy", "640x480 opaque copy vs memcpy");
VORN_BENCH_RATIO("BM_ScreenAlphaBlend", "BM_ScreenPixmanOver",
                 "640x480 alpha-channel blend vs pixman OVER");
VORN_BENCH_RATIO("BM_ScreenAlphaBlend", "BM_ScreenAlphaBlendSse2",
                 "640x480 alpha-channel blend, AVX2 vs SSE2 loops");
VORN_BENCH_RATIO("BM_ScreenAlphaBlendSse2", "BM_ScreenAlphaBlendPlain",
                 "640x480 alpha-channel blend, SSE2 vs plain loops");
// The pixman side applies the alpha channel alone, so the extra factor of 160 is work only the
// first benchmark does.
VORN_BENCH_RATIO("BM_ScreenAlphaBlendParam", "BM_ScreenPixmanOver",
                 "640x480 alpha channel at parameter 160 vs pixman OVER");
VORN_BENCH_RATIO("BM_ScreenOpacity", "BM_ScreenPixmanOverMask",
                 "640x480 blend at parameter 160 vs pixman OVER, solid mask");
VORN_BENCH_RATIO("BM_ScreenTransition", "BM_ScreenPixmanOverA8",
                 "640x480 blend-graph transition vs pixman OVER, a8 mask");
VORN_BENCH_RATIO("BM_ScreenAdd", "BM_ScreenPixmanAdd", "640x480 add (saturating) vs pixman ADD");
VORN_BENCH_RATIO("BM_ScreenAddPacked", "BM_ScreenPixmanAdd", "640x480 add (packed) vs pixman ADD");
// No pixman benchmark here subtracts, multiplies or brightens, so memcpy of the same bytes is the
// yardstick for these three.
VORN_BENCH_RATIO("BM_ScreenSub", "BM_ScreenMemcpy", "640x480 subtract vs memcpy");
VORN_BENCH_RATIO("BM_ScreenMultiply", "BM_ScreenMemcpy", "640x480 multiply vs memcpy");
VORN_BENCH_RATIO("BM_ScreenBright", "BM_ScreenMemcpy", "640x480 bright copy vs memcpy");
VORN_BENCH_RATIO("BM_TileCopy", "BM_TileMemcpy", "2400 32x32 opaque tiles vs memcpy rows");
VORN_BENCH_RATIO("BM_TileKeyed", "BM_TileMemcpy", "2400 32x32 colour-keyed tiles vs memcpy rows");
VORN_BENCH_RATIO("BM_TileKeyed", "BM_TilePixmanOverKeyed",
                 "2400 32x32 colour-keyed tiles vs pixman OVER (alpha 0/255)");
VORN_BENCH_RATIO("BM_TileKeyed", "BM_TileKeyedSse2",
                 "2400 32x32 colour-keyed tiles, AVX2 vs SSE2 loops");
VORN_BENCH_RATIO("BM_TileAlphaBlend", "BM_TilePixmanOver",
                 "2400 32x32 alpha-channel tiles vs pixman OVER");
VORN_BENCH_RATIO("BM_TileAdd", "BM_TilePixmanAdd", "2400 32x32 add tiles vs pixman ADD");

}  // namespace
