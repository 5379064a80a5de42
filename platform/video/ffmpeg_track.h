// One stream of a movie file decoded frame by frame, for the picture or the
// sound. Each reads the file through its own context, at its own position,
// so that neither holds the other's packets while it waits for its own.
#pragma once

#include "platform/video/ffmpeg_ptr.h"

namespace vorn::video {

struct DictionaryCloser {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

struct FfmpegTrack {
    FormatPtr format;
    CodecPtr codec;
    FramePtr frame;
    PacketPtr packet;
    int index = -1;
    bool draining = false;

    // A decoder of the codec for stream index, with the decoder's options.
    // The demuxer reads past every other stream from now on. false when it
    // cannot be made or opened, with FFmpeg's error in *failure (may be
    // NULL): AVERROR(ENOMEM) when it asked for more than the bound.
    bool OpenDecoder(int streamIndex, const AVCodec* decoder, const AVDictionary* options, int* failure = nullptr);
    // The next decoded frame into frame; false at the end or on a broken stream.
    bool Receive();
    // Back to the first packet, with a decoder as new: a flushed one keeps
    // state of its own (noise generators) and would not give the same
    // samples again.
    bool Rewind();
    // The stream's start in seconds of its time (0 when unknown).
    double StartSeconds(int streamIndex) const;
    // How long after the other stream (-1: none) a stream starts, in
    // seconds: the picture and the sound lie on the file's one time line,
    // which starts with the earlier of them. 0 when the stream starts first,
    // or when a picture would start 10 s or more later, which is taken as
    // damage; a sound keeps its time however late.
    double LeadSeconds(int streamIndex, int otherIndex) const;

private:
    int MakeDecoder();

    const AVCodec* decoder_ = nullptr;
    std::unique_ptr<AVDictionary, DictionaryCloser> options_;
    // The time of the stream's first packet, where a rewind goes back to: it
    // may lie before 0 (an AAC track's priming samples).
    int64_t firstTime_ = AV_NOPTS_VALUE;
};

}  // namespace vorn::video
