/*
 * Encodes flat-coloured frames and passes the packets to a muxer that the caller keeps and frees.
 * The constructor adds the stream and opens the encoder, so it has to run before the file's header
 * is written. Write paints the one reused frame and sends it; Drain then takes out the packets
 * that are ready and converts their times from the encoder's ticks to the stream's. An encoder may
 * hold frames back, so Finish belongs after the last Write and before the trailer.
 */
#include "tests/support/movie/numbered_video.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "tests/support/movie/movie_fixtures.h"

namespace vorn::test {

void CheckAv(int r, const char* what) {
    if (r < 0) throw std::runtime_error(what);
}

void WriteKeyPacket(AVFormatContext* oc, int stream, const uint8_t* data, int size, int64_t time, int64_t duration) {
    AVPacket* p = av_packet_alloc();
    CheckAv(av_new_packet(p, size), "packet");
    std::copy(data, data + size, p->data);
    p->pts = p->dts = time;
    p->duration = duration;
    p->stream_index = stream;
    p->flags |= AV_PKT_FLAG_KEY;
    // The muxer takes over the packet's data here, so the free below releases an emptied packet.
    CheckAv(av_interleaved_write_frame(oc, p), "write packet");
    av_packet_free(&p);
}

NumberedVideo::NumberedVideo(AVFormatContext* oc, AVCodecID codec, int width, int height, int ticksPerSecond,
                             int bFrames, int keyEvery)
    : oc_(oc) {
    const AVCodec* encoder = avcodec_find_encoder(codec);
    if (!encoder) throw std::runtime_error("no encoder");
    st_ = avformat_new_stream(oc, nullptr);
    enc_ = avcodec_alloc_context3(encoder);
    enc_->width = width;
    enc_->height = height;
    enc_->pix_fmt = AV_PIX_FMT_YUV420P;
    enc_->time_base = AVRational{1, ticksPerSecond};
    enc_->framerate = AVRational{ticksPerSecond, 1};
    enc_->gop_size = keyEvery;
    enc_->max_b_frames = bFrames;
    enc_->bit_rate = 2000000;
    enc_->qmin = 2;
    enc_->qmax = 4;
    // Has to be set before the encoder opens: the codec headers then go to its extradata, which
    // the parameters copied below carry to the muxer.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    CheckAv(avcodec_open2(enc_, encoder, nullptr), "open encoder");
    CheckAv(avcodec_parameters_from_context(st_->codecpar, enc_), "parameters");
    st_->time_base = enc_->time_base;
    frame_ = av_frame_alloc();
    frame_->format = enc_->pix_fmt;
    frame_->width = width;
    frame_->height = height;
    CheckAv(av_frame_get_buffer(frame_, 0), "frame buffer");
    pkt_ = av_packet_alloc();
}

NumberedVideo::~NumberedVideo() {
    av_packet_free(&pkt_);
    av_frame_free(&frame_);
    avcodec_free_context(&enc_);
}

void NumberedVideo::Write(int number, int64_t tick) {
    // The encoder may still hold a reference to the last picture's buffer; painting over it
    // without this could change a frame not yet encoded.
    CheckAv(av_frame_make_writable(frame_), "writable");
    int y, u, v;
    FrameYuv(number, &y, &u, &v);
    for (int row = 0; row < frame_->height; ++row)
        for (int col = 0; col < frame_->width; ++col) frame_->data[0][row * frame_->linesize[0] + col] = uint8_t(y);
    for (int row = 0; row < frame_->height / 2; ++row)
        for (int col = 0; col < frame_->width / 2; ++col) {
            frame_->data[1][row * frame_->linesize[1] + col] = uint8_t(u);
            frame_->data[2][row * frame_->linesize[2] + col] = uint8_t(v);
        }
    frame_->pts = tick;
    CheckAv(avcodec_send_frame(enc_, frame_), "send");
    Drain();
}

void NumberedVideo::Finish() {
    // A null frame tells the encoder that no more come, so Drain gets the held packets. A Write
    // after this would throw.
    avcodec_send_frame(enc_, nullptr);
    Drain();
}

void NumberedVideo::Drain() {
    while (avcodec_receive_packet(enc_, pkt_) == 0) {
        if (lasts) {
            // Asked before the rescaling below, so both the tick and the answer are in the
            // encoder's time base.
            pkt_->duration = lasts(pkt_->pts);
        } else if (pkt_->duration == 0) {
            pkt_->duration = 1;
        }
        // Writing the file's header may have changed the stream's time base, so it is read again
        // for each packet. The delay is converted to the same base: 40000 microseconds are 1 tick
        // at 1/25.
        av_packet_rescale_ts(pkt_, enc_->time_base, st_->time_base);
        const int64_t delay = av_rescale_q(delayMicros, AVRational{1, 1000000}, st_->time_base);
        if (pkt_->pts != AV_NOPTS_VALUE) pkt_->pts += delay;
        if (pkt_->dts != AV_NOPTS_VALUE) pkt_->dts += delay;
        pkt_->stream_index = st_->index;
        if (!written_ && pkt_->dts > 0 && std::string_view(oc_->oformat->name) == "avi") LeadWithDroppedFrames();
        written_ = true;
        CheckAv(av_interleaved_write_frame(oc_, pkt_), "write frame");
    }
}

// An AVI has no times: frame n is its stream's nth chunk. Its muxer keeps
// the places of frames not there as empty chunks, but only between two
// frames: a picture that starts late is given the first empty chunk here,
// and the muxer fills the rest up to its first frame.
void NumberedVideo::LeadWithDroppedFrames() {
    AVPacket* empty = av_packet_alloc();
    if (!empty) throw std::runtime_error("packet");
    empty->pts = empty->dts = 0;
    empty->stream_index = st_->index;
    // The result is checked after the packet is freed, so that a failure does not leak it.
    const int r = av_interleaved_write_frame(oc_, empty);
    av_packet_free(&empty);
    CheckAv(r, "write empty chunk");
}

}  // namespace vorn::test
