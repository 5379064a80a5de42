// The game's own random generator for event logic. Its state travels with
// saves and input logs, which is how a replay repeats the same numbers.
#pragma once

#include <cstdint>

namespace vorn {

enum GameRandomMode : int {
    kGameRandomNext = 0,  // advance and return the new state
    kGameRandomRead = 1,  // return the state unchanged
    kGameRandomSet = 2,   // set the state to the value and return it
};

class GameRandomGenerator {
public:
    // Any mode other than the three above returns the state. On first use
    // the state is the millisecond tick count of the installed clock.
    uint32_t Call(int mode, uint32_t value);

    // One step of the generator: a logical shift, so every result is below 2^28.
    static constexpr uint32_t Step(uint32_t state) {
        return (state * 1103515245u + 94123u) >> 4;
    }

private:
    uint32_t state_ = 0;
    bool initialised_ = false;
};

// The run's one generator.
uint32_t GameRandom(int mode, uint32_t value);

}  // namespace vorn
