/*
 * Vets a WAVE format record and picks a converter that turns its data into 16-bit PCM of the same
 * channels and rate. The record's bytes go through CheckSource, which fills a SourceLayout with
 * the block size, the sample frames per block and any predictor table. Both the PCM suggestion and
 * the opening of a converter start from that check, so they accept the same sources. Nothing here
 * keeps state between calls.
 */
#include "platform/acm/acm.h"

#include <cstring>

#include "platform/acm/codecs.h"

namespace vorn::acm {

namespace {

// Little-endian on any host. A value cut off by the end of the record reads as 0 whole, not as its
// one remaining byte.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | (b[at + 1] << 8)) : 0;
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}

// The seven predictor pairs every MS ADPCM file starts its table with.
constexpr int16_t kMsAdpcmStandard[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};

// Needs a channel count above zero, which CheckSource has settled before the divisions here.
bool CheckMsAdpcm(std::span<const uint8_t> source, SourceLayout* l) {
    const WaveFormat& f = l->format;
    if (f.bitsPerSample != 4 || f.blockAlign < 7 * f.channels) return false;
    // Each channel's 7-byte header carries two samples, and every later byte holds two more: a
    // mono block of 256 gives 249 * 2 + 2 = 500.
    const size_t most = size_t(f.blockAlign - 7 * f.channels) * 2 / f.channels + 2;
    size_t samples = most;
    l->coefficients.assign(kMsAdpcmStandard, kMsAdpcmStandard + 14);
    if (f.extraSize >= 4 && source.size() >= 22) {
        samples = U16(source, 18);
        const size_t count = U16(source, 20);
        // Pairs take 4 bytes each from offset 22, so the usual 7 need 50 bytes, and the limit of
        // 256 ends at 1046, within kMaxFormatBytes.
        if (count == 0 || count > 256 || source.size() < 22 + count * 4) return false;
        l->coefficients.resize(count * 2);
        for (size_t i = 0; i < count * 2; ++i) l->coefficients[i] = int16_t(U16(source, 22 + i * 2));
    }
    // A record may claim fewer samples than the block can hold, but not more, as a block has no
    // data for them.
    if (samples < 2 || samples > most) return false;
    l->samplesPerUnit = samples;
    return true;
}

bool CheckImaAdpcm(std::span<const uint8_t> source, SourceLayout* l) {
    const WaveFormat& f = l->format;
    if (f.bitsPerSample != 4 || f.blockAlign < 4 * f.channels || f.blockAlign % (4 * f.channels) != 0)
        return false;
    // The 4-byte header per channel carries one sample: a mono block of 256 gives 252 * 2 + 1 =
    // 505.
    const size_t most = size_t(f.blockAlign - 4 * f.channels) * 2 / f.channels + 1;
    size_t samples = most;
    if (f.extraSize >= 2 && source.size() >= 20) samples = U16(source, 18);
    if (samples < 1 || samples > most) return false;
    l->samplesPerUnit = samples;
    return true;
}

}  // namespace

WaveFormat ReadWaveFormat(std::span<const uint8_t> b) {
    WaveFormat f;
    f.formatTag = U16(b, 0);
    f.channels = U16(b, 2);
    f.samplesPerSec = U32(b, 4);
    f.avgBytesPerSec = U32(b, 8);
    f.blockAlign = U16(b, 12);
    f.bitsPerSample = U16(b, 14);
    f.extraSize = U16(b, 16);
    return f;
}

// Written byte by byte because the struct in memory has padding and the host's byte order; the
// extra bytes themselves are left to the caller.
void WriteWaveFormat(const WaveFormat& f, uint8_t out[kWaveFormatBytes]) {
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    put16(0, f.formatTag);
    put16(2, f.channels);
    put16(4, uint16_t(f.samplesPerSec));
    put16(6, uint16_t(f.samplesPerSec >> 16));
    put16(8, uint16_t(f.avgBytesPerSec));
    put16(10, uint16_t(f.avgBytesPerSec >> 16));
    put16(12, f.blockAlign);
    put16(14, f.bitsPerSample);
    put16(16, f.extraSize);
}

bool CheckSource(std::span<const uint8_t> source, SourceLayout* l) {
    if (source.size() < 16) return false;
    l->format = ReadWaveFormat(source);
    if (source.size() < kWaveFormatBytes) l->format.extraSize = 0;
    // A reference, not a copy: the tag replaced for an extensible record below is the one the
    // switch sees.
    const WaveFormat& f = l->format;
    // The mixer plays one or two channels; rates as the sound buffers take.
    if (f.channels < 1 || f.channels > 2 || f.samplesPerSec < 100 || f.samplesPerSec > 200000) return false;
    l->inputUnit = f.blockAlign;
    l->samplesPerUnit = 1;
    // The extensible record names its real tag in the first two bytes of
    // its sub-format.
    if (f.formatTag == kTagExtensible) {
        if (f.extraSize < 22 || source.size() < 40) return false;
        l->format.formatTag = U16(source, 24);
        if (l->format.formatTag != kTagPcm && l->format.formatTag != kTagIeeeFloat) return false;
    }
    switch (f.formatTag) {
    case kTagPcm:
        return (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32) &&
               f.blockAlign == f.channels * f.bitsPerSample / 8;
    case kTagIeeeFloat:
        return (f.bitsPerSample == 32 || f.bitsPerSample == 64) && f.blockAlign == f.channels * f.bitsPerSample / 8;
    case kTagALaw:
    case kTagMuLaw:
        return f.bitsPerSample == 8 && f.blockAlign == f.channels;
    case kTagImaAdpcm:
        return CheckImaAdpcm(source, l);
    case kTagMsAdpcm:
        return CheckMsAdpcm(source, l);
    // MP3 frames vary in size, so input counts in single bytes and 0 marks the output per unit as
    // not fixed.
    case kTagMpegLayer3:
        l->inputUnit = 1;
        l->samplesPerUnit = 0;
        return true;
    default:
        return false;
    }
}

int SuggestPcmFormat(std::span<const uint8_t> source, WaveFormat* pcm) {
    SourceLayout l;
    if (!CheckSource(source, &l)) return -1;
    WaveFormat out;
    out.formatTag = kTagPcm;
    out.channels = l.format.channels;
    out.samplesPerSec = l.format.samplesPerSec;
    out.bitsPerSample = 16;
    out.blockAlign = uint16_t(out.channels * 2);
    out.avgBytesPerSec = out.samplesPerSec * out.blockAlign;
    out.extraSize = 0;
    *pcm = out;
    return 0;
}

std::unique_ptr<Converter> OpenConverter(std::span<const uint8_t> source, const WaveFormat& pcm) {
    SourceLayout l;
    WaveFormat want;
    if (SuggestPcmFormat(source, &want) != 0 || !CheckSource(source, &l)) return nullptr;
    // The caller must ask for exactly the suggested format, as no converter resamples or remixes;
    // avgBytesPerSec is not compared.
    if (pcm.formatTag != kTagPcm || pcm.channels != want.channels || pcm.samplesPerSec != want.samplesPerSec ||
        pcm.bitsPerSample != 16 || pcm.blockAlign != want.blockAlign)
        return nullptr;
    if (l.format.formatTag == kTagMpegLayer3) return MakeMp3Converter(l);
    return MakeUnitConverter(l);
}

}  // namespace vorn::acm
