// One frame of event commands run again and again, for the interpreter
// benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/player_seams.h"
#include "game/commands/event_start_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/system_state.h"

namespace vorn::bench {

// The interpreter's per-frame command limit.
inline constexpr int kFrameCommands = 50000;
inline constexpr int32_t kFrameTarget = 2000010;

// The variable write a bare 121 stands for.
inline bool WriteArgument(EventInterpreter& it) {
    it.SetVariableValue(it.Argument(1), it.Argument(2));
    return true;
}

// The player's seams and handlers, on the map scene, with the bare write in
// place of the game's variable operation (121) while it lives.
class BareWriteFrame {
public:
    BareWriteFrame() {
        InstallPlayerSeams();
        System().SceneNumber = 1;
        RegisterCommandHandler(121, WriteArgument);
    }
    ~BareWriteFrame() { InstallEventStartCommands(); }
    BareWriteFrame(const BareWriteFrame&) = delete;
    BareWriteFrame& operator=(const BareWriteFrame&) = delete;
};

// 121 commands (target, i, a, b) and the blank end: with the end check and
// the pass after it the frame counts exactly the limit.
inline std::vector<EventCommand> StraightLineWrites(int32_t a, int32_t b) {
    std::vector<EventCommand> list;
    for (int i = 0; i < kFrameCommands - 3; ++i)
        list.emplace_back(std::vector<int32_t>{121, kFrameTarget, i, a, b});
    list.emplace_back();
    return list;
}

// Runs `list` from its start once per iteration with the handlers installed
// now; it must end within the frame. The commands the frames counted.
inline int64_t RunFrames(benchmark::State& state, const std::vector<EventCommand>& list) {
    EventInterpreter it;
    it.StartInterpreterCopy(list, -1, -1);
    int64_t commands = 0;
    for (auto _ : state) {
        it.programCounter = 0;
        it.runningList = {RunningList::Source::Own, -1, -1};
        it.RunInterpreter();
        commands += it.commandsThisFrame;
        if (it.IsInterpreterRunning() || it.waitFrames != 0) state.SkipWithError("the list did not end in one frame");
    }
    return commands;
}

}  // namespace vorn::bench
