// MPEG-1, WMV, AVI and MP4 (whole or fragmented) files by FFmpeg's own encoders, frames numbered by colour,
// with a tone as their sound when asked.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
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

struct Container {
    const char* format;
    AVCodecID video, audio;
    AVSampleFormat samples;
    const char* movflags = nullptr;  // the mov muxer's layout flags, if any
};

// The kind's enum value is the row number, so the rows must keep the order of FfmpegKind:
// FragmentedMp4 is 5 and takes the sixth row. A kind added to the enum needs its row at the same
// place.
const Container& ContainerOf(FfmpegKind kind) {
    static const Container kinds[] = {
        {"mpeg", AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MP2, AV_SAMPLE_FMT_S16},
        {"asf", AV_CODEC_ID_WMV2, AV_CODEC_ID_WMAV2, AV_SAMPLE_FMT_FLTP},
        {"avi", AV_CODEC_ID_MPEG4, AV_CODEC_ID_PCM_S16LE, AV_SAMPLE_FMT_S16},
        {"mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_AAC, AV_SAMPLE_FMT_FLTP},
        {"avi", AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_PCM_S16LE, AV_SAMPLE_FMT_S16},
        // An empty moov, then a moof and its mdat per key frame.
        {"mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_AAC, AV_SAMPLE_FMT_FLTP, "frag_keyframe+empty_moov"},
        {"mp4", AV_CODEC_ID_H264, AV_CODEC_ID_AAC, AV_SAMPLE_FMT_FLTP},
        {"avi", AV_CODEC_ID_H264, AV_CODEC_ID_PCM_S16LE, AV_SAMPLE_FMT_S16},
    };
    return kinds[static_cast<int>(kind)];
}

void Check(int r, const char* what) { CheckAv(r, what); }

// Moves the packets the encoder has ready into the file. The loop ends at the first nonzero
// result, which is how the encoder says that it wants more input or has been flushed. Times go
// from encoder ticks to the stream's time base, which the muxer may have changed while writing the
// header. av_interleaved_write_frame takes over the packet's data and leaves pkt blank, so one
// packet serves each round.
void Drain(AVCodecContext* enc, AVFormatContext* oc, AVStream* st, AVPacket* pkt) {
    while (avcodec_receive_packet(enc, pkt) == 0) {
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        Check(av_interleaved_write_frame(oc, pkt), "write frame");
    }
}

// The sound track: a tone written frame by frame as the video reaches it.
class ToneTrack {
public:
    // Adds a stream to oc, so it has to run before the header is written. The clip is kept by
    // reference and must outlive the track.
    ToneTrack(const FfmpegClip& clip, AVFormatContext* oc) : clip_(clip), oc_(oc) {
        const Container& container = ContainerOf(clip.kind);
        const AVCodec* codec = clip.soundCodec ? avcodec_find_encoder_by_name(clip.soundCodec)
                                               : avcodec_find_encoder(container.audio);
        if (!codec) throw std::runtime_error("no audio encoder");
        st_ = avformat_new_stream(oc, nullptr);
        enc_ = avcodec_alloc_context3(codec);
        enc_->sample_rate = clip.soundRate;
        // An encoder chosen by name may not take the container's usual sample format, so the first
        // format it lists is used. PutSample then converts to whatever was picked.
        enc_->sample_fmt = clip.soundCodec && codec->sample_fmts ? codec->sample_fmts[0] : container.samples;
        av_channel_layout_default(&enc_->ch_layout, clip.soundChannels);
        enc_->bit_rate = 64000 * int64_t(clip.soundChannels);
        enc_->time_base = AVRational{1, clip.soundRate};
        if (clip.soundBlock > 0) enc_->frame_size = clip.soundBlock;
        // MP4 and similar formats keep the codec's setup in their own header, so the encoder must
        // put it in extradata instead of in the packets. The flag only works if set before
        // avcodec_open2.
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(enc_, codec, nullptr), "open audio encoder");
        Check(avcodec_parameters_from_context(st_->codecpar, enc_), "audio parameters");
        st_->time_base = enc_->time_base;
        // Lengths are counted in samples and rounded down: 500 ms at 44100 Hz is 22050 samples.
        total_ = int64_t(clip.soundMilliseconds) * clip.soundRate / 1000;
        delay_ = int64_t(clip.soundDelayMs) * clip.soundRate / 1000;
        frame_ = av_frame_alloc();
        frame_->format = enc_->sample_fmt;
        // PCM has no frame size of its own: the block asked for, else 1024.
        frame_->nb_samples = enc_->frame_size > 0 ? enc_->frame_size : clip.soundBlock > 0 ? clip.soundBlock : 1024;
        frame_->sample_rate = clip.soundRate;
        Check(av_channel_layout_copy(&frame_->ch_layout, &enc_->ch_layout), "frame layout");
        Check(av_frame_get_buffer(frame_, 0), "audio buffer");
        pkt_ = av_packet_alloc();
    }
    // The stream is left alone because it belongs to the format context. As nothing here touches
    // oc_, a track may be destroyed after that context is freed.
    ~ToneTrack() {
        av_packet_free(&pkt_);
        av_frame_free(&frame_);
        avcodec_free_context(&enc_);
    }
    // Encodes the tone up to sample end (at most its length).
    void WriteUntil(int64_t end) {
        end = std::min(end, total_);
        // Only whole frames are sent, so done_ can pass both end and total_. With 22050 samples in
        // frames of 1152, the twentieth frame ends at 23040 and its last 990 samples are silence.
        while (done_ < end) {
            // The encoder may still hold a reference to the previous frame's buffer, and writing
            // into it would then change sound already handed over.
            Check(av_frame_make_writable(frame_), "audio writable");
            for (int i = 0; i < frame_->nb_samples; ++i) {
                const int64_t n = done_ + i;
                const double v = n < total_ ? kToneAmplitude * std::sin(2 * std::numbers::pi * clip_.toneHz *
                                                                        double(n) / clip_.soundRate)
                                            : 0.0;
                for (int c = 0; c < clip_.soundChannels; ++c) PutSample(i, c, v);
            }
            // The delay shifts only the timestamps. The tone itself still starts at phase 0 with
            // its first sample.
            frame_->pts = delay_ + done_;
            Check(avcodec_send_frame(enc_, frame_), "send audio");
            Drain(enc_, oc_, st_, pkt_);
            done_ += frame_->nb_samples;
        }
    }
    // Sends what is left of the tone, then a null frame, which makes the encoder give up the
    // packets it was holding back. No more sound can be sent afterwards.
    void Finish() {
        WriteUntil(total_);
        avcodec_send_frame(enc_, nullptr);
        Drain(enc_, oc_, st_, pkt_);
    }

private:
    // Sample i of channel c as the encoder takes it.
    void PutSample(int i, int c, double v) {
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        const bool planar = av_sample_fmt_is_planar(format);
        // Planar formats have one plane per channel, while packed ones interleave the channels in
        // plane 0: sample 3 of channel 1 in stereo lands at index 3 * 2 + 1 = 7.
        const int at = planar ? i : i * clip_.soundChannels + c;
        uint8_t* plane = frame_->data[planar ? c : 0];
        // Asking for the packed form lets one case serve both layouts. Float formats take v as it
        // is, integer ones scale it to their range, and unsigned bytes are centred on 128, so 0.5
        // becomes 192.
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(plane)[at] = float(v); break;
        case AV_SAMPLE_FMT_DBL: reinterpret_cast<double*>(plane)[at] = v; break;
        case AV_SAMPLE_FMT_S32: reinterpret_cast<int32_t*>(plane)[at] = int32_t(std::lround(v * 2147483647.0)); break;
        case AV_SAMPLE_FMT_U8: plane[at] = uint8_t(std::lround(128 + v * 127)); break;
        default: reinterpret_cast<int16_t*>(plane)[at] = int16_t(std::lround(v * 32767)); break;
        }
    }

    const FfmpegClip& clip_;
    AVFormatContext* oc_;
    AVStream* st_ = nullptr;
    AVCodecContext* enc_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    int64_t total_ = 0, done_ = 0, delay_ = 0;
};

}  // namespace

// Streams are added first, then the file is opened and the header written, then the packets and
// the trailer. The video is created before the tones and so gets the first stream. A failing step
// throws.
void EncodeWithFfmpeg(const FfmpegClip& clip, const std::string& path) {
    const Container& container = ContainerOf(clip.kind);
    AVFormatContext* oc = nullptr;
    Check(avformat_alloc_output_context2(&oc, nullptr, container.format, path.c_str()), "output");
    std::unique_ptr<NumberedVideo> video;
    if (clip.withVideo) {
        video = std::make_unique<NumberedVideo>(oc, container.video, clip.width, clip.height, clip.fps, clip.bFrames,
                                                clip.keyEvery);
        video->delayMicros = int64_t(clip.videoDelayMs) * 1000;
    }
    std::vector<std::unique_ptr<ToneTrack>> tones;
    for (int t = 0; clip.soundMilliseconds > 0 && t < clip.soundTracks; ++t)
        tones.push_back(std::make_unique<ToneTrack>(clip, oc));
    Check(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "avio");
    // FLAC in MP4 is marked experimental in FFmpeg 5.1; its players read it.
    oc->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    AVDictionary* options = nullptr;
    if (container.movflags) av_dict_set(&options, "movflags", container.movflags, 0);
    // The result is checked only after the options are freed, so that a throw does not leak them.
    const int header = avformat_write_header(oc, &options);
    av_dict_free(&options);
    Check(header, "header");
    if (video) {
        for (int n = 0; n < clip.frames; ++n) {
            // The first argument picks the colour and the second the time, so clip.number can
            // repeat or reorder numbers while the frames stay evenly spaced.
            video->Write(clip.number ? clip.number(n) : n, n);
            for (auto& tone : tones) {
                // Keeps the sound level with the end of frame n, counted in the track's own
                // samples. At 25 fps and 44100 Hz frame 0 asks for 1764 samples, and a video delay
                // of 100 ms adds 4410. A sound delay lowers the count, and a negative result
                // writes nothing yet.
                tone->WriteUntil(int64_t(n + 1) * clip.soundRate / clip.fps +
                                 int64_t(clip.videoDelayMs - clip.soundDelayMs) * clip.soundRate / 1000);
            }
        }
        video->Finish();
        // The video is destroyed here, while the format context it was built on still exists.
        video.reset();
    }
    // Writes any sound that outlasts the pictures. Without video, the whole of each track is
    // written here.
    for (auto& tone : tones) tone->Finish();
    Check(av_write_trailer(oc), "trailer");
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

std::string WithoutPictureSize(std::string mpeg1) {
    // The length is given because the text starts with zero bytes, at which a plain C string would
    // end.
    const std::string header("\0\0\1\xB3", 4);
    bool cleared = false;
    // 12 bits of width, 12 of height after the start code.
    for (size_t at = mpeg1.find(header); at != std::string::npos && at + 7 <= mpeg1.size();
         at = mpeg1.find(header, at + 4)) {
        // The two 12-bit sizes fill exactly these three bytes, so the fields after them keep their
        // values.
        mpeg1[at + 4] = mpeg1[at + 5] = mpeg1[at + 6] = 0;
        cleared = true;
    }
    if (!cleared) throw std::runtime_error("no sequence header");
    return mpeg1;
}

std::string WithClaimedAviSize(std::string rawAvi, int32_t width, int32_t height) {
    // The video stream's "strf" chunk is a BITMAPINFOHEADER: its size, then
    // width and height, little-endian.
    const size_t at = rawAvi.find("strf");
    // Counted from the tag, 4 bytes of tag, 4 of chunk size and 4 of header size put the width at
    // 12 and the height at 16, ending at 20. The first "strf" is taken, so the video must be the
    // file's first stream.
    if (at == std::string::npos || at + 20 > rawAvi.size()) throw std::runtime_error("no stream format");
    for (int i = 0; i < 4; ++i) {
        rawAvi[at + 12 + i] = char(uint32_t(width) >> (8 * i));
        rawAvi[at + 16 + i] = char(uint32_t(height) >> (8 * i));
    }
    return rawAvi;
}

std::string WithClaimedAlacFrame(std::string mp4, uint32_t samples) {
    // The configuration box: its size (36), "alac", version and flags, then
    // the frame length.
    const std::string config("\0\0\0\x24" "alac" "\0\0\0\0", 12);
    // The sample entry around this box is also typed "alac". Matching the size as well tells them
    // apart, since the enclosing entry is larger.
    const size_t at = mp4.find(config);
    if (at == std::string::npos) throw std::runtime_error("no ALAC configuration");
    mp4.replace(at + 12, 4, Be32(samples));
    return mp4;
}

std::string PaddedMp4(std::string mp4, size_t bytes) {
    // The new box needs 8 bytes for its size and type. Padding 1000 bytes to 1024 leaves 16 zeros
    // as its body. It goes at the end, so the chunk offsets stay right.
    if (mp4.size() + 8 > bytes) throw std::runtime_error("no room for a free box");
    return mp4 + LeafBox("free", std::string(bytes - mp4.size() - 8, '\0')).Bytes();
}

std::string WithClaimedTableEntries(std::string mp4, const char* table, uint32_t entries) {
    std::vector<Box> boxes = ReadBoxes(mp4);
    Box& offsets = BoxAt(boxes, "moov/trak/mdia/minf/stbl/stco");
    // Its version and flags, then the count.
    if (offsets.body.size() < 8) throw std::runtime_error("no chunk offsets");
    offsets.type = table;
    // Four bytes replace four, and the type is four letters too, so no box changes size and media
    // offsets stay valid.
    offsets.body.replace(4, 4, Be32(entries));
    return WriteBoxes(boxes);
}

// The end tag marks the list as complete, so a player does not reload it to look for more
// segments.
std::string HlsPlaylist(const std::string& segment) {
    return "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + segment + "\n#EXT-X-ENDLIST\n";
}

// The name is written unquoted, so one with spaces or quotes must come already escaped.
std::string ConcatList(const std::string& file) { return "ffconcat version 1.0\nfile " + file + "\n"; }

}  // namespace vorn::test
