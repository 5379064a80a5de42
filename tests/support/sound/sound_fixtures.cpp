/*
 * Builds small sound files in memory: WAVE, MIDI and MP3 byte by byte, Ogg Vorbis through
 * libvorbisenc, with sample makers to fill them. For WAVE, a format record and the data become
 * chunks, and the chunks one RIFF body. The silent MP3 frames, their WAVE wrapping and the frame
 * counter share one shape, 128 kbps at 44100 Hz in frames of 417 bytes or 418 with padding, so a
 * change to one must reach the others. RIFF numbers are stored lowest byte first, MIDI chunk
 * lengths highest first.
 */
#include "tests/support/sound/sound_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>


// Weak, so that a build without the leak sanitizer still links; the address is then null, hence
// the test before each call.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace vorn::test {

namespace {

// libvorbisenc 1.3.7 loses a few blocks setting up 5.1 at 44.1 and 48 kHz:
// the encoder's, not the player's, so the leak check passes over them.
int EncoderSetUp(vorbis_info* vi, int channels, int rate, float quality) {
    if (__lsan_disable) __lsan_disable();
    const int r = vorbis_encode_init_vbr(vi, channels, rate, quality);
    if (__lsan_enable) __lsan_enable();
    return r;
}

void Put(Bytes& b, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

Bytes FmtRecord(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign) {
    // Zero asks for the plain PCM block: 2 channels of 16 bits give 4 bytes, and so 176400 bytes a
    // second at 44100 Hz.
    if (blockAlign == 0) blockAlign = uint16_t(channels * bits / 8);
    Bytes b;
    Put(b, tag, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    Put(b, rate * blockAlign, 4);
    Put(b, blockAlign, 2);
    Put(b, bits, 2);
    return b;
}

Bytes RiffWave(const std::vector<WaveChunk>& chunks) {
    Bytes body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    for (const WaveChunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        Put(body, uint32_t(c.body.size()), 4);
        body.insert(body.end(), c.body.begin(), c.body.end());
        // Chunks start at even offsets. The zero after an odd body is not in the chunk's own size
        // but does count in the RIFF size.
        if (c.body.size() & 1) body.push_back(0);
    }
    Bytes out{'R', 'I', 'F', 'F'};
    Put(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
    return RiffWave({{"fmt ", FmtRecord(1, channels, rate, bits)}, {"data", data}});
}

Bytes SampleBytes(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) Put(b, uint16_t(s), 2);
    return b;
}

std::vector<int16_t> Samples16(const Bytes& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return s;
}

// Channel c sounds at 440 + 220c Hz, so swapped channels can be told apart. The amplitude must fit
// 16 bits.
std::vector<int16_t> Tone(int frames, int channels, int rate, int amplitude) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(int16_t(amplitude * std::sin(2 * M_PI * (440.0 + 220.0 * c) * i / rate)));
    return s;
}

std::vector<int16_t> MusicLike(int frames, int rate, uint32_t seed) {
    // All chance comes from this one state, so a seed gives the same piece each time, and one draw
    // more or fewer changes everything after it.
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    auto noise = [&next] { return double(next() % 65536) / 32768.0 - 1.0; };
    const double kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};  // pentatonic, in semitones
    const int beat = rate / 2;
    const int eighth = beat / 2;
    auto pitch = [](double semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); };
    std::vector<double> left(size_t(frames), 0.0), right(size_t(frames), 0.0);
    // Notes and the last step may run past the end of the piece; what falls outside is dropped
    // here.
    auto add = [&](int at, double l, double r) {
        if (at >= 0 && at < frames) {
            left[size_t(at)] += l;
            right[size_t(at)] += r;
        }
    };
    int step = 3;
    double root = 0;
    for (int start = 0; start < frames; start += eighth) {
        const int index = start / eighth;
        // At 44100 Hz a step is 11025 frames, so the root changes every 16 steps, or 4 seconds.
        if (index % 16 == 0) root = kScale[next() % 4];  // a chord a bar
        // Melody: a walk over the scale, notes of one or two eighths.
        if (next() % 4 != 0) {
            step = std::clamp(step + int(next() % 5) - 2, 0, 7);
            const double f = pitch(kScale[step] + 12);
            const int length = eighth * int(1 + next() % 2);
            for (int k = 0; k < length; ++k) {
                const double t = double(k) / rate;
                const double env = std::min(1.0, t * 200) * std::exp(-t * 4);
                const double vib = 1 + 0.004 * std::sin(2 * M_PI * 5 * t);
                double v = 0;
                for (int h = 1; h <= 4; ++h) v += std::sin(2 * M_PI * f * h * vib * t) / (h * h);
                add(start + k, 0.6 * 2600 * env * v, 0.4 * 2600 * env * v);
            }
        }
        const double t0 = double(start) / rate;
        for (int k = 0; k < eighth; ++k) {
            // Bass and chords take their phase from the time in the whole piece, so a held chord
            // runs on without a jump at each step. The fades and the drum use the time within the
            // step and start afresh.
            const double t = t0 + double(k) / rate, local = double(k) / rate;
            // Bass on the beat's root, chords held under everything.
            const double bass = 2200 * std::exp(-local * 3) * std::sin(2 * M_PI * pitch(root - 24) * t);
            double pad = 0;
            for (double n : {0.0, 4.0, 7.0}) pad += std::sin(2 * M_PI * pitch(root + n) * t);
            double drum = 0;
            if (index % 4 == 0) drum += 5000 * std::exp(-local * 25) * std::sin(2 * M_PI * (60 + 80 * std::exp(-local * 30)) * local);
            if (index % 4 == 2) drum += 2500 * std::exp(-local * 18) * noise();
            drum += 600 * std::exp(-local * 90) * noise();  // the hi-hat on every eighth
            add(start + k, bass + 500 * pad + drum, bass + 500 * pad + 0.8 * drum);
        }
    }
    // An echo from one side to the other, a third of a beat on.
    const int delay = beat / 3;
    // Going forwards in place, each side also picks up the echoes already added to the other, so a
    // sound comes back at 0.3, then 0.09, and so on.
    for (int i = delay; i < frames; ++i) {
        left[size_t(i)] += 0.3 * right[size_t(i - delay)];
        right[size_t(i)] += 0.3 * left[size_t(i - delay)];
    }
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * 2);
    // Clamped first, because converting a double outside the 16-bit range is undefined.
    for (int i = 0; i < frames; ++i)
        for (double v : {left[size_t(i)], right[size_t(i)]}) out.push_back(int16_t(std::clamp(v, -32768.0, 32767.0)));
    return out;
}

Bytes EncodeVorbis(const std::vector<int16_t>& samples, int channels, int rate, int serial, uint32_t statedRate,
                   float quality) {
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A setup the encoder refuses gives an empty file, not an exception.
    if (EncoderSetUp(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    // The identification header: type, "vorbis", version, channels, then the rate.
    Bytes identification(header.packet, header.packet + header.bytes);
    // Changes only the rate the file states, at bytes 12 to 15 after 1 + 6 + 4 + 1 others; the
    // sound is still encoded at the true rate. The edited copy must live until the packet is
    // handed in.
    if (statedRate != 0 && identification.size() >= 16) {
        for (int i = 0; i < 4; ++i) identification[size_t(12 + i)] = uint8_t(statedRate >> (8 * i));
        header.packet = identification.data();
    }
    // The headers must go in this order, and the flush below closes their last page so that the
    // sound starts on a new one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    auto emit = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &page)) emit();
    const size_t frames = samples.size() / size_t(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024, 452 and then 0, and the 0 tells the encoder that the
        // sound is over.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * size_t(channels) + size_t(c)] / 32768.f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    emit();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // If no page so far carried the end flag, this writes out what is left and ends the loop.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) emit();
            eos = true;
        }
    }
    // The info is cleared last, since the encoder state points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Bytes MidiChunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The tempo has three bytes, so it must stay below 2^24: 500000 is stored as 07 A1 20. The header
// sets 480 ticks a quarter, so each note lasts one quarter and the next follows at once. Keys and
// velocities must stay below 128, or they would read as status bytes.
Bytes MidiFile(const std::vector<MidiNote>& notes, uint32_t microsPerQuarter) {
    Bytes track = {0x00, 0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
                   uint8_t(microsPerQuarter), 0x00, 0xC0, 0x00};
    for (const MidiNote& n : notes) {
        // On at once, off 480 ticks (0x83 0x60) later.
        const Bytes on = {0x00, 0x90, uint8_t(n.key), uint8_t(n.velocity), 0x83, 0x60, 0x80, uint8_t(n.key), 0x40};
        track.insert(track.end(), on.begin(), on.end());
    }
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), end.begin(), end.end());
    Bytes file = MidiChunk("MThd", {0x00, 0x00, 0x00, 0x01, 0x01, 0xE0});
    const Bytes chunk = MidiChunk("MTrk", track);
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// 144000 * 128 / 44100 is 417.96, cut to 417 bytes, and padding adds one. Everything after the
// four header bytes stays zero, so the frame holds no sound data and decodes to silence.
Bytes SilentMp3Frame(int channels, bool padding) {
    // MPEG-1 Layer III, no CRC; bitrate index 9 (128 kbps), 44100 Hz.
    Bytes f(size_t(144000 * 128 / 44100 + (padding ? 1 : 0)), 0);
    f[0] = 0xFF;
    f[1] = 0xFB;
    f[2] = uint8_t(0x90 | (padding ? 0x02 : 0));
    f[3] = uint8_t(channels == 1 ? 0xC0 : 0x00);
    return f;
}

Bytes SilentMp3(int frames, int channels) {
    Bytes out;
    for (int i = 0; i < frames; ++i) {
        Bytes f = SilentMp3Frame(channels);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

Bytes Id3v2Header(int version, int flags, uint32_t bodyBytes) {
    Bytes t{'I', 'D', '3', uint8_t(version), 0, uint8_t(flags)};
    // Seven bits a byte keep the top bit clear, so 300 is stored as 0, 0, 2, 44. The size must be
    // below 2^28.
    for (int shift : {21, 14, 7, 0}) t.push_back(uint8_t((bodyBytes >> shift) & 0x7F));
    return t;
}

Bytes Mp3Wave(int channels, const Bytes& data) {
    // The block size of 1 keeps FmtRecord from deriving one from 0 bits. The byte rate it works
    // out is written over just below.
    Bytes fmt = FmtRecord(0x55, uint16_t(channels), 44100, 0, 1);
    fmt[8] = 0x80;  // 16000 bytes a second: 128 kbps
    fmt[9] = 0x3E;
    fmt[10] = fmt[11] = 0;
    // Counts the bytes put after it: 2 + 4 + 2 + 2 + 2.
    Put(fmt, 12, 2);    // extra bytes
    Put(fmt, 1, 2);     // MPEG
    Put(fmt, 2, 4);     // flags: padding off
    Put(fmt, 417, 2);   // block size
    Put(fmt, 1, 2);     // frames per block
    Put(fmt, 1393, 2);  // codec delay
    return RiffWave({{"fmt ", fmt}, {"data", data}});
}

// Steps from header to header by each frame's length. The answer is -1 when a header does not fit
// or the last frame does not end exactly at the file's end, and 0 for an empty file.
int CountCbr128Mp3Frames(const Bytes& file) {
    size_t at = 0;
    // An ID3v2 tag first, when lame wrote one.
    if (file.size() >= 10 && std::memcmp(file.data(), "ID3", 3) == 0)
        at = 10 + (size_t(file[6]) << 21 | size_t(file[7]) << 14 | size_t(file[8]) << 7 | size_t(file[9]));
    int frames = 0;
    while (at + 4 <= file.size()) {
        // MPEG-1 Layer III (0xFB or 0xFA with a CRC), bitrate index 9, 44100 Hz.
        if (file[at] != 0xFF || (file[at + 1] & 0xFE) != 0xFA || (file[at + 2] & 0xFC) != 0x90) return -1;
        at += 417 + size_t((file[at + 2] >> 1) & 1);
        ++frames;
    }
    return at == file.size() ? frames : -1;
}

}  // namespace vorn::test
