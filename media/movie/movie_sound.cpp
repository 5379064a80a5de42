#include "media/movie/movie_sound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/sound/decoder.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/video/video.h"

namespace vorn {
namespace {

// The sample frames at `rate` that cover `micros`, rounded up so that a
// pass's last frame is seen whole. Held to some 50 days: a sound counts its
// samples in 64 bits.
int64_t FramesCovering(int64_t micros, uint32_t rate) {
    constexpr int64_t kMostMicros = int64_t{1} << 42;
    return (std::clamp<int64_t>(micros, 0, kMostMicros) * rate + 999999) / 1000000;
}

// Silence of a format, for as many sample frames as asked.
class SilenceFeed final : public PcmFeed {
public:
    SilenceFeed(const WaveFormat& format, int64_t frames) : format_(format), frames_(frames) {}

    WaveFormat Format() const override { return format_; }

    int Read(uint8_t* out, int bytes) override {
        const int align = format_.blockAlign;
        const int frames = int(std::min<int64_t>(bytes / align, frames_ - read_));
        // Unsigned 8-bit samples are silent at their middle.
        std::memset(out, format_.bitsPerSample == 8 ? 0x80 : 0, size_t(frames) * size_t(align));
        read_ += frames;
        return frames * align;
    }

    bool Rewind() override {
        read_ = 0;
        return true;
    }

private:
    WaveFormat format_;
    int64_t frames_;
    int64_t read_ = 0;
};

// The video stand-in's track as the PCM a stream sound reads.
class TrackFeed final : public PcmFeed {
public:
    TrackFeed(std::unique_ptr<video::MediaAudio> audio, std::shared_ptr<MovieSoundTrack> track)
        : audio_(std::move(audio)), track_(std::move(track)) {}

    WaveFormat Format() const override {
        WaveFormat f;
        f.formatTag = 1;  // PCM
        f.channels = uint16_t(audio_->Channels());
        f.samplesPerSec = uint32_t(audio_->Rate());
        f.bitsPerSample = 16;
        f.blockAlign = uint16_t(2 * f.channels);
        f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
        return f;
    }

    int Read(uint8_t* out, int bytes) override {
        const int channels = audio_->Channels();
        const size_t frameBytes = 2 * size_t(channels);
        const int wanted = bytes / int(frameBytes);
        int got = 0;
        if (!trackEnded_) {
            samples_.resize(size_t(wanted) * size_t(channels));
            got = audio_->Read(samples_.data(), wanted);
            std::memcpy(out, samples_.data(), size_t(got) * frameBytes);
            if (got < wanted) {
                trackEnded_ = true;
                track_->milliseconds = (read_ + got) * 1000 / audio_->Rate();
            }
        }
        if (trackEnded_ && track_->looping) {
            const int silence = SilenceToPassEnd(read_ + got, wanted - got);
            std::memset(out + size_t(got) * frameBytes, 0, size_t(silence) * frameBytes);
            got += silence;
        }
        read_ += got;
        return got * int(frameBytes);
    }

    bool Rewind() override {
        read_ = 0;
        trackEnded_ = false;
        track_->openEnded = false;
        return audio_->Rewind();
    }

private:
    // The silent sample frames, of at most room, from sample frame `at` to
    // the end of the movie's pass (none after a track that ends later); all
    // of them when that end is not known, or was not when the track ended.
    int SilenceToPassEnd(int64_t at, int room) const {
        if (track_->passMicros < 0 || track_->openEnded) {
            track_->openEnded = true;
            return room;
        }
        const int64_t end = FramesCovering(track_->passMicros, uint32_t(audio_->Rate()));
        return int(std::clamp<int64_t>(end - at, 0, room));
    }

    std::unique_ptr<video::MediaAudio> audio_;
    std::shared_ptr<MovieSoundTrack> track_;
    std::vector<int16_t> samples_;
    int64_t read_ = 0;  // sample frames since the start
    bool trackEnded_ = false;
};

}  // namespace

int LoadMovieTrackSound(const std::string& diskPath, std::shared_ptr<MovieSoundTrack> track, std::string* why) {
    why->clear();
    if (!GetSoundState().device) return -1;
    auto audio = video::OpenMediaAudio(diskPath, why);
    if (!audio) return -1;
    const int handle = AddSoundData(-1);
    if (handle < 0) {
        *why = "no sound handle left";
        return -1;
    }
    if (AddStreamSoundFeed(std::make_unique<TrackFeed>(std::move(audio), std::move(track)), 0, handle, -1) != 0) {
        DeleteSoundBody(handle, 0);
        *why = "no play buffer of its format";
        return -1;
    }
    return handle;
}

int PadMovieSound(int handle, int64_t micros) {
    const SoundData* d = GetSoundData(handle);
    if (!d || !d->isStream || d->partCount != 1 || d->format.blockAlign == 0) return -1;
    // An Ogg Vorbis track knows its length to the sample.
    const int64_t track = d->parts[0].decoder.dataSize / d->format.blockAlign;
    const int64_t silence = FramesCovering(micros, d->format.samplesPerSec) - track;
    if (silence <= 0) return 0;
    return AddStreamSoundFeed(std::make_unique<SilenceFeed>(d->format, silence), 0, handle, -1);
}

}  // namespace vorn
