// Ogg Vorbis sources through vorbisfile, reading through the source's own
// stream operations.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/sound/decoder_internal.h"
#include "media/sound/ogg_links.h"
#include "media/sound/ogg_view.h"
#include "media/sound/sound_data.h"
#include "media/sound/vorbis_pcm.h"
#include "platform/audio/rates.h"
#include "platform/text/text.h"

namespace vorn {

struct OggState {
    OggVorbis_File file{};
    SoundSource source;
    sound_detail::OggVorbisView view;
    sound_detail::OggLinks links;
    bool open = false;
};

void OggStateDeleter::operator()(OggState* state) const {
    if (state && state->open) ov_clear(&state->file);
    delete state;
}

namespace sound_detail {

namespace {

size_t OggRead(void* ptr, size_t size, size_t count, void* data) {
    auto* s = static_cast<OggState*>(data);
    if (size == 0) return 0;
    return s->view.Read(s->source, ptr, size * count) / size;
}
int OggSeek(void* data, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggState*>(data);
    return s->view.Seek(offset, whence);
}
int OggClose(void*) { return 0; }  // the source belongs to the sound
long OggTell(void* data) {
    auto* s = static_cast<OggState*>(data);
    return long(s->view.Tell());
}

// vorbisfile over the state's view, as it stands.
bool OpenFile(OggState* s) {
    if (s->open) ov_clear(&s->file);
    const ov_callbacks callbacks{OggRead, OggSeek, OggClose, OggTell};
    s->open = ov_open_callbacks(s, &s->file, nullptr, 0, callbacks) == 0;
    return s->open;
}

// Once the file as it stands met bytes that are not whole pages of the
// sound in order: vorbisfile again, over the good pages alone.
bool OpenMapped(OggState* s) {
    s->view.Map(s->source);
    return OpenFile(s);
}

constexpr int kOggBlockBytes = 4096;
// Holes in a row that a block read steps over before it calls the data ended.
constexpr int kMaxHoles = 64;

// A sound refused for what it states: the reason is left for whoever
// names the file.
int RefuseOgg(std::string reason) {
    SetLoadRefusal(std::move(reason));
    return -1;
}

// The channels of the first link whose channels do not play, 0 when every
// link's do.
int UnplayedChannels(OggVorbis_File* file) {
    for (long link = 0; link < ov_streams(file); ++link) {
        const vorbis_info* info = ov_info(file, int(link));
        if (info && !VorbisChannelsPlay(info->channels)) return info->channels;
    }
    return 0;
}

// The first link at a rate that does not play, nullptr when every link's
// does: each link is resampled to the first one's rate as it plays.
const vorbis_info* UnplayedRate(OggVorbis_File* file) {
    for (long link = 0; link < ov_streams(file); ++link) {
        const vorbis_info* info = ov_info(file, int(link));
        if (info && !audio::RatePlays(info->rate)) return info;
    }
    return nullptr;
}

// "2 h 5 min", "3 min 20 s".
std::string OggDuration(int64_t samples, long rate) {
    const int64_t s = rate > 0 ? samples / rate : 0;
    if (s >= 3600) return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
    return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
}

}  // namespace

int OpenOggVorbisSound(SoundDecoder* d) {
    auto state = std::unique_ptr<OggState, OggStateDeleter>(new OggState());
    state->source = d->source;
    state->view.Begin(state->source);
    bool opened = OpenFile(state.get());
    // A link past the codebooks' bounds was held back before libvorbis read
    // its setup header: the sound is refused, whatever else opened.
    if (state->view.Refusal().empty() && state->view.Damaged()) opened = OpenMapped(state.get());
    if (!state->view.Refusal().empty()) {
        LogAdd(text::Sjis("Ogg Vorbis のコードブックが大きすぎるため読み込めません"));
        return RefuseOgg(state->view.Refusal());
    }
    if (!opened) return -1;
    const vorbis_info* info = ov_info(&state->file, -1);
    const int width = GetSoundState().decodedSampleWidth == 1 ? 1 : 2;
    if (!info) return -1;
    // Each link is mixed to the first one's output as it plays; past 8
    // channels no order says where a channel stands.
    if (const int channels = UnplayedChannels(&state->file); channels != 0) {
        LogFmtAdd(text::Sjis("Ogg Vorbis の %d チャンネルの音声には対応していません"), channels);
        return RefuseOgg("an Ogg Vorbis sound of " + std::to_string(channels) + " channels; the player plays up to " +
                         std::to_string(kMostVorbisChannels) + ", mixed to stereo");
    }
    if (const vorbis_info* link = UnplayedRate(&state->file)) {
        LogFmtAdd(text::Sjis("Ogg Vorbis のサンプリングレート %ld Hz には対応していません"), link->rate);
        return RefuseOgg(audio::RateRefusal("an Ogg Vorbis sound", link->rate));
    }
    const int64_t samples = state->links.Plan(&state->file, int(info->rate), VorbisOutputChannels(info->channels), width)
                                ? state->links.Samples()
                                : -1;
    WaveFormat f;
    f.formatTag = acm::kTagPcm;
    f.channels = uint16_t(VorbisOutputChannels(info->channels));
    f.samplesPerSec = uint32_t(info->rate);
    f.bitsPerSample = uint16_t(8 * width);
    f.blockAlign = uint16_t(f.channels * width);
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    f.extraSize = 0;
    if (samples < 0) return -1;
    // Its positions count decoded bytes in an int, 44100 samples beyond the
    // stream's length.
    const int64_t mostSamples = 0x7FFFFFFF / f.blockAlign - 44100;
    if (samples > mostSamples) {
        LogFmtAdd(text::Sjis("Ogg Vorbis の音声が長すぎます（%lld サンプル）"), static_cast<long long>(samples));
        return RefuseOgg("an Ogg Vorbis sound of " + std::to_string(samples) + " samples (" +
                         OggDuration(samples, info->rate) +
                         "), longer than the 2 GB of decoded sound one sound may have (" +
                         std::to_string(mostSamples) + " samples " + (f.channels == 1 ? "in mono" : "in stereo") + ")");
    }
    d->outputFormat = f;
    d->oggBytesPerSample = width;
    d->blockSize = kOggBlockBytes;
    d->dataSize = int(samples * f.blockAlign);
    d->ogg = std::move(state);
    d->kind = kDecoderOggVorbis;
    // The first pass starts where every later seek to the start lands: an
    // open may stand past a chained stream's first link.
    if (ov_seekable(&d->ogg->file) && SeekOggVorbis(d, 0) != 0) {
        d->ogg.reset();
        return -1;
    }
    return 0;
}

namespace {

// Up to `bytes` decoded bytes of the output's format, whatever channels and
// rate the link that gives them has; 0 or less at the end of the data.
long ReadOggBytes(SoundDecoder* d, uint8_t* out, int bytes) {
    const int frames = bytes / d->outputFormat.blockAlign;
    if (frames <= 0) return 0;
    OggState& s = *d->ogg;
    for (int holes = 0; holes < kMaxHoles;) {
        if (const int held = s.links.TakeHeld(out, frames); held > 0) return held * d->outputFormat.blockAlign;
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&s.file, &pcm, s.links.InputFrames(frames), &section);
        // A hole is skipped; any other failure ends the data like its end,
        // once a link being resampled gave what it still holds.
        if (got == OV_HOLE) {
            ++holes;
            continue;
        }
        if (got <= 0 && s.links.End()) continue;
        if (got <= 0) return got;
        const vorbis_info* info = ov_info(&s.file, section);
        if (!info || !VorbisChannelsPlay(info->channels)) return -1;
        const int direct = s.links.Take(section, info->rate, pcm, info->channels, int(got), out);
        if (direct != 0) return direct < 0 ? -1 : direct * d->outputFormat.blockAlign;
    }
    return -1;
}

// A seek over the view as it stands, to a sample of the output.
int SeekWithin(SoundDecoder* d, int64_t sample) {
    OggVorbis_File& file = d->ogg->file;
    if (d->ogg->links.Seek(&file, sample) == 0) return 0;
    // A damaged stream whose pages the search cannot follow is decoded again
    // from where its data starts, as its open left it, up to the sample.
    if (!ov_seekable(&file) || ov_raw_seek(&file, file.dataoffsets[0]) != 0) return -1;
    d->ogg->links.Restart();
    int64_t skip = sample * d->outputFormat.blockAlign;
    uint8_t scratch[kOggBlockBytes];
    while (skip > 0) {
        const long got = ReadOggBytes(d, scratch, int(std::min<int64_t>(skip, kOggBlockBytes)));
        if (got <= 0) return -1;
        skip -= got;
    }
    return 0;
}

// vorbisfile again over the good pages alone, at `sample`, once the file as
// it stands met bytes that are not; false (and the data ended) when the
// sound is not the same there.
bool ReopenMapped(SoundDecoder* d, int64_t sample) {
    OggState& s = *d->ogg;
    const vorbis_info* info = OpenMapped(&s) ? ov_info(&s.file, -1) : nullptr;
    const bool same = info && UnplayedChannels(&s.file) == 0 && !UnplayedRate(&s.file) &&
                      VorbisOutputChannels(info->channels) == d->outputFormat.channels &&
                      uint32_t(info->rate) == d->outputFormat.samplesPerSec &&
                      s.links.Plan(&s.file, int(info->rate), d->outputFormat.channels, d->oggBytesPerSample);
    if (same && sample >= 0 && sample <= INT_MAX && SeekWithin(d, sample) == 0) return true;
    d->ogg.reset();
    return false;
}

}  // namespace

int DecodeOggVorbisBlock(SoundDecoder* d) {
    if (!d->ogg) return -1;
    long got = ReadOggBytes(d, d->block.data(), kOggBlockBytes);
    // Held back where the file stops being whole pages of the sound: on
    // from the same sample.
    if (got <= 0 && d->ogg->view.Damaged()) {
        if (!ReopenMapped(d, d->ogg->links.OutputOf(ov_pcm_tell(&d->ogg->file)))) return -1;
        got = ReadOggBytes(d, d->block.data(), kOggBlockBytes);
    }
    if (got <= 0) return -1;
    d->blockValid = int(got);
    return 0;
}

int SeekOggVorbis(SoundDecoder* d, int sample) {
    if (!d->ogg) return -1;
    const int result = SeekWithin(d, sample);
    if (!d->ogg->view.Damaged()) return result;
    return ReopenMapped(d, sample) ? 0 : -1;
}

int64_t GetOggVorbisSampleCount(const SoundDecoder* d) {
    return d->outputFormat.blockAlign ? d->dataSize / d->outputFormat.blockAlign : 0;
}

void CloseOggVorbis(SoundDecoder* d) { d->ogg.reset(); }

}  // namespace sound_detail

}  // namespace vorn
