/*
 * Two video frames are written first, then the sound as one prebuilt ALS frame repeated at
 * successive times, so no ALS encoder runs here. Both streams must exist with their parameters
 * filled in before the header is written, and the trailer comes last.
 */
#include "tests/support/movie/als_movies.h"

#include <algorithm>

#include "tests/support/movie/numbered_video.h"
#include "tests/support/movie/timed_movies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace vorn::test {

void EncodeAlsBesideH264(int channels, int alsFrames, uint16_t statedSide, const std::string& path) {
    constexpr int kRate = 48000;
    AVFormatContext* oc = nullptr;
    CheckAv(avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()), "output");
    NumberedVideo video(oc, AV_CODEC_ID_H264, 32, 32, 25, 0);
    // The muxer writes the stream's size into its sample description; the
    // decoder finds 32 x 32 in the parameter set.
    oc->streams[0]->codecpar->width = statedSide;
    oc->streams[0]->codecpar->height = statedSide;
    // With 0 channels sound stays null, and the packet loop below then writes nothing.
    AVStream* sound = channels > 0 ? avformat_new_stream(oc, nullptr) : nullptr;
    if (sound) {
        AVCodecParameters* p = sound->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_MP4ALS;
        p->sample_rate = kRate;
        av_channel_layout_default(&p->ch_layout, channels);
        p->bits_per_coded_sample = 16;
        p->frame_size = 65536;
        const std::string config = AlsConfig(kRate, channels);
        // The extradata comes from FFmpeg's allocator because avformat_free_context frees it along
        // with the stream. The zeroed padding past the config is there for parsers that read
        // beyond its end.
        p->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(config.begin(), config.end(), p->extradata);
        p->extradata_size = int(config.size());
        sound->time_base = AVRational{1, kRate};
    }
    CheckAv(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "avio");
    CheckAv(avformat_write_header(oc, nullptr), "header");
    video.Write(0, 0);
    video.Write(1, 1);
    video.Finish();
    const std::string frame = AlsFrame(channels, 16000);
    // Frame n starts at n * 65536 samples, so frame 1 starts at 65536 / 48000, about 1.37 s.
    for (int n = 0; sound && n < alsFrames; ++n)
        WriteKeyPacket(oc, sound->index, reinterpret_cast<const uint8_t*>(frame.data()), int(frame.size()),
                       int64_t(n) * 65536, 65536);
    CheckAv(av_write_trailer(oc), "trailer");
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

}  // namespace vorn::test
