// The message step the game runs once a frame, with an active window and an
// empty queue, against an entry that only takes the lock and reads a flag:
// what the step costs beyond the entry layer itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/fake_window_library.h"
#include "bench/support/ratio.h"
#include "media/media.h"

namespace {

// The library as the program runs it, every subsystem's hooks installed,
// on the window double.
struct Library {
    std::string dir;
    std::unique_ptr<vorn::bench::FakeWindowLibrary> library;
    Library() {
        char tmpl[] = "/tmp/vorn-bench-window-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::filesystem::current_path(dir);
        vorn::SetOutputLogFlag(0);
        library = std::make_unique<vorn::bench::FakeWindowLibrary>();
        vorn::ProcessMessage();
    }
    ~Library() {
        library.reset();
        std::filesystem::remove_all(dir);
    }
};

Library& GetLibrary() {
    static Library l;
    return l;
}

void BM_EntryGetActiveFlag(benchmark::State& state) {
    GetLibrary();
    for (auto _ : state) benchmark::DoNotOptimize(vorn::GetActiveFlag());
}
BENCHMARK(BM_EntryGetActiveFlag);

void BM_ProcessMessageActiveEmpty(benchmark::State& state) {
    GetLibrary();
    for (auto _ : state) benchmark::DoNotOptimize(vorn::ProcessMessage());
}
BENCHMARK(BM_ProcessMessageActiveEmpty);

}  // namespace

VORN_BENCH_RATIO("BM_ProcessMessageActiveEmpty", "BM_EntryGetActiveFlag",
                 "message step, active window, empty queue / bare entry");
