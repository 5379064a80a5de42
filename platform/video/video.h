// Movie files other than Ogg Theora (MPEG-1 and MPEG-2, AVI, WMV/ASF, MP4):
// one media stream per file, delivering its primary video stream frame by
// frame as 32-bit pixels. Backed by FFmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::video {

// The most pixels of a frame one byte of a movie's data is taken to code,
// whatever its format: a bit for each 16 x 16 block. Real pictures cost
// more (intra blocks take several bits, CAVLC H.264 about six); only flat
// or arithmetic-coded ones come near (a black 4K H.264 frame in 2287 bytes,
// a smooth 4K Theora gradient in some 4 KB at the lowest quality).
constexpr int64_t kPixelsPerFileByte = 2048;
// The pixels of a picture or frame its data may leave uncoded, whatever its
// format: a run-length bitmap that ends early is blank to its end, a JPEG
// cut short grey, a flat frame codes in a few bytes at any size. 2048 x
// 2048, thirteen screens of 640 x 480.
constexpr int64_t kUncodedPixels = int64_t{2048} * 2048;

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

// Why a file gave no stream.
enum class Refusal {
    kNotOpened,  // no such file, no container taken, damaged, or no decoder for its video
    kNoPicture,  // the container opened, but it has no video stream of a positive size
    kTooLarge,   // frames larger than the stand-in makes room for
};

// The stream of a file on disk (UTF-8 path), or NULL with the reason in
// *error and its kind in *refusal (either may be NULL) when the file cannot
// be opened or has no video stream of a positive size and frame rate.
std::unique_ptr<MediaStream> OpenMediaFile(const std::string& path, std::string* error, Refusal* refusal = nullptr);

// A whole sound track as 16-bit samples, channels interleaved.
struct AudioPcm {
    int rate = 0;      // samples per second of the track
    int channels = 0;  // 1, or 2 for any track of more channels
    std::vector<int16_t> samples;
};

// Decodes the primary audio stream of a file on disk whole. A track that
// starts after the video is preceded by silence so that its position is the
// movie's time. false with the reason in *error when the file has no audio
// stream the decoder reads, or one longer than a sound can hold.
bool DecodeMediaAudio(const std::string& path, AudioPcm* out, std::string* error);

// Where FFmpeg's own messages go instead of standard error: each call is one
// formatted piece of a line (UTF-8; a line ends with "\n"), made on
// whichever thread FFmpeg logs from, so the sink must be thread-safe. Until a
// sink is set FFmpeg writes them on standard error itself; the media library
// sets its log here and refuses to start without one. NULL gives them back
// to standard error.
using LogSink = void (*)(const char* utf8);
void SetLogSink(LogSink sink);
bool LogSinkSet();

}  // namespace vorn::video
