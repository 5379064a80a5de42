// Movie files for tests. Every frame is one flat colour that encodes its
// number, so a decoded picture says which frame it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn::test {

using MovieBytes = std::vector<uint8_t>;

enum class Chroma { k420, k422, k444 };

// Where a clip's sound pages lie. kAtEnd: its first page beside the video's,
// every other one after the video. kMuxed: as a muxer writes them, every
// header page before any data, then the data pages of both streams in the
// order their times end, a second of sound at most on a page.
enum class SoundLayout { kAtEnd, kMuxed };

struct Yuv {
    int y, u, v;
};
// Pure colours as BT.601 studio-range samples.
constexpr Yuv kRedYuv{81, 90, 240}, kGreenYuv{145, 54, 34}, kBlueYuv{41, 240, 110};

struct TheoraClip {
    int width = 32, height = 32;  // multiples of 16
    int frames = 12;              // at most 100 when numbered
    uint32_t fpsNumerator = 30, fpsDenominator = 1;
    int keyEvery = 4;             // a key frame every this many frames
    int packetsPerPage = 3;       // frames gathered on one Ogg page
    Chroma chroma = Chroma::k420;
    int quality = 63;             // libtheora's 0..63
    bool textured = false;        // moving detail over the colour (for timing, not numbering)
    int soundMilliseconds = 0;    // a Vorbis tone of this length beside the video (0: none)
    SoundLayout soundLayout = SoundLayout::kAtEnd;
    // Other than 0: the size the header states (multiples of 16), while the
    // frames stay those of width by height.
    int claimedWidth = 0, claimedHeight = 0;
    // The colour of pixel (x, y) of a frame; unset, every frame is the flat
    // colour that numbers it (FrameYuv). A chroma sample takes the colour of
    // the first pixel it covers.
    std::function<Yuv(int frame, int x, int y)> picture;
};

// A Theora file of libtheora's encoder.
MovieBytes EncodeTheora(const TheoraClip& clip);

// The Y, U, V values of frame n's colour.
void FrameYuv(int n, int* y, int* u, int* v);
// The frame number that an RGB pixel of a decoded frame stands for, -1 when
// it matches none.
int FrameNumberOfRgb(int red, int green, int blue);

// Avi: MPEG-4 video; RawAvi: uncompressed pictures in AVI; FragmentedMp4:
// an MP4 of movie fragments (moof boxes) after an empty moov; H264Mp4 and
// H264Avi: H.264 video by x264 in an MP4 or an AVI.
enum class FfmpegKind { Mpeg1, Wmv, Avi, Mp4, RawAvi, FragmentedMp4, H264Mp4, H264Avi };
struct FfmpegClip {
    FfmpegKind kind = FfmpegKind::Mpeg1;
    int width = 32, height = 32;
    int frames = 12;
    int fps = 25;
    // A sine tone of toneHz beside the video (0 ms: none): MP2 in MPEG-1,
    // WMA version 2 in WMV, PCM in AVI, AAC in MP4, every channel the same.
    int soundMilliseconds = 0;
    int soundRate = 44100;
    int soundChannels = 2;
    int toneHz = 441;
    // Another of FFmpeg's encoders for the tone than the container's own
    // (its name: "libmp3lame", "ac3", ...).
    const char* soundCodec = nullptr;
    int soundBlock = 0;   // samples a frame of the sound encoder (0: its own)
    int soundTracks = 1;  // tracks of the same tone
    bool withVideo = true;  // false: the sound track alone (give it a length)
    int bFrames = 0;        // B-frames between the others, at most
    int keyEvery = 4;       // a keyframe at least every this many frames
    // The colour that numbers frame n (FrameYuv); unset, n itself.
    std::function<int(int n)> number;
    // The picture's times start this much after the sound's (its frames
    // stay one a tick from there).
    int videoDelayMs = 0;
    // The sound's times start this much after the picture's (an MP4's
    // empty edit).
    int soundDelayMs = 0;
};
constexpr double kToneAmplitude = 0.5;  // of full scale
// Writes an MPEG-1 program stream, a WMV (ASF) file, an AVI with MPEG-4,
// H.264 or uncompressed video or an MP4 file, whole or fragmented, at path
// (on disk).
void EncodeWithFfmpeg(const FfmpegClip& clip, const std::string& path);

// An MPEG-1 file whose every sequence header gives a picture of 0 by 0.
std::string WithoutPictureSize(std::string mpeg1);
// An AVI file of uncompressed video whose stream format claims pictures of
// width by height (the frames stay as small as they were).
std::string WithClaimedAviSize(std::string rawAvi, int32_t width, int32_t height);
// An MP4 file of ALAC sound whose configuration claims frames of `samples`.
std::string WithClaimedAlacFrame(std::string mp4, uint32_t samples);
// The MP4 file padded with a free box to `bytes` (at least 8 more than it has).
std::string PaddedMp4(std::string mp4, size_t bytes);

// An MP4 file whose chunk-offset table is turned into a table of the same
// layout named table ("stco" itself, "co64", "stss" or "ctts") claiming
// entries entries, while its box keeps the few bytes it had.
std::string WithClaimedTableEntries(std::string mp4, const char* table, uint32_t entries);

// Files that name other files for FFmpeg's list demuxers to open: an HLS
// playlist of one segment and a concat list of one file.
std::string HlsPlaylist(const std::string& segment);
std::string ConcatList(const std::string& file);

}  // namespace vorn::test
