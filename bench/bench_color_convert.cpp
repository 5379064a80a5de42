// The colour-converting transfer on a 640x480 screen image: 24-bit to 32-bit
// (image loading into the software screen) and 32-bit to 16-bit 5-6-5 (the
// software screen onto a 16-bit desktop). Peers: memcpy of the source bytes,
// pixman's SRC composite of the same conversion, and our own plain loops.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/support/ratio.h"
#include "media/image/color_format.h"

namespace {

// Every buffer, pitch and pixel count below derives from this size: 307,200 pixels.
constexpr int kWidth = 640, kHeight = 480;

// Sources and destinations shared by all the benchmarks, so the compared loops read the same
// bytes. out32 takes its size from xrgb32 and must stay declared after it.
struct Images {
    std::vector<uint8_t> rgb24, xrgb32, out32, out16;
    vorn::ColorFormat f24{}, f32{}, f565{};
    Images()
        : rgb24(size_t(kWidth) * kHeight * 3),
          xrgb32(size_t(kWidth) * kHeight * 4),
          out32(xrgb32.size()),
          out16(size_t(kWidth) * kHeight * 2) {
        // The constant seed gives the same pixels in every run, and random bytes keep a loop from
        // gaining on uniform colours.
        std::mt19937 rng(1);
        for (auto& b : rgb24) b = uint8_t(rng());
        for (auto& b : xrgb32) b = uint8_t(rng());
        vorn::SetupRGB24ColorFormat(&f24);
        vorn::SetupXRGB32ColorFormat(&f32);
        // The masks select 5 bits of red, 6 of green and 5 of blue in a 16-bit pixel.
        vorn::CreateColorFormatFromMaskBody(&f565, 16, 0xF800, 0x7E0, 0x1F, 0);
    }
};

// Filled on the first call. The benchmarks call it before their timed loop, so the filling is not
// measured.
Images& Data() {
    static Images images;
    return images;
}

// The library multiplies the 0.3072 megapixels of one image by the iterations and divides by the
// time: 1000 iterations in 0.1 s show as 3072.
void CountPixels(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

const vorn::Rect kWhole{0, 0, kWidth, kHeight};

// One full-image transfer between two of the images, again and again, with
// the loops no wider than `widest` (0 plain, 1 SSE2, kColorBltWidest).
template <typename Dst, typename Src>
void Convert(benchmark::State& state, int widest, Dst& dst, int dstBytes,
             const vorn::ColorFormat* dstFormat, const Src& src, int srcBytes,
             const vorn::ColorFormat* srcFormat) {
    // This setting is not tied to the call but stays in force, so it is put back to the widest
    // loops after timing. Otherwise a plain run would slow the benchmarks after it.
    vorn::SetColorBltVectorLoops(widest);
    for (auto _ : state) {
        vorn::ConvertColorBlt(dst.data(), kWidth * dstBytes, dstFormat, src.data(),
                              kWidth * srcBytes, srcFormat, nullptr, 0, nullptr, 0, 0, &kWhole, 0,
                              0, 0, 0, 0, 0, 0, 0);
        benchmark::DoNotOptimize(dst.data());
        // Together with the line above, this makes the compiler treat the written pixels as used,
        // so no iteration can be dropped.
        benchmark::ClobberMemory();
    }
    vorn::SetColorBltVectorLoops(vorn::kColorBltWidest);
    CountPixels(state);
}

void Convert24To32(benchmark::State& state, int widest) {
    Images& d = Data();
    Convert(state, widest, d.out32, 4, &d.f32, d.rgb24, 3, &d.f24);
}

void Convert32To565(benchmark::State& state, int widest) {
    Images& d = Data();
    Convert(state, widest, d.out16, 2, &d.f565, d.xrgb32, 4, &d.f32);
}

void BM_Convert24To32(benchmark::State& state) {
    Convert24To32(state, vorn::kColorBltWidest);
}
void BM_Convert24To32Plain(benchmark::State& state) {
    Convert24To32(state, 0);
}
void BM_Convert32To565(benchmark::State& state) {
    Convert32To565(state, vorn::kColorBltWidest);
}
void BM_Convert32To565Sse2(benchmark::State& state) {
    // 1 picks the SSE2 loops even where wider ones exist.
    Convert32To565(state, 1);
}
void BM_Convert32To565Plain(benchmark::State& state) {
    Convert32To565(state, 0);
}
BENCHMARK(BM_Convert24To32);
BENCHMARK(BM_Convert24To32Plain);
BENCHMARK(BM_Convert32To565);
BENCHMARK(BM_Convert32To565Sse2);
BENCHMARK(BM_Convert32To565Plain);

// Copies as many bytes as the source holds, so `to` must be at least that large: the 24-bit image
// fills 921,600 of the 1,228,800 bytes in out32.
void Memcpy(benchmark::State& state, std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // Counts pixels rather than bytes, so the figure compares directly with the conversions.
    CountPixels(state);
}

void BM_Memcpy24BitImage(benchmark::State& state) {
    Memcpy(state, Data().rgb24, Data().out32);
}
void BM_Memcpy32BitImage(benchmark::State& state) {
    Memcpy(state, Data().xrgb32, Data().out32);
}
BENCHMARK(BM_Memcpy24BitImage);
BENCHMARK(BM_Memcpy32BitImage);

// Pitches are in bytes and must be multiples of four for pixman; 1920, 2560 and 1280 all are.
void PixmanConvert(benchmark::State& state, pixman_format_code_t srcFormat, uint8_t* src,
                   int srcPitch, pixman_format_code_t dstFormat, uint8_t* dst, int dstPitch) {
    // The images are made outside the loop, so only the compositing is timed.
    pixman_image_t* s = pixman_image_create_bits(srcFormat, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(src), srcPitch);
    pixman_image_t* d = pixman_image_create_bits(dstFormat, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(dst), dstPitch);
    for (auto _ : state) {
        // SRC overwrites the destination without reading it, so what an earlier benchmark left
        // there does not matter.
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    // Frees only pixman's descriptions; the pixels belong to Images.
    pixman_image_unref(s);
    pixman_image_unref(d);
    CountPixels(state);
}

void BM_Pixman24To32(benchmark::State& state) {
    Images& d = Data();
    PixmanConvert(state, PIXMAN_r8g8b8, d.rgb24.data(), kWidth * 3, PIXMAN_x8r8g8b8, d.out32.data(),
                  kWidth * 4);
}
void BM_Pixman32To565(benchmark::State& state) {
    Images& d = Data();
    PixmanConvert(state, PIXMAN_x8r8g8b8, d.xrgb32.data(), kWidth * 4, PIXMAN_r5g6b5,
                  d.out16.data(), kWidth * 2);
}
BENCHMARK(BM_Pixman24To32);
BENCHMARK(BM_Pixman32To565);

}  // namespace

// Each ratio sets the widest loop of ours, named first, against one peer, so a value below 1 means
// ours took less time.
VORN_BENCH_RATIO("BM_Convert24To32", "BM_Memcpy24BitImage",
                 "24 to 32 bits / memcpy of the 24-bit image");
VORN_BENCH_RATIO("BM_Convert24To32", "BM_Pixman24To32", "24 to 32 bits / pixman SRC");
VORN_BENCH_RATIO("BM_Convert24To32", "BM_Convert24To32Plain", "24 to 32 bits / our plain loop");
VORN_BENCH_RATIO("BM_Convert32To565", "BM_Memcpy32BitImage",
                 "32 to 16 bits / memcpy of the 32-bit image");
VORN_BENCH_RATIO("BM_Convert32To565", "BM_Pixman32To565", "32 to 16 bits / pixman SRC");
VORN_BENCH_RATIO("BM_Convert32To565", "BM_Convert32To565Sse2", "32 to 16 bits / our SSE2 loop");
VORN_BENCH_RATIO("BM_Convert32To565", "BM_Convert32To565Plain", "32 to 16 bits / our plain loop");
