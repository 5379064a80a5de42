// The escape expansion of one long text full of escapes (a text file read
// into a string variable) against as many escapes in short texts (messages):
// a ratio near 1 means the long text is expanded in one walk, as it must be;
// each replacement moving the text behind it made the long one grow with
// the square of its length.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/player_seams.h"
#include "bench/support/ratio.h"
#include "game/core/variable_store.h"
#include "game/presentation/escape_text.h"

namespace {

using namespace vorn;

constexpr size_t kPieces = size_t{1} << 14;
constexpr size_t kShortPieces = size_t{1} << 9;

std::string Text(size_t pieces) {
    std::string s;
    for (size_t i = 0; i < pieces; ++i) s += "\\v[1]\\c[2]\\s[6],";
    return s;
}

void SetUpVariables() {
    bench::InstallPlayerSeams();
    Variables() = VariableStore();
    Variables().WriteVariable(2000001, 7);
    Variables().WriteStringVariable(3000006, "\\i[3]");
}

void Expand(benchmark::State& state, size_t pieces, size_t texts) {
    SetUpVariables();
    const std::string text = Text(pieces);
    for (auto _ : state) {
        for (size_t i = 0; i < texts; ++i) {
            std::string out = ExpandMessageText(text, 0, 0, 0, false, false, {}, {}, false);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void BM_ExpandOneLongText(benchmark::State& state) { Expand(state, kPieces, 1); }
void BM_ExpandManyShortTexts(benchmark::State& state) { Expand(state, kShortPieces, kPieces / kShortPieces); }

}  // namespace

BENCHMARK(BM_ExpandOneLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandManyShortTexts)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_ExpandOneLongText", "BM_ExpandManyShortTexts",
                 "a 256 KB text of 49152 escapes against as many in 32 texts of 8 KB (1.0: one walk)");
