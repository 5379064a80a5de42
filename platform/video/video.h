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
    // Decodes the next frame and takes it as the one to show, without
    // converting it: frames passed over cost their decoding only. false at
    // the end of the stream, on a damaged one or for a frame of another
    // size. frameIndex gets the frame's number from its time, counted on
    // the file's one time line: a picture that starts after its sound has
    // its first frame numbered from the sound's start.
    virtual bool TakeFrame(int64_t* frameIndex) = 0;
    // Converts the frame taken last into height rows of width pixels (bytes
    // blue, green, red, 255) at pitch bytes; false when none waits or it
    // cannot be converted.
    virtual bool ConvertFrame(uint8_t* pixels, int pitch) = 0;
    // The next frame, taken and converted.
    bool NextFrame(uint8_t* pixels, int pitch, int64_t* frameIndex) {
        return TakeFrame(frameIndex) && ConvertFrame(pixels, pitch);
    }
    // The number from its time of the frame TakeFrame gives next, decoded
    // and held until then. At the end of the stream false, with the number
    // at which the last frame ends (its time and its duration).
    virtual bool PeekFrame(int64_t* frameIndex) = 0;
    // Moves to the start of the stream.
    virtual bool Rewind() = 0;
    // Frames converted to pixels so far.
    virtual int64_t FramesConverted() const = 0;
};

// Why a file gave no stream.
enum class Refusal {
    kNotOpened,  // no such file, no container taken, damaged, or no decoder for its video
    kNoPicture,  // the container opened, but it has no video stream of a positive size
    kTooLarge,   // frames larger than the stand-in makes room for
};

// What a file was found to be, for the report of a refusal.
struct RefusedFile {
    std::string container;  // "MPEG", "AVI", "ASF" or "MP4"; empty when no container took it
    int width = 0, height = 0;  // frames refused as too large
    // Larger than the largest frame any file may have, whatever its data.
    bool beyondEveryFile = false;
    // A sound track without a picture, or a picture of no size: not a
    // container that damage left without streams.
    bool pictureless = false;
};

// The stream of a file on disk (UTF-8 path), or NULL with the reason in
// *error and its kind in *refusal when the file cannot be opened or has no
// video stream of a positive size and frame rate. *refused gets what the
// file was found to be either way (any pointer may be NULL).
std::unique_ptr<MediaStream> OpenMediaFile(const std::string& path, std::string* error, Refusal* refusal = nullptr,
                                           RefusedFile* refused = nullptr);

// The primary sound track of a file, decoded as it is read: a few frames of
// the codec at a time, whatever the track's length. 16-bit samples,
// channels interleaved. A track that starts after the video begins with
// silence, so that its position is the movie's time.
class MediaAudio {
public:
    virtual ~MediaAudio() = default;
    // Samples per second of the track: one the player plays (the file is
    // refused otherwise).
    virtual int Rate() const = 0;
    // 1, or 2 for any track of more channels.
    virtual int Channels() const = 0;
    // Up to frames sample frames into out: the number given, fewer only at
    // the end of the track (or where a damaged one stops), then 0.
    virtual int Read(int16_t* out, int frames) = 0;
    // Back to the start of the track.
    virtual bool Rewind() = 0;
};

// The sound track of a file on disk, opened and analysed but not yet
// decoded; NULL with the reason in *error when the file has no audio stream
// the decoder reads.
std::unique_ptr<MediaAudio> OpenMediaAudio(const std::string& path, std::string* error);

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
