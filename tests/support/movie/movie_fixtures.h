// Movie files for tests. Every frame is one flat colour that encodes its
// number, so a decoded picture says which frame it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

using MovieBytes = std::vector<uint8_t>;

struct TheoraSpec {
    int width = 32, height = 32;  // multiples of 16
    int frames = 12;              // at most 100
    uint32_t fpsNumerator = 30, fpsDenominator = 1;
    int keyEvery = 4;             // a key frame every this many frames
    int packetsPerPage = 3;       // frames gathered on one Ogg page
    bool pixelFormat420 = true;   // else 4:4:4
    bool textured = false;        // moving detail over the colour (for timing, not numbering)
    int soundMilliseconds = 0;    // a Vorbis tone of this length beside the video (0: none)
};

// A Theora file of libtheora's encoder.
MovieBytes EncodeTheora(const TheoraSpec& spec);

// The Y, U, V values of frame n's colour.
void FrameYuv(int n, int* y, int* u, int* v);
// The frame number that an RGB pixel of a decoded frame stands for, -1 when
// it matches none.
int FrameNumberOfRgb(int red, int green, int blue);

enum class FfmpegKind { Mpeg1, Wmv };
struct FfmpegSpec {
    FfmpegKind kind = FfmpegKind::Mpeg1;
    int width = 32, height = 32;
    int frames = 12;
    int fps = 25;
};
// Writes an MPEG-1 program stream or a WMV (ASF) file at path (on disk).
void EncodeWithFfmpeg(const FfmpegSpec& spec, const std::string& path);

}  // namespace vorn::test
