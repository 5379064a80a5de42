// Reading a 64 MB file through the plain file set, without and with the
// file-access thread, against read(2) of the same file in 64 KB steps.
// Times are of the whole process (the file-access thread included).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "media/file/file.h"
#include "media/file/stream.h"

namespace {

constexpr size_t kFileBytes = size_t(64) << 20;
// 65,536 bytes, so one pass over the file takes 1,024 full reads.
constexpr size_t kChunk = 64 << 10;

struct BigFile {
    std::string folder, path;
    // Writes the file and installs the plain file functions, so this object has to exist before
    // anything is opened through the library.
    BigFile() {
        char tmpl[] = "/tmp/vorn-bench-read-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        path = folder + "/big.bin";
        // Blocks are written whole, so kFileBytes must stay a multiple of this 1 MB. Otherwise the
        // file would come out longer and the size checks in the benchmarks would fail.
        std::vector<char> block(1 << 20);
        // Only the low byte is kept: 7, 138, then 269 - 256 = 13, and so on, repeating every 256
        // bytes.
        for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 131 + 7);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (size_t done = 0; done < kFileBytes; done += block.size())
            if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) std::abort();
        ::close(fd);
        vorn::SetFileFunctionTable(&vorn::PlainFileFunctions());
    }
    ~BigFile() {
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
};

BigFile& File() {
    static BigFile f;
    return f;
}

void BM_Read2(benchmark::State& state) {
    std::vector<char> buf(kChunk);
    for (auto _ : state) {
        // Opening and closing are inside the loop here and in ReadPlain, so both sides of the
        // ratio carry them.
        int fd = ::open(File().path.c_str(), O_RDONLY);
        size_t total = 0;
        ssize_t n;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) total += size_t(n);
        ::close(fd);
        // read gives 0 at the end and -1 on an error, and either ends the loop. The total tells a
        // complete pass from a broken one.
        if (total != kFileBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
// Process CPU time includes helper threads, while wall-clock time decides how many iterations run.
BENCHMARK(BM_Read2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Through the installed table's forwarders, as the library reads.
void ReadPlain(benchmark::State& state, int cacheFlag, int asyncFlag) {
    std::vector<char> buf(kChunk);
    const vorn::StreamOps& ops = *vorn::GetFileStreamOps();
    for (auto _ : state) {
        // File() is evaluated before the call, so the function table is installed by the time the
        // open runs, even when this benchmark comes first. Only the cache and asynchronous flags
        // differ between the callers.
        vorn::StreamHandle h = vorn::FileReadOpenBody(File().path.c_str(), cacheFlag, 1, asyncFlag);
        // n is unsigned and cannot carry a negative error, so 0 ends the loop in any case and the
        // total decides whether the pass was complete.
        size_t total = 0, n;
        while ((n = vorn::StreamReadBytes(ops, h, buf.data(), buf.size())) > 0) total += n;
        vorn::FileReadCloseBody(h);
        if (total != kFileBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void BM_PlainUnthreaded(benchmark::State& state) { ReadPlain(state, 0, 0); }
BENCHMARK(BM_PlainUnthreaded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// How the archive layer reads: asynchronous, waiting for the idle check.
void BM_PlainThreadedAsync(benchmark::State& state) { ReadPlain(state, 0, 1); }
BENCHMARK(BM_PlainThreadedAsync)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PlainThreadedReadAhead(benchmark::State& state) { ReadPlain(state, 1, 0); }
BENCHMARK(BM_PlainThreadedReadAhead)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

// MeasureProcessCPUTime and UseRealTime append "/process_time/real_time" to the registered name.
// If either option is dropped above, the names here must change too.
VORN_BENCH_RATIO("BM_PlainUnthreaded/process_time/real_time", "BM_Read2/process_time/real_time",
                 "plain file, no thread / read(2)");
VORN_BENCH_RATIO("BM_PlainThreadedAsync/process_time/real_time", "BM_Read2/process_time/real_time",
                 "plain file, thread, asynchronous / read(2)");
VORN_BENCH_RATIO("BM_PlainThreadedReadAhead/process_time/real_time",
                 "BM_Read2/process_time/real_time", "plain file, thread with read-ahead / read(2)");
