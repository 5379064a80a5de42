// 50,000 falling-through commands (the per-frame limit), each a variable
// write, next to 50,000 plain writes of the variable store.
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "game/commands/event_start_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"

namespace {

constexpr int kCommands = 50000;
constexpr int32_t kTarget = 2000010;

bool WriteArgument(vorn::EventInterpreter& it) {
    it.SetVariableValue(it.Argument(1), it.Argument(2));
    return true;
}

void BM_PlainVariableWrites(benchmark::State& state) {
    vorn::VariableStore& store = vorn::Variables();
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) store.WriteVariable(kTarget, i);
        benchmark::DoNotOptimize(store.banks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
}
BENCHMARK(BM_PlainVariableWrites);

void BM_FallingThroughCommands(benchmark::State& state) {
    vorn::RegisterCommandHandler(121, WriteArgument);
    vorn::System().SceneNumber = 1;
    std::vector<vorn::EventCommand> list;
    // The blank end, the end check and the pass after it count too: the
    // frame then counts exactly the limit.
    for (int i = 0; i < kCommands - 3; ++i) list.emplace_back(std::vector<int32_t>{121, kTarget, i, 0, 0});
    list.emplace_back();
    vorn::EventInterpreter it;
    it.StartInterpreterCopy(list, -1, -1);
    for (auto _ : state) {
        it.programCounter = 0;
        it.runningList = {vorn::RunningList::Source::Own, -1, -1};
        it.RunInterpreter();
        if (it.IsInterpreterRunning() || it.waitFrames != 0) state.SkipWithError("the list did not end in one frame");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
    vorn::ClearCommandHandlers();
}
BENCHMARK(BM_FallingThroughCommands);

// The same frame with the game's own variable operation: target += A + B
// over plain operands, the saturation and the page-refresh request included.
void BM_VariableOperations(benchmark::State& state) {
    vorn::InstallEventStartCommands();
    vorn::System().SceneNumber = 1;
    std::vector<vorn::EventCommand> list;
    constexpr int32_t kPlainOperandsAdd = 0x4 | 0x8 | 1 << 8;
    for (int i = 0; i < kCommands - 3; ++i)
        list.emplace_back(std::vector<int32_t>{121, kTarget, i, 3, kPlainOperandsAdd});
    list.emplace_back();
    vorn::EventInterpreter it;
    it.StartInterpreterCopy(list, -1, -1);
    for (auto _ : state) {
        it.programCounter = 0;
        it.runningList = {vorn::RunningList::Source::Own, -1, -1};
        it.RunInterpreter();
        if (it.IsInterpreterRunning() || it.waitFrames != 0) state.SkipWithError("the list did not end in one frame");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
    vorn::ClearCommandHandlers();
}
BENCHMARK(BM_VariableOperations);

}  // namespace

VORN_BENCH_RATIO("BM_FallingThroughCommands", "BM_PlainVariableWrites",
                 "50,000 variable-write commands in one frame / 50,000 WriteVariable calls");
VORN_BENCH_RATIO("BM_VariableOperations", "BM_PlainVariableWrites",
                 "50,000 variable operations (+=, A + B) in one frame / 50,000 WriteVariable calls");
