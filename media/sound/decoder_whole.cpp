// Decoding a sound whole, as a sound effect is loaded: at most the length
// its source states, into one block reserved once, which the sound's play
// buffer then takes over.
#include <algorithm>
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/sound/decoder_internal.h"
#include "platform/text/text.h"

namespace vorn {

using namespace sound_detail;

namespace {

// Bytes asked of the decoder at a time.
constexpr int kReadStep = 1 << 20;
// Past a converter's estimate the block grows by half, by this at least.
constexpr int64_t kLeastGrowth = 1 << 20;

// "an Ogg Vorbis sound", "a PCM WAVE sound".
std::string SoundPhrase(const SoundDecoder& d) {
    const std::string kind = SoundDecoderKindName(d);
    return (kind[0] == 'O' || kind[0] == 'M' ? "an " : "a ") + kind + " sound";
}

// "2 h 5 min", "3 min 20 s".
std::string Duration(int64_t samples, uint32_t rate) {
    const int64_t s = rate > 0 ? samples / rate : 0;
    if (s >= 3600) return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
    return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

int Align(const SoundDecoder& d) { return std::max<int>(d.outputFormat.blockAlign, 1); }

// The samples the source states: an Ogg Vorbis stream's own, without the
// second its decoded length adds.
int64_t StatedSamples(const SoundDecoder& d) {
    return (d.kind == kDecoderOggVorbis ? d.dataSize : GetSoundDecoderLength(&d)) / Align(d);
}

// "(1073697723 samples in mono)": the most a sound of this format may state.
std::string BoundInSamples(const SoundDecoder& d) {
    const int64_t added = GetSoundDecoderLength(&d) / Align(d) - StatedSamples(d);
    const WaveFormat& f = d.outputFormat;
    return "(" + std::to_string(kMostWholeSoundBytes / Align(d) - added) + " samples in " +
           (f.bitsPerSample == 8 ? "8-bit " : "") + (f.channels == 1 ? "mono" : "stereo") + ")";
}

constexpr const char* kBound = "the 2 GB of decoded sound one sound may have ";

int Refuse(std::string reason) {
    SetLoadRefusal(std::move(reason));
    return -1;
}

int RefuseStatedLength(const SoundDecoder& d) {
    const int64_t samples = StatedSamples(d);
    LogFmtAdd(text::Sjis("音声が長すぎます（%lld サンプル）"), static_cast<long long>(samples));
    return Refuse(SoundPhrase(d) + " of " + std::to_string(samples) + " samples (" +
                  Duration(samples, d.outputFormat.samplesPerSec) + "), longer than " + kBound + BoundInSamples(d));
}

int RefuseDecodedLength(const SoundDecoder& d) {
    LogAdd(text::Sjis("音声が長すぎます"));
    return Refuse(SoundPhrase(d) + " that decodes to more than " + kBound + BoundInSamples(d));
}

int RefuseMemory(const SoundDecoder& d, int64_t bytes) {
    return Refuse(SoundPhrase(d) + " of " + std::to_string(StatedSamples(d)) + " samples (" +
                  Duration(StatedSamples(d), d.outputFormat.samplesPerSec) +
                  "), more memory than the system would give (" + std::to_string(bytes) + " bytes decoded)");
}

// The bytes the source could fill at most, as far as its length says.
int64_t MostDecodedBytes(const SoundDecoder& d, int64_t length) {
    if (d.kind != kDecoderOggVorbis) return length;
    return std::min(length, MostOggVorbisFrames(&d, SourceSize(d.source)) * Align(d));
}

int DecodeInto(SoundDecoder* d, audio::PcmBlock* data) {
    const int align = Align(*d);
    const int64_t length = GetSoundDecoderLength(d);
    if (length > kMostWholeSoundBytes) return RefuseStatedLength(*d);
    // A converter's estimate is no statement: its decode may pass it, up to
    // the bound.
    const bool estimated = d->kind == kDecoderAcm && d->totalSamples < 0;
    const int64_t most = kMostWholeSoundBytes / align * align;
    int64_t room = std::max<int64_t>(MostDecodedBytes(*d, length), 0) / align * align;
    if (!data->Reserve(size_t(room))) return RefuseMemory(*d, room);
    SeekSoundDecoder(d, 0);
    int64_t have = 0;
    for (;;) {
        if (have == room) {
            if (!estimated) break;
            if (room == most) {
                uint8_t probe[16];
                if (ReadSoundDecoder(d, probe, std::min(align, int(sizeof probe))) > 0) return RefuseDecodedLength(*d);
                break;
            }
            room = std::min(most, room + std::max(room / 2, kLeastGrowth) / align * align);
            if (!data->Reserve(size_t(room))) return RefuseMemory(*d, room);
        }
        const int got = ReadSoundDecoder(d, data->data() + have, int(std::min<int64_t>(room - have, kReadStep)));
        if (got <= 0) break;
        have += got;
    }
    data->SetSize(size_t(have));
    // A source that states far more than it holds gives the rest back.
    if (room - have > room / 4) data->Trim();
    return 0;
}

}  // namespace

int DecodeWholeSound(SoundDecoder* d, WaveFormat* format, audio::PcmBlock* data) {
    *data = audio::PcmBlock();
    if (!d->isOpen) return -1;
    if (DecodeInto(d, data) != 0) {
        *data = audio::PcmBlock();
        return -1;
    }
    *format = d->outputFormat;
    return 0;
}

std::string TakeSoundRefusal(std::span<const uint8_t> source) {
    SetLoadRefusalIfNone(RefusedDataReason(LoadedKind::kSound, source.first(std::min<size_t>(source.size(), 16))));
    return TakeLoadRefusal();
}

}  // namespace vorn
