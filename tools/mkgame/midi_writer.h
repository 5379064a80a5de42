// Music of the sound source as a standard MIDI file: one track per voice.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::mkgame {

struct Note {
    int midi = -1;  // note number; -1 a rest
    int eighths = 2;
};

struct MusicVoice {
    int wave = 0;  // square, triangle, sine, noise
    double volume = 0.5;
    std::vector<Note> notes;
};

// Format 1, 480 ticks a quarter: a tempo track, then one track per voice on
// channels 0, 1, ... (never the drum channel).
std::vector<uint8_t> StandardMidiFile(int32_t tempo, const std::vector<MusicVoice>& voices);

}  // namespace vorn::mkgame
