// The RIFF/WAVE openers: PCM data played as it stands, other format tags
// through a converter.
#include <algorithm>
#include <cstring>

#include "media/base/load_report.h"
#include "media/sound/decoder_internal.h"
#include "platform/audio/rates.h"

namespace vorn::sound_detail {

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct WaveLayout {
    std::vector<uint8_t> fmt;  // the fmt chunk's first bytes
    int fmtPosition = 0, fmtSize = 0;
    int dataStart = 0, dataSize = 0;
};

// "RIFF", "WAVE", then "fmt " at once, then chunks up to "data". A fmt
// chunk too short for the basic record, with no channels, rate or block
// size, or at a rate that does not play, is refused here for every opener.
int WalkWave(SoundDecoder* d, WaveLayout* w) {
    const SoundSource& s = d->source;
    const int64_t size = SourceSize(s);
    uint8_t h[12];
    if (SourceRead(s, h, 8) != 8 || std::memcmp(h, "RIFF", 4) != 0) return -1;
    if (SourceRead(s, h, 4) != 4 || std::memcmp(h, "WAVE", 4) != 0) return -1;
    if (SourceRead(s, h, 8) != 8 || std::memcmp(h, "fmt ", 4) != 0) return -1;
    const uint32_t fmtSize = Le32(h + 4);
    const int64_t fmtPos = SourceTell(s);
    if (fmtSize < 16 || fmtPos < 0 || fmtPos + int64_t(fmtSize) > size) return -1;
    w->fmt.resize(std::min<size_t>(fmtSize, acm::kMaxFormatBytes));
    if (SourceRead(s, w->fmt.data(), w->fmt.size()) != int(w->fmt.size())) return -1;
    const acm::WaveFormat f = acm::ReadWaveFormat(w->fmt);
    if (f.channels == 0 || f.samplesPerSec == 0 || f.blockAlign == 0) return -1;
    if (!audio::RatePlays(f.samplesPerSec)) {
        SetLoadRefusal(audio::RateRefusal("a WAVE sound", f.samplesPerSec));
        return -1;
    }
    w->fmtPosition = int(fmtPos);
    w->fmtSize = int(fmtSize);
    int64_t pos = fmtPos + fmtSize + (fmtSize & 1);
    for (;;) {
        if (pos + 8 > size || SourceSeek(s, pos) != 0 || SourceRead(s, h, 8) != 8) return -1;
        const uint32_t chunk = Le32(h + 4);
        pos += 8;
        if (std::memcmp(h, "data", 4) == 0) {
            // A size past the end of the source is cut to what is there.
            w->dataStart = int(pos);
            w->dataSize = int(std::min<int64_t>(chunk, size - pos));
            return 0;
        }
        pos += int64_t(chunk) + (chunk & 1);
    }
}

}  // namespace

int OpenPcmWaveDecoder(SoundDecoder* d) {
    WaveLayout w;
    if (WalkWave(d, &w) != 0) return -1;
    uint8_t bytes[acm::kWaveFormatBytes] = {};
    std::memcpy(bytes, w.fmt.data(), std::min(w.fmt.size(), sizeof bytes));
    acm::WaveFormat f = acm::ReadWaveFormat(bytes);
    if (f.formatTag != acm::kTagPcm) return -1;
    if (w.fmtSize == 16) {
        f.bitsPerSample = uint16_t(f.blockAlign / f.channels * 8);
        f.extraSize = 0;
    }
    // Only what the play buffers take as it stands; wider PCM goes to the
    // converters.
    if ((f.bitsPerSample != 8 && f.bitsPerSample != 16) || f.channels > 2 ||
        f.blockAlign != f.channels * f.bitsPerSample / 8)
        return -1;
    // The byte rate is the format's own, not whatever the file says.
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    d->outputFormat = f;
    d->fmtPosition = w.fmtPosition;
    d->fmtSize = w.fmtSize;
    d->dataStart = w.dataStart;
    d->dataSize = w.dataSize - w.dataSize % f.blockAlign;
    d->blockSize = int(f.avgBytesPerSec);
    d->kind = kDecoderPcmWave;
    return SourceSeek(d->source, d->dataStart);
}

int OpenAcmWaveDecoder(SoundDecoder* d) {
    WaveLayout w;
    if (WalkWave(d, &w) != 0) return -1;
    d->sourceFormat = w.fmt;
    if (w.fmtSize == 16 && acm::ReadWaveFormat(w.fmt).formatTag == acm::kTagPcm) {
        const acm::WaveFormat f = acm::ReadWaveFormat(w.fmt);
        const uint16_t bits = uint16_t(f.blockAlign / f.channels * 8);
        d->sourceFormat[14] = uint8_t(bits);
        d->sourceFormat[15] = uint8_t(bits >> 8);
    }
    d->sourceData.resize(size_t(w.dataSize));
    if (SourceSeek(d->source, w.dataStart) != 0 ||
        SourceRead(d->source, d->sourceData.data(), d->sourceData.size()) != w.dataSize ||
        SourceSeek(d->source, w.dataStart) != 0) {
        d->sourceData.clear();
        d->sourceFormat.clear();
        return -1;
    }
    d->fmtPosition = w.fmtPosition;
    d->fmtSize = w.fmtSize;
    d->dataStart = w.dataStart;
    d->dataSize = w.dataSize;
    d->totalSamples = -1;
    if (OpenConverters(d, 3) != 0) return -1;
    d->kind = kDecoderAcm;
    return 0;
}

}  // namespace vorn::sound_detail
