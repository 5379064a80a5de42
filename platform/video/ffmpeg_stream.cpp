// The FFmpeg backend of the media stream.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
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
        track_.passOver.frameTicks = std::max<int64_t>(1, std::llround(1.0 / (fps_ * av_q2d(timeBase_))));
        seeksByShowing_ = (format->iformat->flags & AVFMT_SEEK_TO_PTS) != 0;
        track_.passOver.timedByDecoding = std::string_view(refused->container) == "AVI";
        // An ASF file states no frame's length: FFmpeg makes one up from the
        // rate it guesses, which for a WMV of two frames is its time base's.
        statesLengths_ = std::string_view(refused->container) != "ASF";
        // An MPEG stream's keyframes have no showing times; once a seek has
        // emptied the decoder, it times them wrong.
        seeking_ = std::string_view(refused->container) != "MPEG";
        // Only a length the file counts frame by frame, in an index of them
        // all (an MP4's, an AVI's): MPEG and ASF files give estimates, a
        // fragmented MP4 no more than its first fragments.
        if (st->duration > 0 && st->nb_frames > 0 && avformat_index_get_entries_count(st) == st->nb_frames) {
            statedEnd_ = IndexOf(static_cast<double>(start_) + static_cast<double>(st->duration));
        }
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
            if (!DecodeNext()) {
                *frameIndex = end_;
                return false;
            }
            held_ = true;
        }
        *frameIndex = heldIndex_;
        return true;
    }

    void PassOverUntil(int64_t frameIndex) override {
        aim_ = frameIndex;
        track_.passOver.until = frameIndex < 0 ? INT64_MIN : LastTickOf(frameIndex);
    }

    int64_t FramesDecoded() const override { return decoded_; }
    int64_t StatedEnd() const override { return statedEnd_; }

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
        PassOverUntil(-1);
        soughtFor_ = -1;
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

    // The next frame decoded into the track's frame and numbered; false at
    // the end. Far behind the frame aimed at, it starts from the last
    // keyframe before that frame. A seek whose keyframe shows after that
    // frame goes a keyframe further back, and after a few tries to the
    // start; how far back it went serves the seeks after it.
    bool DecodeNext() {
        constexpr int kSeekTries = 4;
        AVStream* st = track_.format->streams[track_.index];
        // One seek for a frame aimed at: one that lands early decodes on from there.
        int64_t target = seeking_ && aim_ != soughtFor_ ? track_.passOver.SeekTarget(st, seeksByShowing_)
                                                        : AV_NOPTS_VALUE;
        if (target != AV_NOPTS_VALUE) {
            soughtFor_ = aim_;
            target = SaturatedTicks(static_cast<double>(target) - static_cast<double>(seekLag_));
        }
        const int64_t firstTarget = target;
        for (int tries = 1;; ++tries) {
            if (target != AV_NOPTS_VALUE && !SeekTo(target)) {
                // The demuxer may be left anywhere: from the start, and no more seeks.
                seeking_ = false;
                if (!StartOver()) return false;
                target = AV_NOPTS_VALUE;
            }
            if (!track_.Receive()) return false;
            ++decoded_;
            Number(track_.frame.get());
            if (target == AV_NOPTS_VALUE) return true;
            if (heldIndex_ <= aim_) {
                const double lag = static_cast<double>(firstTarget) - static_cast<double>(target);
                seekLag_ = std::max(seekLag_, SaturatedTicks(std::min(lag, MaxLag())));
                return true;
            }
            target = tries < kSeekTries ? track_.passOver.KeyframeBeforeLanding(st) : AV_NOPTS_VALUE;
            if (target == AV_NOPTS_VALUE && !StartOver()) return false;
        }
    }

    // Seeks to the keyframe at or before target, a time as the container
    // seeks by.
    bool SeekTo(int64_t target) {
        if (av_seek_frame(track_.format.get(), track_.index, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(track_.codec.get());
        track_.draining = false;
        track_.passOver.Restart(true);
        next_ = IndexOf(static_cast<double>(target));
        return true;
    }

    // Ten seconds: seeks learn no further back.
    double MaxLag() const { return 10.0 / av_q2d(timeBase_); }

    bool StartOver() {
        if (!track_.Rewind()) return false;
        Restart();
        return true;
    }

    // The frame number of a time of the stream. A frame stamped before the
    // time line's start shows at its start.
    int64_t IndexOf(double ticks) const {
        const double seconds = av_q2d(timeBase_) * (ticks - static_cast<double>(start_)) + lead_;
        return std::llround(std::clamp(seconds * fps_, 0.0, 1e15));
    }
    // The last time of the stream whose frame number is at most `index`.
    int64_t LastTickOf(int64_t index) const {
        const double seconds = (static_cast<double>(index) + 0.5) / fps_ - lead_;
        const double ticks = static_cast<double>(start_) + seconds / av_q2d(timeBase_);
        return SaturatedTicks(std::ceil(ticks) - 1);
    }
    static int64_t SaturatedTicks(double ticks) { return int64_t(std::clamp(ticks, -9e18, 9e18)); }

    // Numbering from the start of the file's time line: a first frame
    // without a time is numbered where the picture starts on it.
    void Restart() {
        next_ = std::llround(lead_ * fps_);
        end_ = next_;
    }

    // The frame's number from its time, and where it ends: at its own
    // duration, else as far on as the shortest step between two frames seen
    // (one frame of the rate before two were). A frame without a time
    // follows the last.
    void Number(const AVFrame* f) {
        const PassOver& passOver = track_.passOver;
        const int64_t lag = passOver.Lag(track_.codec.get());
        const int64_t pts = f->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            const int64_t shows = SaturatedTicks(static_cast<double>(pts) - static_cast<double>(lag));
            if (lastShows_ != AV_NOPTS_VALUE && shows > lastShows_) {
                // In doubles: damaged times lie far apart.
                step_ = std::min(step_, SaturatedTicks(static_cast<double>(shows) - static_cast<double>(lastShows_)));
            }
            lastShows_ = shows;
            next_ = IndexOf(static_cast<double>(shows));
        } else if (const int64_t latest = passOver.LatestShowing(); latest != AV_NOPTS_VALUE) {
            // Also after the frames passed over: a last frame the decoder
            // gives out once the file has ended has no time of its own.
            next_ = std::max(next_, IndexOf(static_cast<double>(latest) - static_cast<double>(lag)) + 1);
        }
        // A stream timed by decoding has a packet for each frame, and none
        // shows after the last one read: a decoder that drains after B-frames
        // it passed over gives its last frame twice.
        if (passOver.timedByDecoding && passOver.LatestDecoding() != AV_NOPTS_VALUE) {
            next_ = std::min(next_, IndexOf(static_cast<double>(passOver.LatestDecoding())));
        }
        heldIndex_ = next_;
        const int64_t stated = statesLengths_ ? FrameDuration(f) : 0;
        const int64_t ticks = stated > 0 ? stated : step_ < INT64_MAX ? step_ : 0;
        const double lasts = av_q2d(timeBase_) * static_cast<double>(ticks) * fps_;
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
    // The time the last frame with one shows, and the shortest step from one
    // such frame to the next, in the stream's ticks.
    int64_t lastShows_ = AV_NOPTS_VALUE;
    int64_t step_ = INT64_MAX;
    bool statesLengths_ = true;  // the file states each frame's length
    int64_t converted_ = 0;
    int64_t decoded_ = 0;
    int64_t aim_ = -1;  // the frame to be shown next; -1: every frame
    int64_t statedEnd_ = -1;
    bool seeksByShowing_ = false;  // the container seeks by showing times
    bool seeking_ = true;          // false once a seek failed
    int64_t seekLag_ = 0;          // how far before its target a seek had to go
    int64_t soughtFor_ = -1;       // the frame aimed at when the last seek was made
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
