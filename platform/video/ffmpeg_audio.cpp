// The FFmpeg backend's audio: a file's sound track decoded whole to 16-bit
// PCM at its own rate.
#include <cmath>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/ffmpeg_ptr.h"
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

// Tracks of more PCM than 128 MB (about 12 minutes of 44.1 kHz stereo) are
// refused rather than allocated.
constexpr size_t kMaxSamples = size_t{64} << 20;
constexpr int kMaxRate = 384000;
// A track starting later than this after the video is taken as damaged.
constexpr double kMaxLeadSeconds = 10.0;

double StartSeconds(const AVStream* st) {
    if (st->start_time == AV_NOPTS_VALUE) return 0;
    return av_q2d(st->time_base) * static_cast<double>(st->start_time);
}

class AudioDecoder {
public:
    bool Open(const std::string& path, std::string* error) {
        MovieInput input;
        Refusal refusal;
        if (!OpenMovie(path, AVMEDIA_TYPE_AUDIO, &input, error, &refusal)) return false;
        format_ = std::move(input.format);
        index_ = input.audio;
        blockBytes_ = input.blockBytes;
        FileBound bound(blockBytes_);
        const AVCodec* codec = avcodec_find_decoder(format_->streams[index_]->codecpar->codec_id);
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), format_->streams[index_]->codecpar) < 0 ||
            avcodec_open2(codec_.get(), codec, nullptr) < 0) {
            return Fail(error, "no audio decoder");
        }
        rate_ = codec_->sample_rate;
        const int inChannels = codec_->ch_layout.nb_channels;
        if (rate_ <= 0 || rate_ > kMaxRate || inChannels <= 0) return Fail(error, "no audio format");
        channels_ = inChannels >= 2 ? 2 : 1;
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) return Fail(error, "no memory");
        if (input.video >= 0) lead_ = StartSeconds(format_->streams[index_]) - StartSeconds(format_->streams[input.video]);
        return true;
    }

    bool Decode(AudioPcm* out, std::string* error) {
        FileBound bound(blockBytes_);
        out->rate = rate_;
        out->channels = channels_;
        out->samples.clear();
        if (lead_ > 0 && lead_ < kMaxLeadSeconds) {
            out->samples.assign(static_cast<size_t>(std::llround(lead_ * rate_)) * size_t(channels_), 0);
        }
        bool draining = false;
        for (;;) {
            const int r = avcodec_receive_frame(codec_.get(), frame_.get());
            if (r == 0) {
                if (!Convert(frame_.get(), out)) break;
                continue;
            }
            if (r != AVERROR(EAGAIN) || draining) break;  // the end, or a broken stream: keep what came
            if (av_read_frame(format_.get(), packet_.get()) < 0) {
                draining = true;
                avcodec_send_packet(codec_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == index_) avcodec_send_packet(codec_.get(), packet_.get());
            av_packet_unref(packet_.get());
        }
        if (resample_ && !tooLong_) Append(nullptr, 0, out);
        if (tooLong_) return Fail(error, "audio too long");
        if (out->samples.empty()) return Fail(error, "no audio decoded");
        return true;
    }

private:
    static bool Fail(std::string* error, const char* what) {
        if (error) *error = what;
        return false;
    }

    bool Convert(const AVFrame* f, AudioPcm* out) {
        // A track whose format changes midway ends at the change; a damaged
        // one where its damage starts.
        if (f->sample_rate != rate_ || f->ch_layout.nb_channels <= 0) return false;
        if (!resample_) {
            AVChannelLayout in{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_default(&in, f->ch_layout.nb_channels);
            } else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) {
                return false;
            }
            AVChannelLayout outLayout{};
            av_channel_layout_default(&outLayout, channels_);
            SwrContext* raw = nullptr;
            const int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, rate_, &in,
                                                 static_cast<AVSampleFormat>(f->format), rate_, 0, nullptr);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&outLayout);
            resample_.reset(raw);
            if (made < 0 || !resample_ || swr_init(resample_.get()) < 0) return false;
            inFormat_ = f->format;
            inChannels_ = f->ch_layout.nb_channels;
        }
        if (f->format != inFormat_ || f->ch_layout.nb_channels != inChannels_) return false;
        return Append(const_cast<const uint8_t**>(f->extended_data), f->nb_samples, out);
    }

    // Converts count input samples (NULL: what the converter still holds).
    bool Append(const uint8_t** in, int count, AudioPcm* out) {
        const int room = swr_get_out_samples(resample_.get(), count);
        if (room < 0) return false;
        const size_t have = out->samples.size();
        const size_t want = have + size_t(room) * size_t(channels_);
        if (want > kMaxSamples) {
            tooLong_ = true;
            return false;
        }
        out->samples.resize(want);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out->samples.data() + have);
        const int got = swr_convert(resample_.get(), &dst, room, in, count);
        if (got < 0) return false;
        out->samples.resize(have + size_t(got) * size_t(channels_));
        return true;
    }

    FormatPtr format_;
    CodecPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    ResamplePtr resample_;
    size_t blockBytes_ = 0;
    int index_ = -1;
    int rate_ = 0, channels_ = 0;
    int inFormat_ = -1, inChannels_ = 0;
    double lead_ = 0;
    bool tooLong_ = false;
};

}  // namespace

bool DecodeMediaAudio(const std::string& path, AudioPcm* out, std::string* error) {
    AudioDecoder decoder;
    if (!decoder.Open(path, error)) return false;
    return decoder.Decode(out, error);
}

}  // namespace vorn::video
