// Sound files for tests, written from the format tables apart from the
// library's own writer: RIFF/WAVE, Ogg Vorbis (libvorbisenc) and silent MP3
// frames; sox, the independent decoder of compressed WAVE data, and lame,
// an MP3 encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

using Bytes = std::vector<uint8_t>;

// A basic format record of 16 bytes (no extra size field).
Bytes FmtRecord(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign = 0);

struct WaveChunk {
    std::string id;  // four characters
    Bytes body;
};
// "RIFF" size "WAVE", then the chunks in order, each padded to even size.
Bytes RiffWave(const std::vector<WaveChunk>& chunks);
// The usual layout: "fmt " then "data".
Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data);

// Interleaved 16-bit samples as little-endian bytes, and back.
Bytes SampleBytes(const std::vector<int16_t>& samples);
std::vector<int16_t> Samples16(const Bytes& bytes);
// A deterministic test tone: frames of channels, a different sine per channel.
std::vector<int16_t> Tone(int frames, int channels, int rate, int amplitude = 12000);

// A piece of music, as a game's BGM holds it: stereo frames at the rate, a
// melody, bass, chords and drums at 120 beats a minute with an echo, the
// notes chosen by the seed. Vorbis takes it at about 100 kbit a second.
std::vector<int16_t> MusicLike(int frames, int rate, uint32_t seed = 1);

// An Ogg Vorbis file of the interleaved samples (libvorbis's quality -0.1
// to 1, 0.4 unless said); files of other serial numbers put one after the
// other make a chained stream. A statedRate other than 0 goes into the
// header in place of the rate.
Bytes EncodeVorbis(const std::vector<int16_t>& samples, int channels, int rate, int serial = 1,
                   uint32_t statedRate = 0, float quality = 0.4f);

// One silent MPEG-1 Layer III frame header + zero side info and data:
// 128 kbps at 44100 Hz (417 bytes + padding), mono or stereo.
Bytes SilentMp3Frame(int channels, bool padding = false);
Bytes SilentMp3(int frames, int channels);
// The ten bytes that open an ID3v2 tag stating bodyBytes after them (less
// than 2^28); the body is the caller's.
Bytes Id3v2Header(int version, int flags, uint32_t bodyBytes);
// A WAVE of MPEG Layer-3 data: "fmt " with the 30-byte Layer-3 record
// (44100 Hz, 128 kbps, frames of 417 bytes), then "data".
Bytes Mp3Wave(int channels, const Bytes& data);

// A standard MIDI file of format 0 from the format tables: division 480,
// tempo microsPerQuarter, then each note (key, velocity) on channel 0 with
// program 0, one quarter note long and back to back.
struct MidiNote {
    int key = 60;
    int velocity = 100;
};
Bytes MidiFile(const std::vector<MidiNote>& notes, uint32_t microsPerQuarter = 500000);
// A chunk of the given id and body, as MIDI files hold them.
Bytes MidiChunk(const char* id, const Bytes& body);

// The frames of an MPEG-1 Layer III file at 128 kbps and 44100 Hz, counted
// by their headers (each 417 bytes plus its padding byte); -1 when a frame
// of another kind or a gap is found.
int CountCbr128Mp3Frames(const Bytes& file);

}  // namespace vorn::test
