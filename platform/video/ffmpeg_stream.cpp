// The FFmpeg backend of the media stream.
#include <cmath>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/ffmpeg_ptr.h"
#include "platform/video/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vorn::video {
namespace {

struct ScaleCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

class FfmpegStream final : public MediaStream {
public:
    bool Open(const std::string& path, std::string* error, Refusal* refusal) {
        MovieInput input;
        if (!OpenMovie(path, AVMEDIA_TYPE_VIDEO, &input, error, refusal)) return false;
        format_ = std::move(input.format);
        videoIndex_ = input.video;
        hasAudio_ = input.audio >= 0;
        blockBytes_ = input.blockBytes;
        FileBound bound(blockBytes_);
        AVStream* st = format_->streams[videoIndex_];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        codec_.reset(avcodec_alloc_context3(codec));
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "max_pixels", input.maxPixels, 0);
        const bool opened = codec_ && avcodec_parameters_to_context(codec_.get(), st->codecpar) >= 0 &&
                            avcodec_open2(codec_.get(), codec, &options) >= 0;
        av_dict_free(&options);
        if (!opened) {
            *error = "no decoder";
            return false;
        }
        width_ = codec_->width;
        height_ = codec_->height;
        if (width_ <= 0 || height_ <= 0) {
            *refusal = Refusal::kNoPicture;
            *error = "no frame size";
            return false;
        }
        AVRational rate = av_guess_frame_rate(format_.get(), st, nullptr);
        if (rate.num <= 0 || rate.den <= 0) {
            *error = "no frame rate";
            return false;
        }
        fps_ = av_q2d(rate);
        timeBase_ = st->time_base;
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) {
            *error = "no memory";
            return false;
        }
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    double FrameRate() const override { return fps_; }
    bool HasAudio() const override { return hasAudio_; }

    bool NextFrame(uint8_t* pixels, int pitch, int64_t* frameIndex) override {
        FileBound bound(blockBytes_);
        if (!Receive()) return false;
        const AVFrame* f = frame_.get();
        if (f->width != width_ || f->height != height_) return false;
        scale_.reset(sws_getCachedContext(scale_.release(), f->width, f->height,
                                          static_cast<AVPixelFormat>(f->format), width_, height_, AV_PIX_FMT_BGRA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scale_) return false;
        uint8_t* dst[4] = {pixels, nullptr, nullptr, nullptr};
        int dstPitch[4] = {pitch, 0, 0, 0};
        sws_scale(scale_.get(), f->data, f->linesize, 0, f->height, dst, dstPitch);
        // The alpha byte of BGRA from formats without alpha is already 255.
        const int64_t pts = f->best_effort_timestamp;
        const int64_t start = format_->streams[videoIndex_]->start_time;
        if (pts != AV_NOPTS_VALUE) {
            const double seconds = av_q2d(timeBase_) * static_cast<double>(pts - (start == AV_NOPTS_VALUE ? 0 : start));
            next_ = static_cast<int64_t>(std::llround(seconds * fps_));
        }
        if (frameIndex) *frameIndex = next_;
        ++next_;
        return true;
    }

    bool Rewind() override {
        FileBound bound(blockBytes_);
        if (av_seek_frame(format_.get(), videoIndex_, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(format_.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0) {
            return false;
        }
        avcodec_flush_buffers(codec_.get());
        draining_ = false;
        next_ = 0;
        return true;
    }

private:
    bool Receive() {
        for (;;) {
            const int r = avcodec_receive_frame(codec_.get(), frame_.get());
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN)) return false;  // the end, or a broken stream
            if (draining_) return false;
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read < 0) {
                draining_ = true;
                avcodec_send_packet(codec_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == videoIndex_) avcodec_send_packet(codec_.get(), packet_.get());
            av_packet_unref(packet_.get());
        }
    }

    FormatPtr format_;
    CodecPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    std::unique_ptr<SwsContext, ScaleCloser> scale_;
    size_t blockBytes_ = 0;
    int videoIndex_ = -1;
    int width_ = 0, height_ = 0;
    double fps_ = 0;
    bool hasAudio_ = false;
    bool draining_ = false;
    AVRational timeBase_{1, 1};
    int64_t next_ = 0;
};

}  // namespace

std::unique_ptr<MediaStream> OpenMediaFile(const std::string& path, std::string* error, Refusal* refusal) {
    auto stream = std::make_unique<FfmpegStream>();
    std::string reason;
    Refusal kind = Refusal::kNotOpened;
    if (!stream->Open(path, &reason, &kind)) {
        if (error) *error = reason;
        if (refusal) *refusal = kind;
        return nullptr;
    }
    return stream;
}

}  // namespace vorn::video
