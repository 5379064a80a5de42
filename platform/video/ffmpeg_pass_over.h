// The picture's passing over of frames it will not show: the decoder skips
// the frames no other frame refers to, and a picture far behind seeks to
// the last keyframe before the frame it is to show.
#pragma once

#include <climits>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::video {

// Times are in the stream's time base.
class PassOver {
public:
    // Frames that end by `until` will not be shown; INT64_MIN: every frame is.
    int64_t until = INT64_MIN;
    // A frame's length, for packets that state none.
    int64_t frameTicks = 1;
    // The container's times are decoding times (an AVI's chunks, one a
    // frame in the order they decode).
    bool timedByDecoding = false;

    // How far FFmpeg's times of the stream's frames lie after their showing
    // times: in a stream timed by decoding, a frame comes out of the decoder
    // as late as it holds frames back to reorder them (B-frames), and is
    // timed by the packet read then.
    int64_t Lag(const AVCodecContext* codec) const {
        return timedByDecoding && codec->has_b_frames > 0 ? int64_t{codec->has_b_frames} * frameTicks : 0;
    }

    // Before a packet of the stream goes to the decoder: notes it and sets
    // whether the decoder makes its frame. false when it goes unread: after
    // a seek, until a keyframe.
    bool Admit(const AVPacket& p, AVCodecContext* codec);
    // Where to seek to for the frame showing at `until`, when that saves
    // decoding: the last keyframe of the index whose frame shows by then,
    // when it lies past the packets read; with none in the index, when the
    // packets read lie more than a keyframe interval behind, `until`. A
    // showing time when the container seeks by those (byShowing), else a
    // decoding time; AV_NOPTS_VALUE: decode on.
    int64_t SeekTarget(const AVStream* st, bool byShowing) const;
    // The keyframe of the index before the one the last seek landed on, as
    // a decoding time; AV_NOPTS_VALUE when there is none.
    int64_t KeyframeBeforeLanding(const AVStream* st) const;
    // After a rewind (seeked false) or a seek: no packet read since.
    void Restart(bool seeked);
    // The latest showing time of the packets read since, AV_NOPTS_VALUE
    // when none had one.
    int64_t LatestShowing() const { return latestShowing_; }
    // The decoding time of the last packet read since, AV_NOPTS_VALUE when
    // none had one.
    int64_t LatestDecoding() const { return lastRead_; }

private:
    int64_t lastRead_ = AV_NOPTS_VALUE;  // decoding time of the last packet read
    int64_t lastKey_ = AV_NOPTS_VALUE;   // and of the last keyframe
    int64_t keyInterval_ = 0;            // between the last two keyframes read
    int64_t reorder_ = 0;                // the most a packet showed after its decoding time
    int64_t landed_ = AV_NOPTS_VALUE;    // the keyframe the last seek landed on
    int64_t latestShowing_ = AV_NOPTS_VALUE;
    bool untilKeyframe_ = false;
};

}  // namespace vorn::video
