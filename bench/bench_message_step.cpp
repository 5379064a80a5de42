// The message step the game runs once a frame, with an active window and an
// empty queue, against an entry that only takes the lock and reads a flag:
// what the step costs beyond the entry layer itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/ratio.h"
#include "media/media.h"
#include "platform/window/fake_window.h"

namespace {

struct Library {
    vorn::window::FakeWindowSystem fake;
    std::string dir;
    Library() {
        char tmpl[] = "/tmp/vorn-bench-window-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::filesystem::current_path(dir);
        vorn::window::Install(&fake);
        vorn::SetOutputLogFlag(0);
        vorn::ChangeWindowMode(1);
        vorn::LibraryInit();
        vorn::ProcessMessage();
    }
    ~Library() {
        vorn::LibraryEnd();
        vorn::window::Install(nullptr);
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
