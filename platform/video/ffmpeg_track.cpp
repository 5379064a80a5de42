#include "platform/video/ffmpeg_track.h"

#include <algorithm>
#include <climits>

namespace vorn::video {

bool FfmpegTrack::OpenDecoder(int streamIndex, const AVCodec* decoder, const AVDictionary* options, int* failure) {
    index = streamIndex;
    decoder_ = decoder;
    AVDictionary* copy = nullptr;
    int made = options ? av_dict_copy(&copy, options, 0) : 0;
    options_.reset(copy);
    if (made >= 0) made = MakeDecoder();
    if (failure) *failure = made;
    if (made < 0) return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
    }
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    return frame && packet;
}

int FfmpegTrack::MakeDecoder() {
    codec.reset(avcodec_alloc_context3(decoder_));
    AVDictionary* options = nullptr;
    int made = codec ? 0 : AVERROR(ENOMEM);
    if (made >= 0 && options_) made = av_dict_copy(&options, options_.get(), 0);
    if (made >= 0) made = avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar);
    // The decoder keeps the times of samples it drops (an MP3's priming)
    // only knowing their base.
    if (made >= 0) codec->pkt_timebase = format->streams[index]->time_base;
    if (made >= 0) made = avcodec_open2(codec.get(), decoder_, &options);
    av_dict_free(&options);
    return made;
}

bool FfmpegTrack::Receive() {
    for (;;) {
        const int r = avcodec_receive_frame(codec.get(), frame.get());
        if (r == 0) return true;
        if (r != AVERROR(EAGAIN) || draining) return false;  // the end, or a broken stream
        if (av_read_frame(format.get(), packet.get()) < 0) {
            draining = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index == index) {
            if (firstTime_ == AV_NOPTS_VALUE) firstTime_ = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            avcodec_send_packet(codec.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
}

bool FfmpegTrack::Rewind() {
    const int64_t to = firstTime_ == AV_NOPTS_VALUE ? 0 : firstTime_;
    if (av_seek_frame(format.get(), index, to, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0) {
        return false;
    }
    draining = false;
    return MakeDecoder() >= 0;
}

double FfmpegTrack::StartSeconds(int streamIndex) const {
    const AVStream* st = format->streams[streamIndex];
    if (st->start_time == AV_NOPTS_VALUE) return 0;
    return av_q2d(st->time_base) * static_cast<double>(st->start_time);
}

double FfmpegTrack::LeadSeconds(int streamIndex, int otherIndex) const {
    // Time stamps this far apart are taken as damage where following them
    // would hold the picture back: a player would not wait that long for it.
    constexpr double kMaxPictureLeadSeconds = 10.0;
    // A late sound holds nothing back, the picture plays while it waits:
    // it keeps its time up to where a sound's time stops counting.
    constexpr double kMaxSoundLeadSeconds = INT_MAX / 1000.0;
    if (otherIndex < 0) return 0;
    const bool sound = format->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    // A sound stamped before 0 starts with priming its decoder drops (an
    // AAC track's): what it gives starts at 0.
    auto start = [&](int i) {
        const double s = StartSeconds(i);
        return format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? std::max(0.0, s) : s;
    };
    const double lead = start(streamIndex) - start(otherIndex);
    if (!(lead > 0)) return 0;
    if (sound) return std::min(lead, kMaxSoundLeadSeconds);
    return lead < kMaxPictureLeadSeconds ? lead : 0;
}

}  // namespace vorn::video
