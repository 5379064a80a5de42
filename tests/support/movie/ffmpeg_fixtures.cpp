// MPEG-1 and WMV files by FFmpeg's own encoders, frames numbered by colour.
#include <stdexcept>

#include "tests/support/movie/movie_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::test {
namespace {

void Check(int r, const char* what) {
    if (r < 0) throw std::runtime_error(what);
}

void Drain(AVCodecContext* enc, AVFormatContext* oc, AVStream* st, AVPacket* pkt) {
    while (avcodec_receive_packet(enc, pkt) == 0) {
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        Check(av_interleaved_write_frame(oc, pkt), "write frame");
    }
}

}  // namespace

void EncodeWithFfmpeg(const FfmpegSpec& spec, const std::string& path) {
    const bool wmv = spec.kind == FfmpegKind::Wmv;
    AVFormatContext* oc = nullptr;
    Check(avformat_alloc_output_context2(&oc, nullptr, wmv ? "asf" : "mpeg", path.c_str()), "output");
    const AVCodec* codec = avcodec_find_encoder(wmv ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) throw std::runtime_error("no encoder");
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = spec.width;
    enc->height = spec.height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, spec.fps};
    enc->framerate = AVRational{spec.fps, 1};
    enc->gop_size = 4;
    enc->max_b_frames = 0;
    enc->bit_rate = 2000000;
    enc->qmin = 2;
    enc->qmax = 4;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(enc, codec, nullptr), "open encoder");
    Check(avcodec_parameters_from_context(st->codecpar, enc), "parameters");
    st->time_base = enc->time_base;
    Check(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "avio");
    Check(avformat_write_header(oc, nullptr), "header");
    AVFrame* frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = spec.width;
    frame->height = spec.height;
    Check(av_frame_get_buffer(frame, 0), "frame buffer");
    AVPacket* pkt = av_packet_alloc();
    for (int n = 0; n < spec.frames; ++n) {
        Check(av_frame_make_writable(frame), "writable");
        int y, u, v;
        FrameYuv(n, &y, &u, &v);
        for (int row = 0; row < spec.height; ++row)
            for (int col = 0; col < spec.width; ++col) frame->data[0][row * frame->linesize[0] + col] = uint8_t(y);
        for (int row = 0; row < spec.height / 2; ++row)
            for (int col = 0; col < spec.width / 2; ++col) {
                frame->data[1][row * frame->linesize[1] + col] = uint8_t(u);
                frame->data[2][row * frame->linesize[2] + col] = uint8_t(v);
            }
        frame->pts = n;
        Check(avcodec_send_frame(enc, frame), "send");
        Drain(enc, oc, st, pkt);
    }
    avcodec_send_frame(enc, nullptr);
    Drain(enc, oc, st, pkt);
    Check(av_write_trailer(oc), "trailer");
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

}  // namespace vorn::test
