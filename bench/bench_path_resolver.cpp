// The Windows-path resolver against a plain stat(2) of the on-disk path: the
// price of case-insensitive lookup on every file open.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/ratio.h"
#include "platform/fs/fs.h"

namespace {

struct Tree {
    std::string root;
    Tree() {
        char tmpl[] = "/tmp/vorn-bench-fs-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/Data/CharaChip");
        for (int i = 0; i < 200; ++i)
            std::ofstream(root + "/Data/CharaChip/chara" + std::to_string(i) + ".png") << "x";
    }
    ~Tree() { std::filesystem::remove_all(root); }
};

Tree& GetTree() {
    static Tree t;
    return t;
}

void BM_StatExactPath(benchmark::State& state) {
    std::string p = GetTree().root + "/Data/CharaChip/chara150.png";
    struct stat st;
    for (auto _ : state) benchmark::DoNotOptimize(::stat(p.c_str(), &st));
}
BENCHMARK(BM_StatExactPath);

void BM_ResolveExactCase(benchmark::State& state) {
    std::string p = GetTree().root + "\\Data\\CharaChip\\chara150.png";
    for (auto _ : state) benchmark::DoNotOptimize(vorn::fs::Resolve(p));
}
BENCHMARK(BM_ResolveExactCase);

// The game's spelling differs from the disk: each component is searched.
void BM_ResolveOtherCase(benchmark::State& state) {
    std::string p = GetTree().root + "\\DATA\\charachip\\CHARA150.PNG";
    for (auto _ : state) benchmark::DoNotOptimize(vorn::fs::Resolve(p));
}
BENCHMARK(BM_ResolveOtherCase);

}  // namespace

VORN_BENCH_RATIO("BM_ResolveExactCase", "BM_StatExactPath", "resolve, exact case / stat(2)");
VORN_BENCH_RATIO("BM_ResolveOtherCase", "BM_StatExactPath", "resolve, other case / stat(2)");
