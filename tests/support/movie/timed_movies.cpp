// The clips of timed_movies.h through FFmpeg's MPEG-4 encoder and its MP4
// and AVI muxers; the ALS sound is written packet by packet from the
// format's own tables, for FFmpeg has no encoder of it.
#include "tests/support/movie/timed_movies.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/movie/mp4_boxes.h"
#include "tests/support/movie/numbered_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::test {
namespace {

int SamplingIndex(int rate) {
    const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    for (int i = 0; i < 13; ++i) {
        if (rates[i] == rate) return i;
    }
    return -1;
}

}  // namespace

// The MPEG-4 audio configuration of an ALS stream: object type 36, then
// ALS's own of 16-bit samples in frames of 65536, nothing optional.
std::string AlsConfig(int rate, int channels) {
    // 5 bits of escape (31), 6 of object type - 32, 4 of the sampling
    // index (15: the rate in 24 bits), 4 of channel configuration (0: the
    // ALS config's own), 5 fill bits.
    const int index = SamplingIndex(rate);
    const uint32_t head = 31u << 19 | (36u - 32) << 13 | uint32_t(index < 0 ? 15 : index) << 9;
    std::string config;
    if (index < 0) {
        const uint64_t wide = uint64_t(31) << 43 | uint64_t(36 - 32) << 37 | uint64_t(15) << 33 |
                              uint64_t(uint32_t(rate)) << 9;
        config = Be64(wide << 16).substr(0, 6);
    } else {
        config = Be32(head << 8).substr(0, 3);
    }
    config += "ALS";
    config += '\0';
    config += Be32(uint32_t(rate));
    config += Be32(0xFFFFFFFF);  // samples: unknown, so every frame is whole
    config += Be16(uint16_t(channels - 1));
    config += '\x04';  // file type 0, resolution 1 (16 bits), not floating, LSB first
    config += Be16(65535);  // frame length - 1
    config += '\0';  // random access distance
    // Random access flag, adaptive order, coefficient table, long-term
    // prediction, max order; block switching, BGMC, sub-block partition,
    // joint stereo, multi-channel coding, channel configuration and sort;
    // CRC, RLS-LMS, reserved, auxiliary data: none.
    config += std::string(4, '\0');
    config += Be32(0) + Be32(0);  // header and trailer sizes
    return config;
}

// One frame: per channel a constant block (type 0, constant, no joint
// stereo, 5 reserved bits) and its 16-bit level.
std::string AlsFrame(int channels, int16_t level) {
    std::string frame;
    for (int c = 0; c < channels; ++c) frame += '\x40' + Be16(uint16_t(level));
    return frame;
}

std::vector<TimedFrame> FrameRun(int first, int count, int64_t from) {
    std::vector<TimedFrame> run;
    for (int i = 0; i < count; ++i) run.push_back({first + i, from + i});
    return run;
}

void EncodeTimedMovie(const TimedClip& clip, const std::string& path) {
    if (clip.frames.empty()) throw std::runtime_error("no frames");
    if (clip.avi && clip.soundSeconds > 0) throw std::runtime_error("ALS sound goes in MP4 only");
    AVFormatContext* oc = nullptr;
    CheckAv(avformat_alloc_output_context2(&oc, nullptr, clip.avi ? "avi" : "mp4", path.c_str()), "output");
    auto video = std::make_unique<NumberedVideo>(oc, AV_CODEC_ID_MPEG4, 32, 32, clip.ticksPerSecond, 0);
    // Each frame lasts until the next one, the last one until the clip's end.
    video->lasts = [&clip](int64_t tick) {
        const auto at = std::find_if(clip.frames.begin(), clip.frames.end(),
                                     [&](const TimedFrame& t) { return t.tick == tick; });
        const auto after = at == clip.frames.end() ? at : at + 1;
        const int64_t end = after != clip.frames.end() ? after->tick : clip.endTick > 0 ? clip.endTick : tick + 1;
        return end - tick;
    };
    AVStream* sound = nullptr;
    if (clip.soundSeconds > 0) {
        sound = avformat_new_stream(oc, nullptr);
        AVCodecParameters* p = sound->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_MP4ALS;
        p->sample_rate = clip.soundRate;
        av_channel_layout_default(&p->ch_layout, clip.soundChannels);
        p->bits_per_coded_sample = 16;
        p->frame_size = 65536;
        const std::string config = AlsConfig(clip.soundRate, clip.soundChannels);
        p->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(config.begin(), config.end(), p->extradata);
        p->extradata_size = int(config.size());
        sound->time_base = AVRational{1, clip.soundRate};
    }
    CheckAv(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "avio");
    CheckAv(avformat_write_header(oc, nullptr), "header");
    const std::string soundFrame = AlsFrame(clip.soundChannels, clip.soundLevel);
    const int64_t soundFrames = clip.soundSeconds * clip.soundRate / 65536;
    int64_t soundDone = 0;
    // The sound's packets up to the time of tick, in time order with the video's.
    auto soundUntil = [&](int64_t tick) {
        const int64_t until = std::min(soundFrames, tick * clip.soundRate / clip.ticksPerSecond / 65536 + 1);
        for (; sound && soundDone < until; ++soundDone) {
            AVPacket* s = av_packet_alloc();
            CheckAv(av_new_packet(s, int(soundFrame.size())), "sound packet");
            std::copy(soundFrame.begin(), soundFrame.end(), s->data);
            s->pts = s->dts = soundDone * 65536;
            s->duration = 65536;
            s->stream_index = sound->index;
            s->flags |= AV_PKT_FLAG_KEY;
            CheckAv(av_interleaved_write_frame(oc, s), "write sound");
            av_packet_free(&s);
        }
    };
    for (const TimedFrame& f : clip.frames) {
        soundUntil(f.tick);
        video->Write(f.number, f.tick);
    }
    video->Finish();
    video.reset();
    soundUntil(INT64_MAX / clip.soundRate);
    CheckAv(av_write_trailer(oc), "trailer");
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

}  // namespace vorn::test
