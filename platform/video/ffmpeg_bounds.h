// What FFmpeg may take for a movie file: the largest frame its bytes could
// code, what its sound's decoder may hold, and the bound on every block
// FFmpeg allocates while it works on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct AVCodecParameters;

namespace vorn::video {

// Frames larger than this are refused rather than allocated.
constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

// The most pixels a frame of a file of fileBytes may have: a header may
// state any size, and a decoder reserves frames of it before it decodes a
// byte. Like a still picture, a frame of up to kUncodedPixels is taken
// whatever the file holds, a larger one only as far as the file's bytes
// could code it at kPixelsPerFileByte (video.h).
int64_t FramePixelsFor(int64_t fileBytes);

// The largest block a frame of `pixels` may need: 8 bytes a pixel, twice the
// 8-bit RGBA or YUV movies decode to, room for wider samples and the rows
// decoders pad frames with.
constexpr size_t FrameBlockBytes(int64_t pixels) {
    return size_t(pixels < 0 ? 0 : pixels > kMaxPixels ? kMaxPixels : pixels) * 8;
}

// What a sound's decoder holds for the channels and blocks its stream
// states, before a byte of it is decoded: every channel a block of samples,
// and a frame of them decoded.
struct SoundNeed {
    int channels = 0;
    int64_t blockSamples = 0;  // of one channel
    int64_t Samples() const { return int64_t{channels} * blockSamples; }
};

// The sound's need as its parameters state it: the block an MPEG-4 ALS
// configuration (its frame and its predictor's order) or a FLAC stream
// header (its largest block) gives, or else a second of samples at its rate
// (longer than the frames of the other codecs), for its channels.
SoundNeed StatedSoundNeed(const AVCodecParameters& sound);

// Why the headers in the sound's extradata would make its decoder build
// more than a sound may (a Vorbis stream's codebooks, weighed as an Ogg
// file's are and refused in the same words); "" when they would not.
std::string StatedHeaderRefusal(const AVCodecParameters& sound);

// The most samples a sound's decoder of a file of fileBytes may hold, as a
// frame is weighed: 2^20 (16 channels of 65536-sample blocks, more than the
// largest of ALS or FLAC in 7.1) whatever the file holds, beyond that
// kSoundSamplesPerFileByte for each byte of the file.
int64_t SoundSamplesFor(int64_t fileBytes);
// A bit for every 32 samples: no sound codes in fewer but silence or a
// constant level (AAC at 24 kbit/s stereo takes a bit for every 4).
constexpr int64_t kSoundSamplesPerFileByte = 256;

// No sound's decoder holds more samples, whatever its file: 512 MB at the
// 8 bytes below, the largest frame's block.
constexpr int64_t kMaxSoundSamples = int64_t{1} << 26;

// The blocks a sound decoder of `samples` may take: 8 bytes a sample, its
// own 32-bit samples and the frame it decodes them into.
constexpr size_t SoundBlockBytes(int64_t samples) {
    return size_t(samples < 0 ? 0 : samples > kMaxSoundSamples ? kMaxSoundSamples : samples) * 8;
}

// "6 channels of 65535 samples", the need as a refusal names it.
std::string SoundNeedText(const SoundNeed& need);
// A decoder of the need that asked for a block beyond blockBytes, named.
std::string SoundBoundText(const SoundNeed& need, size_t blockBytes);

// The least bound of every file, while its header is read and after: no
// tag, chunk, packet or index holds more than the file's bytes, besides the
// demuxer's and the decoders' own records (1 MB).
size_t RecordBytesFor(int64_t fileBytes);

// FFmpeg's cap on the size of one block holds for the whole process. While
// the stand-in works on a file, the cap is that file's own bound, and one
// file is worked on at a time: every call into FFmpeg that may allocate for
// a file is made under one of these. Outside them the cap is a frame of
// kMaxPixels.
class FileBound {
public:
    explicit FileBound(size_t blockBytes);
    ~FileBound();
    FileBound(const FileBound&) = delete;
    FileBound& operator=(const FileBound&) = delete;
};

}  // namespace vorn::video
