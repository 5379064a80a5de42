#include "platform/video/ffmpeg_pass_over.h"

namespace vorn::video {
namespace {

// No decoder holds more frames back than H.264's sixteen.
constexpr int64_t kMaxReorderFrames = 16;

// a - b, held inside int64_t: damaged times must not overflow.
int64_t SaturatedMinus(int64_t a, int64_t b) {
    int64_t d = 0;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    return b > 0 ? INT64_MIN : INT64_MAX;
}

}  // namespace

bool PassOver::Admit(const AVPacket& p, AVCodecContext* codec) {
    const int64_t decodes = p.dts != AV_NOPTS_VALUE ? p.dts : p.pts;
    const bool key = (p.flags & AV_PKT_FLAG_KEY) != 0;
    if (decodes != AV_NOPTS_VALUE) {
        lastRead_ = decodes;
        if (key) {
            if (lastKey_ != AV_NOPTS_VALUE && decodes > lastKey_) keyInterval_ = SaturatedMinus(decodes, lastKey_);
            lastKey_ = decodes;
        }
    }
    if (p.pts != AV_NOPTS_VALUE && p.dts != AV_NOPTS_VALUE) {
        const int64_t later = SaturatedMinus(p.pts, p.dts);
        if (later > reorder_ && later / kMaxReorderFrames <= frameTicks) reorder_ = later;
    }
    // A seek may land between keyframes: the frames before the next one
    // refer to pictures the decoder does not have.
    if (untilKeyframe_) {
        if (!key) return false;
        untilKeyframe_ = false;
        landed_ = decodes;
    }
    if (p.pts != AV_NOPTS_VALUE && (latestShowing_ == AV_NOPTS_VALUE || p.pts > latestShowing_)) latestShowing_ = p.pts;
    // In doubles, for the same reason.
    const int64_t shows = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
    const int64_t lasts = p.duration > 0 ? p.duration : frameTicks;
    const bool passed = until != INT64_MIN && shows != AV_NOPTS_VALUE &&
                        static_cast<double>(shows) - static_cast<double>(Lag(codec)) + static_cast<double>(lasts) <=
                            static_cast<double>(until);
    codec->skip_frame = passed ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    return true;
}

int64_t PassOver::SeekTarget(const AVStream* st, bool byShowing) const {
    if (until == INT64_MIN) return AV_NOPTS_VALUE;
    // A keyframe shows at most reorder_ after its decoding time, which its
    // index entry gives.
    const int64_t decodedBy = SaturatedMinus(until, reorder_);
    AVStream* indexed = const_cast<AVStream*>(st);  // FFmpeg's getters take it so; they only read
    const AVIndexEntry* first = avformat_index_get_entries_count(indexed) > 0 ? avformat_index_get_entry(indexed, 0)
                                                                               : nullptr;
    const int64_t readTo = lastRead_ != AV_NOPTS_VALUE ? lastRead_ : first ? first->timestamp : AV_NOPTS_VALUE;
    const AVIndexEntry* key =
        first ? avformat_index_get_entry_from_timestamp(indexed, decodedBy, AVSEEK_FLAG_BACKWARD) : nullptr;
    if (key && (key->flags & AVINDEX_KEYFRAME) && readTo != AV_NOPTS_VALUE && key->timestamp > readTo) {
        return byShowing ? until : key->timestamp;
    }
    // An index that does not reach so far: one not read yet (an ASF file's,
    // read at its first seek) or made as the file is read (an MPEG
    // stream's).
    const int count = avformat_index_get_entries_count(indexed);
    if (count > 0 && avformat_index_get_entry(indexed, count - 1)->timestamp >= decodedBy) return AV_NOPTS_VALUE;
    const bool farBehind = lastRead_ != AV_NOPTS_VALUE && keyInterval_ > 0 &&
                           SaturatedMinus(decodedBy, lastRead_) > keyInterval_;
    if (!farBehind) return AV_NOPTS_VALUE;
    return byShowing ? until : decodedBy;
}

int64_t PassOver::KeyframeBeforeLanding(const AVStream* st) const {
    if (landed_ == AV_NOPTS_VALUE || landed_ == INT64_MIN) return AV_NOPTS_VALUE;
    AVStream* indexed = const_cast<AVStream*>(st);
    if (avformat_index_get_entries_count(indexed) <= 0) return AV_NOPTS_VALUE;
    const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(indexed, landed_ - 1, AVSEEK_FLAG_BACKWARD);
    return key && (key->flags & AVINDEX_KEYFRAME) && key->timestamp < landed_ ? key->timestamp : AV_NOPTS_VALUE;
}

void PassOver::Restart(bool seeked) {
    lastRead_ = AV_NOPTS_VALUE;
    lastKey_ = AV_NOPTS_VALUE;
    landed_ = AV_NOPTS_VALUE;
    latestShowing_ = AV_NOPTS_VALUE;
    untilKeyframe_ = seeked;
}

}  // namespace vorn::video
