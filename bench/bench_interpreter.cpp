// 50,000 falling-through commands (the per-frame limit), each a variable
// write, next to 50,000 plain writes of the variable store.
#include <benchmark/benchmark.h>

#include "bench/support/interpreter_frame.h"
#include "bench/support/player_seams.h"
#include "bench/support/ratio.h"
#include "game/core/event_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"

namespace {

using vorn::bench::kFrameCommands;
using vorn::bench::kFrameTarget;

void BM_PlainVariableWrites(benchmark::State& state) {
    vorn::bench::InstallPlayerSeams();
    vorn::VariableStore& store = vorn::Variables();
    for (auto _ : state) {
        for (int i = 0; i < kFrameCommands; ++i) store.WriteVariable(kFrameTarget, i);
        benchmark::DoNotOptimize(store.banks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameCommands);
}
BENCHMARK(BM_PlainVariableWrites);

void BM_FallingThroughCommands(benchmark::State& state) {
    const vorn::bench::BareWriteFrame frame;
    vorn::bench::RunFrames(state, vorn::bench::StraightLineWrites(0, 0));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameCommands);
}
BENCHMARK(BM_FallingThroughCommands);

// The same frame with the game's own variable operation: target += A + B
// over plain operands, the saturation and the page-refresh request included.
void BM_VariableOperations(benchmark::State& state) {
    vorn::bench::InstallPlayerSeams();
    vorn::System().SceneNumber = 1;
    constexpr int32_t kPlainOperandsAdd = 0x4 | 0x8 | 1 << 8;
    vorn::bench::RunFrames(state, vorn::bench::StraightLineWrites(3, kPlainOperandsAdd));
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameCommands);
}
BENCHMARK(BM_VariableOperations);

}  // namespace

VORN_BENCH_RATIO("BM_FallingThroughCommands", "BM_PlainVariableWrites",
                 "50,000 variable-write commands in one frame / 50,000 WriteVariable calls");
VORN_BENCH_RATIO("BM_VariableOperations", "BM_PlainVariableWrites",
                 "50,000 variable operations (+=, A + B) in one frame / 50,000 WriteVariable calls");
