// Movie files other than Ogg Theora (MPEG-1 and MPEG-2, AVI, WMV/ASF, MP4):
// one media stream per file, delivering its primary video stream frame by
// frame as 32-bit pixels. Backed by FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorn::video {

class MediaStream {
public:
    virtual ~MediaStream() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Frames per second of the video stream (> 0).
    virtual double FrameRate() const = 0;
    // Whether the file has an audio stream the decoder can read.
    virtual bool HasAudio() const = 0;
    // Decodes the next frame into height rows of width pixels (bytes blue,
    // green, red, 255) at pitch bytes. false at the end of the stream or on
    // a damaged one. frameIndex gets the frame's number from its time.
    virtual bool NextFrame(uint8_t* pixels, int pitch, int64_t* frameIndex) = 0;
    // Moves to the start of the stream.
    virtual bool Rewind() = 0;
};

// The stream of a file on disk (UTF-8 path), or NULL with the reason in
// *error when the file cannot be opened or has no video stream of a
// positive size and frame rate.
std::unique_ptr<MediaStream> OpenMediaFile(const std::string& path, std::string* error);

}  // namespace vorn::video
