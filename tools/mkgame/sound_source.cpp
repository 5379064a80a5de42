// "sounds.txt": the game's sounds, synthesised as 16-bit mono WAVE files at
// 22050 Hz: short effects (a tone or noise sweeping between two pitches),
// music (voices playing note lists) and ambience (soft noise). Music named
// ".mid" is written as a standard MIDI file of the same notes instead.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/mkgame/image.h"
#include "tools/mkgame/midi_writer.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// Both the synthesis and the WAVE header use this rate; if they differed, pitch and length would
// be off in playback.
constexpr int kRate = 22050;

enum class Wave { Square, Triangle, Sine, Noise };

const std::pair<const char*, Wave> kWaves[] = {{"square", Wave::Square},
                                               {"triangle", Wave::Triangle},
                                               {"sine", Wave::Sine},
                                               {"noise", Wave::Noise}};

// The loop stops one token early so that "wave" has a token after it to look up. Without the
// option the sound is a square wave.
Wave WaveOf(const Statement& s) {
    for (size_t i = 1; i + 1 < s.size(); ++i)
        if (!s.tokens[i].quoted && s.Text(i) == "wave")
            return Lookup(kWaves, s.Text(i + 1), s, "wave");
    return Wave::Square;
}

// The samples of the "length" in milliseconds, within the bounds given.
size_t SampleCount(const Statement& s, int32_t fallback, int32_t least, int32_t most) {
    int32_t ms = s.Option("length", fallback, 2);
    if (ms < least || ms > most)
        s.Fail("a length of " + std::to_string(least) + " to " + std::to_string(most) + " ms");
    // Multiplies before dividing to keep the precision: 100 ms gives 22050 * 100 / 1000 = 2205
    // samples. The range check above must come first, as a negative length would turn huge in the
    // unsigned cast.
    return static_cast<size_t>(kRate) * static_cast<size_t>(ms) / 1000;
}

// One sample of a wave at a phase counted in cycles.
double Sample(Wave wave, double phase, size_t index) {
    // Only the fraction of the phase matters to the periodic waves. A phase of 2.75 gives f =
    // 0.75, which is -1 for the square and 3 - 3 = 0 for the triangle.
    double f = phase - std::floor(phase);
    switch (wave) {
        case Wave::Square:
            return f < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle:
            return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
        case Wave::Sine:
            return std::sin(2 * M_PI * f);
        case Wave::Noise:
            // Noise ignores f: its value is held for three samples and also changes four times per
            // cycle of the phase, so a higher pitch still changes faster.
            return Noise(static_cast<int>(index / 3), static_cast<int>(phase * 4), 77) * 2 - 1;
    }
    return 0;
}

// Writes the header field by field in little-endian order, whatever the machine's own byte order,
// followed by the samples.
std::vector<uint8_t> WaveFile(const std::vector<double>& samples) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // 16-bit mono and must change together.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    // Summed voices can go beyond 1, so the clamp must come before the cast or loud passages would
    // wrap round. A value of 1.7 is written as 32000, the same as 1.0.
    for (double v : samples)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000))));
    return out;
}

double Volume(const Statement& s, size_t from) {
    int32_t v = s.Option("volume", 50, from);
    if (v < 0 || v > 100) s.Fail("a volume is 0 to 100");
    return v / 100.0;
}

std::vector<double> SweepEffect(const Statement& s) {
    // "to" falls back to "from", so an effect with one pitch holds it steadily.
    int32_t from = s.Option("from", 880, 2), to = s.Option("to", from, 2);
    if (from < 20 || to < 20 || from > 10000 || to > 10000) s.Fail("pitches of 20 to 10000 Hz");
    size_t count = SampleCount(s, 100, 1, 10000);
    Wave wave = WaveOf(s);
    double volume = Volume(s, 2);
    std::vector<double> samples(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / count;
        // Adds up the phase step by step, since multiplying a changing pitch by the time would
        // give the wrong pitch. Halfway from 400 to 800 Hz a sample adds 600 / 22050 of a cycle.
        phase += (from + (to - from) * t) / kRate;
        // Rises over the first 4 ms (about 88 samples) to avoid a click, while the power curve
        // falls to about a third at half the length and towards 0 at the end.
        double envelope = std::min(1.0, i / (kRate * 0.004)) * std::pow(1 - t, 1.6);
        samples[i] = Sample(wave, phase, i) * volume * envelope;
    }
    return samples;
}

// "C5:2" is C in octave 5 for two eighths; "C#5", "Bb4"; "R:4" rests.
std::vector<Note> ParseNotes(const Statement& v) {
    std::vector<Note> out;
    for (size_t i = 2; i < v.size(); ++i) {
        // Bare tokens are settings such as "volume 40". Several quoted texts in one statement play
        // one after the other.
        if (!v.tokens[i].quoted) continue;
        std::string notes = v.Text(i);
        size_t pos = 0;
        while (pos < notes.size()) {
            size_t end = notes.find(' ', pos);
            if (end == std::string::npos) end = notes.size();
            std::string note = notes.substr(pos, end - pos);
            pos = end + 1;
            if (note.empty()) continue;
            size_t colon = note.find(':');
            // Without a colon a note lasts two eighths, and the substr below then takes the whole
            // text as the pitch.
            int eighths = colon == std::string::npos ? 2 : ParseInt(note.substr(colon + 1), v);
            std::string pitch = note.substr(0, colon);
            if (eighths < 1 || eighths > 64) v.Fail("a note lasts 1 to 64 eighths: " + note);
            if (pitch == "R") {
                out.push_back({-1, eighths});
                continue;
            }
            static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
            if (pitch.size() < 2 || pitch[0] < 'A' || pitch[0] > 'G') v.Fail("not a note: " + note);
            int semitone = kSemitones[pitch[0] - 'A'];
            size_t digit = 1;
            if (pitch[1] == '#') ++semitone, ++digit;
            if (pitch[1] == 'b') --semitone, ++digit;
            // The octave must be the last character and a single digit, so "C", "C#" and "C10" all
            // fail here or at the length check above.
            if (digit + 1 != pitch.size() || pitch[digit] < '0' || pitch[digit] > '8') v.Fail("not a note: " + note);
            // MIDI numbering, where C4 is 60: "C5" gives (5 + 1) * 12 + 0 = 72, and "Cb4" gives
            // 59, the B below.
            out.push_back({(pitch[digit] - '0' + 1) * 12 + semitone, eighths});
        }
    }
    return out;
}

MusicVoice ParseVoice(const Statement& v) {
    v.Expect(2, "voice WAVE [volume V] \"NOTES\"", true);
    MusicVoice voice;
    voice.wave = static_cast<int>(Lookup(kWaves, v.Text(1), v, "wave"));
    voice.volume = Volume(v, 2);
    voice.notes = ParseNotes(v);
    return voice;
}

// Adds the voice onto what is already in `mix`, starting at sample 0. The mix only ever grows, so
// the longest voice sets the length of the piece.
void Voice(const MusicVoice& voice, double beat, std::vector<double>& mix) {
    const Wave wave = static_cast<Wave>(voice.wave);
    size_t at = 0;
    for (const Note& n : voice.notes) {
        // `beat` is in seconds and lasts two eighths: at tempo 120 a note of 2 eighths takes 0.5 *
        // 2 / 2 * 22050 = 11025 samples.
        size_t length = static_cast<size_t>(beat * n.eighths / 2 * kRate);
        if (mix.size() < at + length) mix.resize(at + length);
        if (n.midi >= 0) {
            // Equal temperament from A4, which is note 69 at 440 Hz; 12 notes more double the
            // frequency.
            double frequency = 440.0 * std::pow(2.0, (n.midi - 69) / 12.0);
            for (size_t k = 0; k < length; ++k) {
                double t = double(k) / length;
                // A 10 ms rise, a fade over the last fifth and a slow loss of 30% across the note.
                // Both ends reach about 0, so neighbouring notes join without clicks.
                double envelope =
                    std::min(1.0, k / (kRate * 0.01)) * (t > 0.8 ? (1 - t) / 0.2 : 1.0) * (1 - 0.3 * t);
                mix[at + k] += Sample(wave, frequency * k / kRate, k) * voice.volume * envelope;
            }
        }
        // Rests move the position too; they only skip the mixing.
        at += length;
    }
}

int32_t Tempo(const Statement& s) {
    int32_t tempo = s.Option("tempo", 120, 2);
    if (tempo < 30 || tempo > 300) s.Fail("a tempo is 30 to 300 beats a minute");
    return tempo;
}

// Serves both the WAVE and the MIDI output, so the limits on voices and notes hold for either.
std::vector<MusicVoice> Voices(const Statement& s) {
    std::vector<MusicVoice> voices;
    for (const Statement& v : s.block) {
        if (v.keyword() != "voice") v.Fail("music holds voices");
        if (voices.size() == 15) v.Fail("music holds at most 15 voices");
        voices.push_back(ParseVoice(v));
        if (voices.back().notes.empty()) v.Fail("a voice needs notes");
    }
    if (voices.empty()) s.Fail("music needs a voice with notes");
    return voices;
}

std::vector<double> Music(const Statement& s) {
    const int32_t tempo = Tempo(s);
    std::vector<double> mix;
    for (const MusicVoice& v : Voices(s)) Voice(v, 60.0 / tempo, mix);
    return mix;
}

bool IsMidiName(const std::string& name) {
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".mid") == 0 ||
                               name.compare(name.size() - 4, 4, ".MID") == 0);
}

std::vector<double> Ambience(const Statement& s) {
    size_t count = SampleCount(s, 4000, 100, 60000);
    double volume = Volume(s, 2);
    std::vector<double> samples(count);
    // Noise through a slow low-pass whose strength swells and fades, so the
    // loop joins without a click.
    double smooth = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / count;
        double swell = 0.6 + 0.4 * std::sin(2 * M_PI * t * 2);
        // Moves 5% of the way to each new noise value, which takes out the high frequencies.
        smooth += (Noise(static_cast<int>(i), 0, 91) * 2 - 1 - smooth) * 0.05;
        // Fades over 2000 samples (about 91 ms) at both ends. In a sound under 4000 samples the
        // fades overlap and the smaller factor counts.
        samples[i] = smooth * volume * swell * std::min({1.0, i / 2000.0, (count - i) / 2000.0});
    }
    return samples;
}

}  // namespace

void MakeSounds(const std::vector<Statement>& source, GameFiles& out) {
    for (const Statement& s : source) {
        s.Expect(2, "KIND \"FILE\" [SETTING VALUE ...]", true);
        if (!s.tokens[1].quoted) s.Fail("the file name is quoted");
        std::vector<double> samples;
        // Must be tested before the general "music" case, which would write WAVE data under the
        // MIDI name.
        if (s.keyword() == "music" && IsMidiName(s.Text(1))) {
            PutFile(out, s, StandardMidiFile(Tempo(s), Voices(s)));
            continue;
        }
        if (s.keyword() == "effect")
            samples = SweepEffect(s);
        else if (s.keyword() == "music")
            samples = Music(s);
        else if (s.keyword() == "ambience")
            samples = Ambience(s);
        else
            s.Fail("unknown sound kind: " + s.keyword());
        PutFile(out, s, WaveFile(samples));
    }
}

}  // namespace vorn::mkgame
