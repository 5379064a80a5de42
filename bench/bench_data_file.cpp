// Loading a data file: unscrambling its body and reading its records, next
// to a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/ratio.h"
#include "game/data/data_file.h"

namespace {

constexpr size_t kSize = 1 << 20;

// A 1 MB map-file image of int32 records, scrambled as the game writes it.
const std::vector<uint8_t>& ScrambledFile() {
    // The lambda runs once, on the first call; the benchmarks then share the one image by const
    // reference and must leave it unchanged.
    static const std::vector<uint8_t> file = [] {
        vorn::RecordWriter w;
        // Reserves the header so that the records begin at headerLength, the place
        // BM_ReadInt32Records skips to.
        w.WriteZeros(vorn::kMapLayout.headerLength);
        // Stops when four more bytes would pass kSize. i stays below 262,144, so the product stays
        // below 262,144 * 7,919 = 2,075,918,336 and fits in int32_t.
        for (int32_t i = 0; w.position() + 4 <= kSize; ++i) w.WriteInt32(i * 7919);
        std::vector<uint8_t> image = w.Take();
        vorn::FixedSeedSource seeds({{0x4D, 0x9E, 0x21}});
        vorn::FinishScrambledImage(image, vorn::kMapLayout, "bench", seeds);
        return image;
    }();
    return file;
}

void BM_CopyFile(benchmark::State& state) {
    const std::vector<uint8_t>& file = ScrambledFile();
    std::vector<uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_CopyFile);

void BM_UnscrambleFile(benchmark::State& state) {
    const std::vector<uint8_t>& file = ScrambledFile();
    for (auto _ : state) {
        // The constructor does the unscrambling, so building the cursor is the work measured. The
        // shared image is const, and each pass starts again from scrambled bytes.
        vorn::DataFileCursor cursor(file, vorn::kMapLayout, "bench");
        benchmark::DoNotOptimize(cursor.bytes().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_UnscrambleFile);

void BM_ReadInt32Records(benchmark::State& state) {
    const std::vector<uint8_t>& file = ScrambledFile();
    for (auto _ : state) {
        vorn::RecordReader reader(file);
        reader.Skip(vorn::kMapLayout.headerLength);
        // Combined by xor because a sum of these values could overflow a signed integer; the
        // result only keeps the reads from being optimised away.
        int32_t value, sum = 0;
        while (reader.ReadInt32(value)) sum ^= value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_ReadInt32Records);

}  // namespace

VORN_BENCH_RATIO("BM_UnscrambleFile", "BM_CopyFile", "unscramble 1 MB / memcpy 1 MB");
VORN_BENCH_RATIO("BM_ReadInt32Records", "BM_CopyFile", "read 1 MB of int32 records / memcpy 1 MB");
