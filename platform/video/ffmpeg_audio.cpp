// The FFmpeg backend's audio: a file's sound track decoded to 16-bit PCM at
// its own rate, a frame of the codec at a time as it is read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/rates.h"
#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/ffmpeg_track.h"
#include "platform/video/video.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace vorn::video {
namespace {

struct ResampleCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using ResamplePtr = std::unique_ptr<SwrContext, ResampleCloser>;

class FfmpegAudio final : public MediaAudio {
public:
    bool Open(const std::string& path, std::string* error) {
        MovieInput input;
        Refusal refusal;
        if (!OpenMovie(path, AVMEDIA_TYPE_AUDIO, &input, error, &refusal)) return false;
        track_.format = std::move(input.format);
        const int index = input.audio;
        blockBytes_ = input.blockBytes;
        FileBound bound(blockBytes_);
        const AVCodec* codec = avcodec_find_decoder(track_.format->streams[index]->codecpar->codec_id);
        if (!codec) return Fail(error, "no decoder for its codec");
        int failure = 0;
        if (!track_.OpenDecoder(index, codec, nullptr, &failure)) {
            if (failure != AVERROR(ENOMEM)) return Fail(error, "its decoder would not open");
            return Fail(error, SoundBoundText(input.soundNeed, blockBytes_).c_str());
        }
        rate_ = track_.codec->sample_rate;
        const int inChannels = track_.codec->ch_layout.nb_channels;
        if (rate_ <= 0 || inChannels <= 0) return Fail(error, "no rate or channels of use");
        if (!audio::RatePlays(rate_)) return Fail(error, audio::RateRefusal("a sound", rate_).c_str());
        channels_ = inChannels >= 2 ? 2 : 1;
        leadFrames_ = std::llround(track_.LeadSeconds(index, input.video) * rate_);
        leadLeft_ = leadFrames_;
        return true;
    }

    int Rate() const override { return rate_; }
    int Channels() const override { return channels_; }

    int Read(int16_t* out, int frames) override {
        int done = 0;
        if (frames <= 0) return 0;
        if (leadLeft_ > 0) {
            const int n = int(std::min<int64_t>(leadLeft_, frames));
            std::memset(out, 0, size_t(n) * size_t(channels_) * sizeof(int16_t));
            leadLeft_ -= n;
            done = n;
        }
        while (done < frames) {
            if (taken_ < pending_.size()) {
                const size_t n = std::min(pending_.size() - taken_, size_t(frames - done) * size_t(channels_));
                std::memcpy(out + size_t(done) * size_t(channels_), pending_.data() + taken_, n * sizeof(int16_t));
                taken_ += n;
                done += int(n / size_t(channels_));
                continue;
            }
            if (ended_ || !Decode()) {
                ended_ = true;
                break;
            }
        }
        return done;
    }

    bool Rewind() override {
        FileBound bound(blockBytes_);
        pending_.clear();
        taken_ = 0;
        leadLeft_ = leadFrames_;
        // The converter may hold samples of the end; a new one starts clean.
        resample_.reset();
        ended_ = !track_.Rewind();
        return !ended_;
    }

private:
    static bool Fail(std::string* error, const char* what) {
        if (error) *error = what;
        return false;
    }

    // The next frame of the codec converted into pending_; false at the end.
    bool Decode() {
        FileBound bound(blockBytes_);
        pending_.clear();
        taken_ = 0;
        if (!track_.Receive()) return Flush();
        const AVFrame* f = track_.frame.get();
        // A track whose format changes midway ends at the change; a damaged
        // one where its damage starts.
        if (f->sample_rate != rate_ || f->ch_layout.nb_channels <= 0) return false;
        if (!resample_ && !MakeConverter(f)) return false;
        if (f->format != inFormat_ || f->ch_layout.nb_channels != inChannels_) return false;
        return Convert(const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    }

    // What the converter still holds at the end of the track.
    bool Flush() {
        if (!resample_ || flushed_) return false;
        flushed_ = true;
        return Convert(nullptr, 0) && !pending_.empty();
    }

    bool MakeConverter(const AVFrame* f) {
        AVChannelLayout in{};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&in, f->ch_layout.nb_channels);
        } else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) {
            return false;
        }
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channels_);
        SwrContext* raw = nullptr;
        int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, rate_, &in,
                                       static_cast<AVSampleFormat>(f->format), rate_, 0, nullptr);
        // FFmpeg names no layout of so many channels and would not mix them:
        // every channel goes to each side alike.
        if (made >= 0 && in.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int n = in.nb_channels;
            const std::vector<double> alike(size_t(n) * size_t(channels_), 1.0 / n);
            made = swr_set_matrix(raw, alike.data(), n);
        }
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&outLayout);
        resample_.reset(raw);
        if (made < 0 || !resample_ || swr_init(resample_.get()) < 0) {
            resample_.reset();
            return false;
        }
        inFormat_ = f->format;
        inChannels_ = f->ch_layout.nb_channels;
        flushed_ = false;
        return true;
    }

    // Converts count input samples (NULL: what the converter holds).
    bool Convert(const uint8_t** in, int count) {
        const int room = swr_get_out_samples(resample_.get(), count);
        if (room < 0) return false;
        pending_.resize(size_t(room) * size_t(channels_));
        uint8_t* dst = reinterpret_cast<uint8_t*>(pending_.data());
        const int got = swr_convert(resample_.get(), &dst, room, in, count);
        if (got < 0) return false;
        pending_.resize(size_t(got) * size_t(channels_));
        return true;
    }

    FfmpegTrack track_;
    ResamplePtr resample_;
    size_t blockBytes_ = 0;
    int rate_ = 0, channels_ = 0;
    int inFormat_ = -1, inChannels_ = 0;
    int64_t leadFrames_ = 0, leadLeft_ = 0;
    // One frame of the codec, converted, and how much of it was read.
    std::vector<int16_t> pending_;
    size_t taken_ = 0;
    bool ended_ = false;
    bool flushed_ = false;
};

}  // namespace

std::unique_ptr<MediaAudio> OpenMediaAudio(const std::string& path, std::string* error) {
    auto audio = std::make_unique<FfmpegAudio>();
    std::string reason;
    if (!audio->Open(path, &reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return audio;
}

}  // namespace vorn::video
