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
// A header may state any size, and a decoder reserves frames of it before
// it decodes a byte: like a still picture, a frame of up to 2048 x 2048 is
// taken whatever the file holds, a larger one only as far as the file's
// bytes could code it at kPixelsPerFileByte (video.h).
constexpr int64_t kUncodedPixels = int64_t{2048} * 2048;
// The most pixels a frame of a file of fileBytes may have.
int64_t FramePixelsFor(int64_t fileBytes);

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

// FFmpeg's cap on the size of one block holds for the whole process. While
// the stand-in works on a file, the cap is that file's own bound, and one
// file is worked on at a time: every call into FFmpeg that may allocate for
// a file is made under one of these. Outside them the cap is the one of the
// largest frame.
class FileBound {
public:
    explicit FileBound(size_t blockBytes);
    ~FileBound();
    FileBound(const FileBound&) = delete;
    FileBound& operator=(const FileBound&) = delete;
};
// The largest block FFmpeg may take for a file of fileBytes once its header
// is read: a frame of FramePixelsFor(fileBytes) at 8 bytes a pixel, as much
// as the widest samples and the rows decoders pad frames with need.
size_t BlockBytesFor(int64_t fileBytes);

// avformat_find_stream_info with every decoder it opens held to frames of
// at most maxPixels, also those of streams that only appear as their packets
// come (MPEG program streams).
int FindStreamInfo(AVFormatContext* format, int64_t maxPixels);

}  // namespace vorn::video
