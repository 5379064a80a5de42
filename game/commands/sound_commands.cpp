// Command 140: play, preload or unload a sound entry.
#include "game/commands/flow_commands.h"
#include "game/core/game_services.h"

namespace vorn {

bool DoSound(EventInterpreter& it) {
    // From the lowest bit: four bits of action, four of channel, sixteen of number, then four of
    // source. 0x510 plays number 5 on channel 1.
    const uint32_t packed = uint32_t(it.Argument(1));
    const int action = int(packed & 0xF);
    const int channel = int((packed >> 4) & 0xF);
    const int source = int((packed >> 24) & 0xF);
    // A packed number is 0 to 65535, so the special values -1 and -2 can come only from a
    // variable.
    const int32_t number = source == 0 ? int32_t((packed >> 8) & 0xFFFF) : it.GetVariableValue(it.Argument(3));
    if (source == 1 && action == 2 && number == -1) return true;
    SoundServices& sound = *Services().sound;
    switch (action) {
        case 0:
            if (number != -2) {
                // Shorter commands carry no start position and begin at 0.
                const int32_t start = it.currentArguments.size() >= 5 ? it.GetVariableValue(it.Argument(4)) : 0;
                sound.PlayGameSound(channel, number, it.GetVariableValue(it.Argument(2)), start);
            }
            break;
        case 1:
            if (number != -2) sound.LoadSoundEntry(channel, number);
            break;
        case 2: sound.UnloadSoundEntry(channel, number); break;
        default: break;
    }
    return true;
}

}  // namespace vorn
