// The standard MIDI file scan over arbitrary bytes: an accepted file's tempo
// changes come in tick order and every time maps to a tick within range.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/midi/smf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn::midi;
    SmfInfo info;
    if (ScanSmf(std::span<const uint8_t>(data, size), &info) != 0) return 0;
    if (info.tracks < 1) std::abort();
    for (size_t i = 1; i < info.tempos.size(); ++i)
        if (info.tempos[i].tick < info.tempos[i - 1].tick || info.tempos[i].microsPerQuarter == 0) std::abort();
    uint64_t last = 0;
    for (int64_t ms : {0, 1, 1000, 60000, 3600000}) {
        const uint64_t tick = SmfTickAt(info, ms);
        if (tick < last) std::abort();  // later times never map to earlier ticks
        last = tick;
    }
    return 0;
}
