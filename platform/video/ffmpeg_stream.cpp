// The FFmpeg backend of the media stream.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/ffmpeg_track.h"
#include "platform/video/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/imgutils.h>
#include <libavutil/version.h>
#include <libswscale/swscale.h>
}

namespace vorn::video {
namespace {

// The widest step FFmpeg's converters write a row in: 16 pixels of BGRA.
constexpr size_t kStepBytes = 64;

struct ScaleCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// How long the frame stands, in its stream's time base (0 when unknown).
int64_t FrameDuration(const AVFrame* f) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 43, 100)
    return f->duration;
#else
    return f->pkt_duration;
#endif
}

class FfmpegStream final : public MediaStream {
public:
    bool Open(const std::string& path, std::string* error, Refusal* refusal, RefusedFile* refused) {
        MovieInput input;
        const bool found = OpenMovie(path, AVMEDIA_TYPE_VIDEO, &input, error, refusal);
        refused->container = ContainerName(input.container);
        if (!found) {
            refused->width = input.stated.width;
            refused->height = input.stated.height;
            refused->beyondEveryFile = input.stated.Pixels() > kMaxPixels;
            refused->pictureless = input.soundOnly;
            return false;
        }
        track_.format = std::move(input.format);
        AVFormatContext* format = track_.format.get();
        // A sound no decoder reads still counts: the player says why it is silent.
        hasAudio_ = input.sound;
        blockBytes_ = input.blockBytes;
        FileBound bound(blockBytes_);
        AVStream* st = format->streams[input.video];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "max_pixels", input.maxPixels, 0);
        const bool opened = codec && track_.OpenDecoder(input.video, codec, options);
        av_dict_free(&options);
        if (!opened) {
            *error = "no decoder";
            return false;
        }
        width_ = track_.codec->width;
        height_ = track_.codec->height;
        if (width_ <= 0 || height_ <= 0) {
            *refusal = Refusal::kNoPicture;
            refused->pictureless = true;
            *error = "no frame size";
            return false;
        }
        AVRational rate = av_guess_frame_rate(format, st, nullptr);
        if (rate.num <= 0 || rate.den <= 0) {
            *error = "no frame rate";
            return false;
        }
        fps_ = av_q2d(rate);
        timeBase_ = st->time_base;
        start_ = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        lead_ = track_.LeadSeconds(input.video, input.audio);
        taken_.reset(av_frame_alloc());
        if (!taken_) return false;
        Restart();
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    double FrameRate() const override { return fps_; }
    bool HasAudio() const override { return hasAudio_; }

    bool PeekFrame(int64_t* frameIndex) override {
        if (!held_) {
            FileBound bound(blockBytes_);
            if (!track_.Receive()) {
                *frameIndex = end_;
                return false;
            }
            held_ = true;
            Number(track_.frame.get());
        }
        *frameIndex = heldIndex_;
        return true;
    }

    bool TakeFrame(int64_t* frameIndex) override {
        int64_t index = 0;
        if (!PeekFrame(&index)) return false;
        held_ = false;
        const AVFrame* f = track_.frame.get();
        if (f->width != width_ || f->height != height_) return false;
        // Only the frame taken last waits to be converted.
        av_frame_unref(taken_.get());
        av_frame_move_ref(taken_.get(), track_.frame.get());
        if (frameIndex) *frameIndex = index;
        return true;
    }

    bool ConvertFrame(uint8_t* pixels, int pitch) override {
        const AVFrame* f = taken_.get();
        if (!f->data[0]) return false;
        FileBound bound(blockBytes_);
        scale_.reset(sws_getCachedContext(scale_.release(), f->width, f->height,
                                          static_cast<AVPixelFormat>(f->format), width_, height_, AV_PIX_FMT_BGRA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr));
        // The alpha byte of BGRA from formats without alpha is already 255.
        const bool converted = scale_ && Convert(f, pixels, pitch);
        av_frame_unref(taken_.get());
        converted_ += converted;
        return converted;
    }

    int64_t FramesConverted() const override { return converted_; }

    bool Rewind() override {
        FileBound bound(blockBytes_);
        if (!track_.Rewind()) return false;
        held_ = false;
        av_frame_unref(taken_.get());
        Restart();
        return true;
    }

private:
    // The container as the player names the files it takes.
    static const char* ContainerName(const AVInputFormat* f) {
        if (!f) return "";
        if (av_match_name("mov", f->name)) return "MP4";
        if (av_match_name("avi", f->name)) return "AVI";
        if (av_match_name("asf", f->name)) return "ASF";
        return "MPEG";  // program streams and plain MPEG video
    }

    // The frame in BGRA rows of our own, then its pixels into the caller's.
    // FFmpeg's converters write rows in steps of up to 16 pixels: its SSSE3
    // path from 4:2:0 and 4:2:2 writes whole steps, up to 56 bytes past the
    // last row of a tight pitch and into the padding of a wider one, and
    // leaves the pixels past the last whole step of 8 unwritten. Our rows are
    // whole steps long, with a step to spare after the last.
    bool Convert(const AVFrame* f, uint8_t* pixels, int pitch) {
        const size_t rowBytes = size_t(width_) * 4;
        const size_t stride = (rowBytes + kStepBytes - 1) / kStepBytes * kStepBytes;
        if (stride > size_t(INT_MAX)) return false;
        // Outside FFmpeg's cap for the file: the caller holds as many pixels.
        rows_.resize(stride * size_t(height_) + kStepBytes);
        uint8_t* dst[4] = {rows_.data(), nullptr, nullptr, nullptr};
        int dstPitch[4] = {int(stride), 0, 0, 0};
        if (sws_scale(scale_.get(), f->data, f->linesize, 0, f->height, dst, dstPitch) < 0) return false;
        for (int y = 0; y < height_; ++y) {
            std::memcpy(pixels + size_t(y) * size_t(pitch), rows_.data() + size_t(y) * stride, rowBytes);
        }
        return true;
    }

    // Numbering from the start of the file's time line: a first frame
    // without a time is numbered where the picture starts on it.
    void Restart() {
        next_ = std::llround(lead_ * fps_);
        end_ = next_;
    }

    // The frame's number from its time, and where it ends: at its own
    // duration, else one frame on. A frame without a time follows the last.
    void Number(const AVFrame* f) {
        const int64_t pts = f->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            const double seconds =
                av_q2d(timeBase_) * (static_cast<double>(pts) - static_cast<double>(start_)) + lead_;
            // A frame stamped before the time line's start shows at its start.
            next_ = std::llround(std::clamp(seconds * fps_, 0.0, 1e15));
        }
        heldIndex_ = next_;
        const double lasts = av_q2d(timeBase_) * static_cast<double>(FrameDuration(f)) * fps_;
        next_ = heldIndex_ + 1;
        end_ = heldIndex_ + std::max<int64_t>(1, std::llround(std::clamp(lasts, 0.0, 1e9)));
    }

    FfmpegTrack track_;
    FramePtr taken_;  // the frame to show, decoded and not yet converted
    std::unique_ptr<SwsContext, ScaleCloser> scale_;
    std::vector<uint8_t> rows_;  // the converted frame, rows of whole steps
    size_t blockBytes_ = 0;
    int width_ = 0, height_ = 0;
    double fps_ = 0;
    bool hasAudio_ = false;
    AVRational timeBase_{1, 1};
    int64_t start_ = 0;  // the video stream's own start, in its time base
    double lead_ = 0;    // how far into the file's time line it starts, in seconds
    bool held_ = false;  // a decoded frame waits in the track's frame
    int64_t heldIndex_ = 0;
    int64_t next_ = 0;  // the number of a following frame without a time
    int64_t end_ = 0;   // where the last frame decoded ends
    int64_t converted_ = 0;
};

}  // namespace

std::unique_ptr<MediaStream> OpenMediaFile(const std::string& path, std::string* error, Refusal* refusal,
                                           RefusedFile* refused) {
    auto stream = std::make_unique<FfmpegStream>();
    std::string reason;
    Refusal kind = Refusal::kNotOpened;
    RefusedFile what;
    const bool opened = stream->Open(path, &reason, &kind, &what);
    if (refused) *refused = what;
    if (!opened) {
        if (error) *error = reason;
        if (refusal) *refusal = kind;
        return nullptr;
    }
    return stream;
}

}  // namespace vorn::video
