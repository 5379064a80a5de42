#include "game/core/game_random.h"

#include "platform/clock/clock.h"

namespace vorn {

uint32_t GameRandomGenerator::Call(int mode, uint32_t value) {
    if (!initialised_) {
        // The tick count wraps like the 32-bit millisecond counter it stands for.
        state_ = static_cast<uint32_t>(clock::NowMilliseconds());
        initialised_ = true;
    }
    switch (mode) {
    case kGameRandomNext:
        state_ = Step(state_);
        break;
    case kGameRandomSet:
        state_ = value;
        break;
    default:
        break;
    }
    return state_;
}

uint32_t GameRandom(int mode, uint32_t value) {
    static GameRandomGenerator generator;
    return generator.Call(mode, value);
}

}  // namespace vorn
