// The escape expansion of one long text full of escapes (a text file read
// into a string variable) against as many escapes in short texts (messages):
// a ratio near 1 means the long text is expanded in one walk, as it must be;
// each replacement moving the text behind it made the long one grow with
// the square of its length. And a chain of string values each naming the
// next against as many escapes side by side with values as long: near 1,
// the chain expands in time linear in its depth, as each escape's return
// is found in constant time (looked for through every value being expanded,
// the chain grew with the square of its depth).
#include <benchmark/benchmark.h>

#include <cstdint>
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

constexpr int32_t kChainDepth = int32_t{1} << 19;
constexpr int32_t kChainFirst = 400000;
constexpr int32_t kSideValue = 300000;
// As long as a link of the chain, and no escape.
const std::string kSideText = "\\S[" + std::to_string(kChainFirst) + "]";

// Expands one text of escapes of string variables that SetUpChains filled.
void ExpandValues(benchmark::State& state, const std::string& text, size_t expandedSize) {
    for (auto _ : state) {
        std::string out = ExpandMessageText(text, 0, 0, 0, true, false, {}, {}, false);
        if (out.size() != expandedSize) state.SkipWithError("the text did not expand whole");
        benchmark::DoNotOptimize(out.data());
    }
}

// String variables from kChainFirst on, each naming the next, the last
// holding "end"; and one holding a text as long as a link of the chain.
void SetUpChains() {
    bench::InstallPlayerSeams();
    Variables() = VariableStore();
    for (int32_t n = kChainFirst; n < kChainFirst + kChainDepth; ++n)
        Variables().WriteStringVariable(3000000 + n, "\\s[" + std::to_string(n + 1) + "]");
    Variables().WriteStringVariable(3000000 + kChainFirst + kChainDepth, "end");
    Variables().WriteStringVariable(3000000 + kSideValue, kSideText);
}

void BM_ExpandDeepChain(benchmark::State& state) {
    SetUpChains();
    ExpandValues(state, "\\s[" + std::to_string(kChainFirst) + "]", 3);
}

void BM_ExpandSideBySide(benchmark::State& state) {
    SetUpChains();
    const std::string one = "\\s[" + std::to_string(kSideValue) + "]";
    std::string text;
    for (int32_t i = 0; i < kChainDepth; ++i) text += one;
    ExpandValues(state, text, size_t(kChainDepth) * kSideText.size());
}

void BM_ExpandOneLongText(benchmark::State& state) { Expand(state, kPieces, 1); }
void BM_ExpandManyShortTexts(benchmark::State& state) { Expand(state, kShortPieces, kPieces / kShortPieces); }

}  // namespace

BENCHMARK(BM_ExpandOneLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandManyShortTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandDeepChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandSideBySide)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_ExpandOneLongText", "BM_ExpandManyShortTexts",
                 "a 256 KB text of 49152 escapes against as many in 32 texts of 8 KB (1.0: one walk)");
VORN_BENCH_RATIO("BM_ExpandDeepChain", "BM_ExpandSideBySide",
                 "a chain of 524288 string values each naming the next against as many escapes side by side "
                 "(1.0: linear in the depth)");
