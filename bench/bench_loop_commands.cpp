// A frame's worth of commands (the per-frame limit) as a counted loop of one
// variable write (179, 121, 498), next to the same number of straight-line
// variable-write commands.
#include <benchmark/benchmark.h>

#include "bench/support/interpreter_frame.h"
#include "bench/support/ratio.h"
#include "game/core/event_interpreter.h"

namespace {

using vorn::bench::kFrameCommands;
using vorn::bench::kFrameTarget;

// Runs the list once per iteration; it must end within the frame.
void RunList(benchmark::State& state, const std::vector<vorn::EventCommand>& list) {
    const vorn::bench::BareWriteFrame frame;
    state.SetItemsProcessed(vorn::bench::RunFrames(state, list));
}

void BM_StraightLineCommands(benchmark::State& state) {
    RunList(state, vorn::bench::StraightLineWrites(0, 0));
}
BENCHMARK(BM_StraightLineCommands);

void BM_CountedLoopCommands(benchmark::State& state) {
    // 179, then a 121 and a 498 per round, then the blank end.
    constexpr int kRounds = (kFrameCommands - 4) / 2;
    std::vector<vorn::EventCommand> list;
    list.emplace_back(std::vector<int32_t>{179, kRounds}, 0);
    list.emplace_back(std::vector<int32_t>{121, kFrameTarget, 7, 0, 0}, 1);
    list.emplace_back(std::vector<int32_t>{498}, 0);
    list.emplace_back();
    RunList(state, list);
}
BENCHMARK(BM_CountedLoopCommands);

}  // namespace

VORN_BENCH_RATIO("BM_CountedLoopCommands", "BM_StraightLineCommands",
                 "a frame of commands as a counted loop of one write / as straight-line writes (aim: 1.2 or less)");
