// The input log: the eight game keys of every frame since the title,
// run-length coded, with the random generator's state at its start, so that
// a replay plays the same game again.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

enum InputLogKind : uint8_t {
    kLogRunReplayed = 0,  // a run whose frames have all been replayed
    kLogLongestRun = 240,
    kLogSeed = 250,       // the random state when the entry was made
    kLogSeedCheck = 251,  // the random state when a save was written
};

// One frame's keys in the order of the key byte's bits.
struct InputFrame {
    uint8_t up = 0, down = 0, left = 0, right = 0;
    uint8_t decision = 0, cancel = 0, sub = 0, extra = 0;
    bool operator==(const InputFrame&) const = default;
};

class InputLog {
  public:
    // One seed entry with the game random generator's current state.
    InputLog();
    // One seed entry with the given state.
    explicit InputLog(uint32_t seed);

    void PushInputLogEntry();
    void AppendSeedEntry(uint32_t state);
    void AppendSeedCheckEntry(uint32_t state);
    void RecordInputFrame(const InputFrame& frame);
    // The next recorded frame. At the end of the log the replay is stopped
    // (ReplayStopRequest) and the end is reported; all keys come released.
    InputFrame ReplayInputFrame();

    uint8_t pendingKey = 0;
    int32_t pendingRun = 0;
    std::vector<uint8_t> kinds;
    std::vector<int32_t> values;
    uint32_t replayPosition = 0;
    uint32_t replayedFrames = 0;

  private:
    void Append(uint8_t kind, int32_t value);
};

// The one live log, and the replay's steering flags. The start-up puts a
// fresh log in place once the generator is seeded; none is made while
// statics are built.
inline InputLog ReplayLog{0u};
inline uint8_t ReplayFlag = 0;
inline uint8_t ReplayStopRequest = 0;

uint8_t KeyByteOf(const InputFrame& frame);
InputFrame FrameOfKeyByte(uint8_t key);

}  // namespace vorn
