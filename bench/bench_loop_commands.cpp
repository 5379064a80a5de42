// A frame's worth of commands (the per-frame limit) as a counted loop of one
// variable write (179, 121, 498), next to the same number of straight-line
// variable-write commands.
#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"
#include "game/commands/flow_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/system_state.h"

namespace {

constexpr int kCommands = 50000;
constexpr int32_t kTarget = 2000010;

// The variable write the 121 body stands for.
bool WriteArgument(vorn::EventInterpreter& it) {
    it.SetVariableValue(it.Argument(1), it.Argument(2));
    return true;
}

// Runs the list once per iteration; it must end within the frame.
void RunList(benchmark::State& state, const std::vector<vorn::EventCommand>& list) {
    vorn::ClearCommandHandlers();
    vorn::InstallFlowAndMediaCommands();
    vorn::RegisterCommandHandler(121, WriteArgument);
    vorn::System().SceneNumber = 1;
    vorn::EventInterpreter it;
    it.StartInterpreterCopy(list, -1, -1);
    int64_t commands = 0;
    for (auto _ : state) {
        it.programCounter = 0;
        it.runningList = {vorn::RunningList::Source::Own, -1, -1};
        it.RunInterpreter();
        commands += it.commandsThisFrame;
        if (it.IsInterpreterRunning() || it.waitFrames != 0) state.SkipWithError("the list did not end in one frame");
    }
    state.SetItemsProcessed(commands);
    vorn::ClearCommandHandlers();
}

void BM_StraightLineCommands(benchmark::State& state) {
    std::vector<vorn::EventCommand> list;
    // The blank end, the end check and the pass after it count too.
    for (int i = 0; i < kCommands - 3; ++i) list.emplace_back(std::vector<int32_t>{121, kTarget, i, 0, 0});
    list.emplace_back();
    RunList(state, list);
}
BENCHMARK(BM_StraightLineCommands);

void BM_CountedLoopCommands(benchmark::State& state) {
    // 179, then a 121 and a 498 per round, then the blank end.
    constexpr int kRounds = (kCommands - 4) / 2;
    std::vector<vorn::EventCommand> list;
    list.emplace_back(std::vector<int32_t>{179, kRounds}, 0);
    list.emplace_back(std::vector<int32_t>{121, kTarget, 7, 0, 0}, 1);
    list.emplace_back(std::vector<int32_t>{498}, 0);
    list.emplace_back();
    RunList(state, list);
}
BENCHMARK(BM_CountedLoopCommands);

}  // namespace

VORN_BENCH_RATIO("BM_CountedLoopCommands", "BM_StraightLineCommands",
                 "a frame of commands as a counted loop of one write / as straight-line writes (aim: 1.2 or less)");
