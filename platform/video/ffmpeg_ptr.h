// Owners of the FFmpeg objects the backend holds, and the one way it opens
// a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::video {

// Frames larger than this are refused rather than allocated.
constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

// Also closes the file an OpenMovieInput context reads.
struct FormatCloser {
    void operator()(AVFormatContext* c) const;
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

// The file on disk as a movie container, read through its own bytes only:
// no other file, URL or protocol is ever opened on its behalf, and only the
// containers movies come in are taken (MPEG program streams and MPEG video,
// AVI, ASF/WMV, MP4/QuickTime), never a playlist or a list of other files;
// an MP4/QuickTime file only when its tables hold what they claim
// (mov_tables.h), the reason of a refusal in FFmpeg's log. NULL with the
// reason in *error otherwise. The first call also caps every block FFmpeg
// allocates from then on.
FormatPtr OpenMovieInput(const std::string& path, std::string* error);

}  // namespace vorn::video
