/*
 * Muxes a one-second movie of a small MPEG-4 picture beside a silent Vorbis track. The sound's
 * three header packets are laced into one extradata block, which has to be on the stream before
 * the container's header is written. The picture's frames go in next, then the sound's packets,
 * and the trailer closes the file.
 */
#include "tests/support/movie/vorbis_movies.h"

#include <algorithm>

#include "tests/support/movie/numbered_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace vorn::test {

Bytes XiphLaced(const VorbisHeaders& headers) {
    Bytes out{2};
    for (const Bytes* h : {&headers.identification, &headers.comment}) {
        size_t size = h->size();
        // A size is a run of 255s and a last byte below 255: 300 becomes 255, 45 and an exact 255
        // becomes 255, 0. The third size goes unstated, being whatever remains.
        for (; size >= 255; size -= 255) out.push_back(255);
        out.push_back(uint8_t(size));
    }
    for (const Bytes* h : {&headers.identification, &headers.comment, &headers.setup})
        out.insert(out.end(), h->begin(), h->end());
    return out;
}

void EncodeVorbisBesideMpeg4(VorbisContainer container, const VorbisSetup& setup,
                             const std::string& path) {
    constexpr int kRate = 44100;
    // Indexed by VorbisContainer, so the order must follow the enum's.
    const char* const formats[] = {"mp4", "asf", "avi"};
    AVFormatContext* oc = nullptr;
    CheckAv(avformat_alloc_output_context2(&oc, nullptr, formats[int(container)], path.c_str()),
            "output");
    oc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;  // Vorbis in MP4
    NumberedVideo video(oc, AV_CODEC_ID_MPEG4, 64, 64, 12, 0);
    AVStream* sound = avformat_new_stream(oc, nullptr);
    AVCodecParameters* p = sound->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_VORBIS;
    p->sample_rate = kRate;
    av_channel_layout_default(&p->ch_layout, 1);
    const Bytes extradata = XiphLaced(VorbisHeadersOf(setup, 1, kRate));
    // FFmpeg frees this with the stream, so it must come from its allocator; its readers may run
    // past the end, hence the zeroed padding.
    p->extradata =
        static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(extradata.begin(), extradata.end(), p->extradata);
    p->extradata_size = int(extradata.size());
    sound->time_base = AVRational{1, kRate};
    CheckAv(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "avio");
    CheckAv(avformat_write_header(oc, nullptr), "header");
    for (int n = 0; n < 12; ++n) video.Write(n, n);
    video.Finish();
    // One-byte packets of short blocks: 128 samples each, every channel unused.
    const int half = 1 << (setup.shortBlockBits - 1);
    const uint8_t silence = 0;
    // At 128 samples a packet this writes 345, the last starting at sample 44032.
    for (int n = 0; n * half < kRate; ++n)
        WriteKeyPacket(oc, sound->index, &silence, 1, int64_t(n) * half, half);
    CheckAv(av_write_trailer(oc), "trailer");
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

}  // namespace vorn::test
