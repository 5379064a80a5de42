// MP3 sources: ID3 tags stepped over, frames counted by their headers, the
// frames handed whole to the MP3 converter.
#include <algorithm>
#include <cstring>

#include "media/sound/decoder_internal.h"

namespace vorn {

namespace {

// kbps by [MPEG-2][layer][index].
constexpr int kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
// Hz by [MPEG-2][rate index]. Index 3 has no column, so the parser must refuse it before it looks
// here.
constexpr int kRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};

}  // namespace

// Writes *out only once the header has passed, so a refused one leaves it as it was. Four bytes
// must be readable at h.
int ParseMpegAudioHeader(const uint8_t* h, MpegAudioHeader* out) {
    if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) return -1;
    MpegAudioHeader m;
    m.mpeg1 = (h[1] & 0x08) ? 1 : 0;
    // The two layer bits count downwards: a second byte of 0xFB holds 01, which gives index 2,
    // Layer III.
    m.layer = 3 - ((h[1] >> 1) & 3);
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Layer index 3 is reserved; bitrate index 0 is free format, whose frames
    // have no length in their header to step by.
    if (m.layer == 3 || bitrateIndex == 15 || bitrateIndex == 0 || rateIndex == 3) return -1;
    const int v = m.mpeg1 ? 0 : 1;
    m.bitrate = kBitrates[v][m.layer][bitrateIndex];
    m.rate = kRates[v][rateIndex];
    m.padding = (h[2] >> 1) & 1;
    m.channels = (h[3] >> 6) == 3 ? 1 : 2;
    switch (m.layer) {
    case 0:
        m.frameBytes = (12000 * m.bitrate / m.rate + m.padding) * 4;
        m.samples = 384;
        break;
    case 1:
        m.frameBytes = 144000 * m.bitrate / m.rate + m.padding;
        m.samples = 1152;
        break;
    default:
        // The division drops its fraction before padding is added: MPEG-1 at 128 kbps and 44100 Hz
        // gives 417 bytes, 418 when padded. MPEG-2 frames carry half the samples, hence half the
        // factor.
        m.frameBytes = (m.mpeg1 ? 144000 : 72000) * m.bitrate / m.rate + m.padding;
        m.samples = m.mpeg1 ? 1152 : 576;
        break;
    }
    *out = m;
    return 0;
}

namespace sound_detail {

int OpenMp3Decoder(SoundDecoder* d) {
    const SoundSource& s = d->source;
    const int64_t size = SourceSize(s);
    uint8_t h[10];
    int64_t tag = 0;
    if (SourceRead(s, h, 10) == 10 && std::memcmp(h, "ID3", 3) == 0) {
        // The size counts seven bits to a byte and leaves out the ten header bytes: 0, 0, 2, 1
        // gives 2 * 128 + 1 + 10 = 267.
        tag = ((int64_t(h[6]) * 128 + h[7]) * 128 + h[8]) * 128 + h[9] + 10;
        // A version 4 tag may end in a footer of ten more bytes, which its size leaves out too.
        if (h[3] == 4 && (h[5] & 0x10)) tag += 10;
    }
    if (size <= 128) return -1;
    int64_t limit = size;
    if (SourceSeek(s, size - 128) == 0 && SourceRead(s, h, 3) == 3 && std::memcmp(h, "TAG", 3) == 0) limit -= 128;
    if (tag >= limit) return -1;
    std::vector<uint8_t> audio(size_t(limit - tag));
    if (SourceSeek(s, tag) != 0 || SourceRead(s, audio.data(), audio.size()) != int(audio.size())) return -1;

    const size_t end = audio.size();
    size_t first = 0, dataEnd = 0, pos = 0;
    bool found = false;
    int64_t samples = 0;
    MpegAudioHeader firstHeader;
    while (pos + 4 <= end) {
        // Bytes without a sync are stepped over singly, before the first frame and between frames.
        // A sync whose header does not parse refuses the whole source instead.
        if (audio[pos] != 0xFF || (audio[pos + 1] & 0xF0) != 0xF0) {
            ++pos;
            continue;
        }
        MpegAudioHeader m;
        if (ParseMpegAudioHeader(&audio[pos], &m) != 0 || m.frameBytes < 4) return -1;
        if (!found) {
            found = true;
            first = pos;
            firstHeader = m;
        }
        samples += m.samples;
        const size_t frameEnd = pos + size_t(m.frameBytes);
        // A last frame cut short still counts all its samples, but its data ends where the audio
        // does.
        dataEnd = std::min(frameEnd, end);
        if (frameEnd >= end) break;
        pos = frameEnd;
    }
    // The count must fit the int that totalSamples is.
    if (!found || samples > 0x7FFFFFFF) return -1;

    // The MPEG Layer-3 format record: the basic 18 bytes and its 12.
    std::vector<uint8_t> fmt(30, 0);
    // The record describes the first frame alone; later frames add only their samples and their
    // length.
    acm::WaveFormat f;
    f.formatTag = acm::kTagMpegLayer3;
    f.channels = uint16_t(firstHeader.channels);
    f.samplesPerSec = uint32_t(firstHeader.rate);
    f.avgBytesPerSec = uint32_t(firstHeader.bitrate * 1000 / 8);
    f.blockAlign = 1;
    f.bitsPerSample = 0;
    f.extraSize = 12;
    acm::WriteWaveFormat(f, fmt.data());
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) fmt[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(18, 1, 2);                                 // MPEG
    put(20, uint32_t(firstHeader.padding), 4);     // flags
    put(24, uint32_t(firstHeader.frameBytes), 2);  // block size
    put(26, 1, 2);                                 // frames per block
    put(28, 700, 2);                               // codec delay

    d->sourceFormat = std::move(fmt);
    d->dataStart = int(tag + int64_t(first));
    d->dataSize = int(dataEnd - first);
    d->sourceData.assign(audio.begin() + ptrdiff_t(first), audio.begin() + ptrdiff_t(dataEnd));
    // Needs sourceFormat and sourceData already filled, as it builds the converters from them.
    if (OpenConverters(d, 4) != 0) return -1;
    // A count of 0 or more marks the length as stated; a negative one would make a whole decode
    // treat it as an estimate it may pass.
    d->totalSamples = int(samples);
    d->kind = kDecoderAcm;
    return SourceSeek(s, d->dataStart);
}

}  // namespace sound_detail

}  // namespace vorn
