// Owners of the FFmpeg objects the backend holds, and the one way it opens
// a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/ffmpeg_bounds.h"
#include "platform/video/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::video {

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
// (mov_tables.h), the reason of a refusal in FFmpeg's log. Its header is
// read under the file's own bound, which goes to *recordBytes
// (ffmpeg_bounds.h). NULL with the reason in *error otherwise.
FormatPtr OpenMovieInput(const std::string& path, std::string* error, size_t* recordBytes);

struct FrameSize {
    int width = 0, height = 0;
    int64_t Pixels() const { return int64_t{width} * height; }
};

// A movie file opened for the streams the player uses and analysed.
struct MovieInput {
    FormatPtr format;
    // The container that took the file, refused or not (NULL: none).
    const AVInputFormat* container = nullptr;
    int video = -1;  // the stream shown
    int audio = -1;  // the sound played with it; -1 when it has none that decodes
    // The video's frame as stated before a decoder was made, or as its
    // analysis found a frame refused as too large.
    FrameSize stated;
    // Refused for no video stream while it has a sound.
    bool soundOnly = false;
    // The file has a sound track, whether or not a decoder reads it.
    bool sound = false;
    // The most pixels a decoder may make a frame of, and the bound on every
    // block FFmpeg takes for the file from now on: what the stream opened
    // for needs, its stated frame or its sound's stated channels and blocks
    // weighed against the file.
    int64_t maxPixels = 0;
    size_t blockBytes = 0;
    // Opened for the sound: what its decoder holds as the stream states it.
    SoundNeed soundNeed;
};

// Opens the file (OpenMovieInput), chooses its video stream and the sound
// to play with it, and discards every other stream before FFmpeg analyses
// the file, so that no parser of theirs runs and no packet of theirs is
// read after the choice. The analysis opens a decoder for the `needed`
// stream alone, weighed first: the chosen video's frame, as its container
// or else the first header of its own stream states it, against the file
// (FramePixelsFor); the sound's stated channels and blocks likewise
// (SoundSamplesFor). false with the reason in *error and its kind in
// *refusal when the file has no stream of the `needed` kind that a decoder
// reads, or it states more than the file could code.
bool OpenMovie(const std::string& path, AVMediaType needed, MovieInput* movie, std::string* error,
               Refusal* refusal);

}  // namespace vorn::video
