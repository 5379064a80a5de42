/*
 * Makes a seeded chord piece as 16-bit stereo samples, and turns interleaved samples into a whole
 * MP3 file held in memory. Encoding runs in one pass: open the codec, write the header into a
 * growing buffer, send frames of fixed size and drain the finished packets after each, then flush
 * the encoder and write the trailer. One guard object owns what FFmpeg hands out, so a failed step
 * can simply throw.
 */
#include "tests/support/sound/encoded_music.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::test {
namespace {

// FFmpeg reports failure as a negative number; 0 and above pass.
void Check(int r, const char* what) {
    if (r < 0) throw std::runtime_error(std::string("MP3 encoder: ") + what + " failed");
}

// Frees what FFmpeg handed out, on every way out.
struct Encoder {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // The free calls take null, so a half-built encoder can be torn down too. Freeing the format
    // context does not free the growing buffer: closing it hands the bytes over, and they need an
    // av_free of their own.
    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (out && out->pb) {
            uint8_t* rest = nullptr;
            avio_close_dyn_buf(out->pb, &rest);
            av_free(rest);
        }
        avformat_free_context(out);
    }
    void Drain(AVStream* stream) {
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Packets are stamped in the codec's time base, and writing the header may have given
            // the stream another.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            Check(av_write_frame(out, packet), "writing a frame");
        }
    }
};

}  // namespace

std::vector<int16_t> CalmMusic(int frames, int rate, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    const double kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};  // pentatonic, in semitones
    std::vector<int16_t> out(size_t(frames) * 2);
    const int chord = rate * 4;
    for (int start = 0; start < frames; start += chord) {
        double pitches[3];
        for (double& f : pitches) f = 220.0 * std::pow(2.0, kScale[next() % 8] / 12.0);
        for (int k = 0; k < chord && start + k < frames; ++k) {
            const double t = double(k) / rate;
            // Full after an eighth of a second, then down to about 0.3 at the chord's end. The
            // swell stays within 1 and three sines within 3, so the peak is at most 15000 and
            // needs no clamp.
            const double swell = std::min(1.0, t * 8) * std::exp(-t * 0.3);
            double v = 0;
            for (double f : pitches) v += std::sin(2 * std::numbers::pi * f * t);
            const size_t at = size_t(start + k) * 2;
            out[at] = int16_t(std::lround(5000 * swell * v));
            out[at + 1] = int16_t(std::lround(4000 * swell * v));
        }
    }
    return out;
}

Bytes EncodeMp3(const std::vector<int16_t>& samples, int channels, int rate, int bitRate) {
    Encoder e;
    const AVCodec* mp3 = avcodec_find_encoder_by_name("libmp3lame");
    if (!mp3) throw std::runtime_error("MP3 encoder: FFmpeg has no libmp3lame");
    Check(avformat_alloc_output_context2(&e.out, nullptr, "mp3", nullptr), "the MP3 writer");
    AVStream* stream = avformat_new_stream(e.out, nullptr);
    e.codec = avcodec_alloc_context3(mp3);
    if (!stream || !e.codec) throw std::runtime_error("MP3 encoder: out of memory");
    e.codec->sample_rate = rate;
    e.codec->sample_fmt = AV_SAMPLE_FMT_S16P;
    e.codec->bit_rate = bitRate;
    e.codec->time_base = AVRational{1, rate};
    av_channel_layout_default(&e.codec->ch_layout, channels);
    Check(avcodec_open2(e.codec, mp3, nullptr), "opening libmp3lame");
    Check(avcodec_parameters_from_context(stream->codecpar, e.codec), "the stream's parameters");
    stream->time_base = e.codec->time_base;
    Check(avio_open_dyn_buf(&e.out->pb), "the output buffer");
    Check(avformat_write_header(e.out, nullptr), "the header");

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet) throw std::runtime_error("MP3 encoder: out of memory");
    e.frame->format = e.codec->sample_fmt;
    // The encoder settles its frame size when opened, so the buffer can be sized only now.
    e.frame->nb_samples = e.codec->frame_size;
    e.frame->sample_rate = rate;
    Check(av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout), "the frame's layout");
    Check(av_frame_get_buffer(e.frame, 0), "the frame's buffer");
    const int64_t frames = int64_t(samples.size()) / channels;
    for (int64_t done = 0; done < frames; done += e.frame->nb_samples) {
        // The encoder may still hold the buffer sent last; in that case this swaps in a copy to
        // write to.
        Check(av_frame_make_writable(e.frame), "a writable frame");
        // The last frame is filled up with silence: 3000 frames at a frame size of 1152 go as
        // 1152, 1152, and 696 with 456 zeros.
        const int n = int(std::min<int64_t>(e.frame->nb_samples, frames - done));
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(e.frame->data[c]);
            for (int i = 0; i < e.frame->nb_samples; ++i)
                plane[i] = i < n ? samples[size_t((done + i) * channels + c)] : 0;
        }
        e.frame->pts = done;
        Check(avcodec_send_frame(e.codec, e.frame), "encoding");
        e.Drain(stream);
    }
    // A null frame says that no more comes, so the encoder gives up the packets it held back.
    Check(avcodec_send_frame(e.codec, nullptr), "the encoder's end");
    e.Drain(stream);
    Check(av_write_trailer(e.out), "the trailer");
    uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(e.out->pb, &bytes);
    // Already closed; left set, the pointer would make the destructor close it again.
    e.out->pb = nullptr;
    Bytes file(bytes, bytes + std::max(size, 0));
    av_free(bytes);
    return file;
}

}  // namespace vorn::test
