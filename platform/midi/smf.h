// A scan of a standard MIDI file: enough to refuse what is not one and to
// turn a time into a tick through the file's tempo changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorn::midi {

struct TempoChange {
    uint64_t tick = 0;
    uint32_t microsPerQuarter = 500000;
};

struct SmfInfo {
    int format = 0;
    int tracks = 0;
    int division = 0;  // ticks per quarter note, or the SMPTE word when negative as int16
    std::vector<TempoChange> tempos;  // by tick, the first of a tick first
    uint64_t lastTick = 0;
};

// 0, or -1 when the bytes are not a well-formed standard MIDI file.
int ScanSmf(std::span<const uint8_t> bytes, SmfInfo* info);
// The tick that plays at milliseconds from the start.
uint64_t SmfTickAt(const SmfInfo& info, int64_t milliseconds);

}  // namespace vorn::midi
