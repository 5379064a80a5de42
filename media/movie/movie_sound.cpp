#include "media/movie/movie_sound.h"

#include <cstring>
#include <string>
#include <vector>

#include "media/sound/decoder.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/video/video.h"

namespace vorn {
namespace {

// The video stand-in's track as the PCM a stream sound reads.
class TrackFeed final : public PcmFeed {
public:
    TrackFeed(std::unique_ptr<video::MediaAudio> audio, std::shared_ptr<MovieSoundLength> length)
        : audio_(std::move(audio)), length_(std::move(length)) {}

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
        const int wanted = bytes / (2 * channels);
        samples_.resize(size_t(wanted) * size_t(channels));
        const int got = audio_->Read(samples_.data(), wanted);
        std::memcpy(out, samples_.data(), size_t(got) * size_t(channels) * sizeof(int16_t));
        read_ += got;
        if (got < wanted) length_->milliseconds = read_ * 1000 / audio_->Rate();
        return got * 2 * channels;
    }

    bool Rewind() override {
        read_ = 0;
        return audio_->Rewind();
    }

private:
    std::unique_ptr<video::MediaAudio> audio_;
    std::shared_ptr<MovieSoundLength> length_;
    std::vector<int16_t> samples_;
    int64_t read_ = 0;  // sample frames since the start
};

}  // namespace

int LoadMovieTrackSound(const std::string& diskPath, std::shared_ptr<MovieSoundLength> length, std::string* why) {
    why->clear();
    if (!GetSoundState().device) return -1;
    auto audio = video::OpenMediaAudio(diskPath, why);
    if (!audio) return -1;
    const int handle = AddSoundData(-1);
    if (handle < 0) {
        *why = "no sound handle left";
        return -1;
    }
    if (AddStreamSoundFeed(std::make_unique<TrackFeed>(std::move(audio), std::move(length)), 0, handle, -1) != 0) {
        DeleteSoundBody(handle, 0);
        *why = "no play buffer of its format";
        return -1;
    }
    return handle;
}

}  // namespace vorn
