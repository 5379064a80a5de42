/*
 * Turns voices, whose notes are counted in eighths, into the bytes of a MIDI file in memory.
 * VoiceTrack writes the events of one voice, each after the ticks since the event before it, and
 * Chunk puts the id and length in front. A track is therefore built whole before it is added, as
 * its length comes first.
 */
#include "tools/mkgame/midi_writer.h"

#include <algorithm>
#include <cmath>

namespace vorn::mkgame {
namespace {

constexpr uint32_t kTicksPerQuarter = 480;
constexpr uint32_t kTicksPerEighth = kTicksPerQuarter / 2;

// General MIDI programs that sound like the waves: square lead, flute,
// ocarina, seashore.
constexpr uint8_t kPrograms[] = {80, 73, 79, 122};

void Big(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last: 480 is 3 *
// 128 + 96 and gives 0x83 0x60. Zero still gives one byte.
void VariableLength(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 5);
    while (n-- > 0) out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    Big(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

void EndOfTrack(std::vector<uint8_t>& track) { track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00}); }

std::vector<uint8_t> VoiceTrack(const MusicVoice& voice, uint8_t channel) {
    std::vector<uint8_t> track;
    const uint8_t program = kPrograms[std::clamp(voice.wave, 0, 3)];
    // At least 1, because a note-on with velocity 0 counts as a note-off. A volume of 0.5 gives
    // 127.
    const auto velocity = static_cast<uint8_t>(std::clamp<long>(std::lround(voice.volume * 254), 1, 127));
    track.insert(track.end(), {0x00, static_cast<uint8_t>(0xC0 | channel), program});
    uint32_t pending = 0;  // ticks since the last event
    for (const Note& n : voice.notes) {
        const uint32_t length = static_cast<uint32_t>(n.eighths) * kTicksPerEighth;
        if (n.midi < 0 || n.midi > 127) {
            pending += length;
            continue;
        }
        // Held for most of its length, so repeated notes are heard apart.
        const uint32_t held = length - length / 8;
        VariableLength(track, pending);
        track.insert(track.end(), {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(n.midi), velocity});
        VariableLength(track, held);
        track.insert(track.end(), {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(n.midi), 0});
        // The gap goes in front of the next event: two eighths are 480 ticks, held for 420, which
        // leaves 60.
        pending = length - held;
    }
    if (pending != 0) {
        // The rest at the end keeps the loop's length.
        VariableLength(track, pending);
        track.insert(track.end(), {0xFF, 0x01, 0x00});
    }
    EndOfTrack(track);
    return track;
}

}  // namespace

std::vector<uint8_t> StandardMidiFile(int32_t tempo, const std::vector<MusicVoice>& voices) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> header;
    Big(header, 1, 2);
    Big(header, static_cast<uint32_t>(voices.size() + 1), 2);
    Big(header, kTicksPerQuarter, 2);
    Chunk(out, "MThd", header);
    std::vector<uint8_t> tempoTrack = {0x00, 0xFF, 0x51, 0x03};
    // Microseconds per quarter: a tempo of 120 gives 500000, written as 07 A1 20.
    Big(tempoTrack, static_cast<uint32_t>(60000000 / std::max(tempo, 1)), 3);
    EndOfTrack(tempoTrack);
    Chunk(out, "MTrk", tempoTrack);
    uint8_t channel = 0;
    for (const MusicVoice& v : voices) {
        Chunk(out, "MTrk", VoiceTrack(v, channel));
        channel = static_cast<uint8_t>(channel + 1 == 9 ? 10 : channel + 1);
    }
    return out;
}

}  // namespace vorn::mkgame
