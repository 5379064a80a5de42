// Movie files of a few hundred bytes, written from the format tables, whose
// headers state frames or tags far larger than their bytes could fill: each
// is a container the player takes, with just enough of a stream for FFmpeg
// to open it at the size it states.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

// MPEG-1 video of one sequence header, a group and two intra pictures, on
// its own or in a program stream's packs (sizes up to 4095).
std::string StatedMpeg1Video(int width, int height);
std::string StatedMpeg1Program(int width, int height);
// MPEG-2 video: a sequence header with its extension (sizes up to 16383).
std::string StatedMpeg2Video(int width, int height);
std::string StatedMpeg2Program(int width, int height);
// H.264 in MP4: a parameter set of the size and two intra slices of a few
// macroblocks (sizes multiples of 16).
// AVI of two frames: MPEG-4 part 2 (sizes up to 8191), MPEG-2 video as
// above, or baseline JPEG pictures.
// The container states the same size, or one of boxed x boxed when given.
std::string StatedH264Mp4(int width, int height, int boxed = 0);
std::string StatedMpeg4Avi(int width, int height, int boxed = 0);
std::string StatedMpeg2Avi(int width, int height, int boxed = 0);
std::string StatedMjpegAvi(int width, int height, int boxed = 0);
// ASF of three packets of WMV1 or WMV2 video (version 1 or 2).
std::string StatedWmvAsf(int version, int width, int height);

// A small MPEG-4 AVI (32 x 32) with one chunk that FFmpeg reads into a block
// of the size it claims: an INFO list's sub-chunk, or a stream's name.
std::string AviClaimingInfoTag(uint32_t claim);
std::string AviClaimingStreamName(uint32_t claim);

// The 32 x 32 H.264 MP4 above, padded to `bytes` with a free box, with an
// esds whose decoder-specific descriptor claims `claim` bytes: in the
// sample description, or after the track among the movie's boxes.
std::string Mp4ClaimingDescriptor(uint32_t claim, size_t bytes, bool inDescription);
// The 32 x 32 MPEG-1 program stream above after a DVD subpicture packet
// whose size claims `claim` bytes, padded to `bytes`.
std::string ProgramClaimingSubtitle(uint32_t claim, size_t bytes);

struct StatedMovie {
    // kTag: a claim that is not a frame, a tag's, a descriptor's, a
    // subtitle's.
    enum What { kFrameByContainer, kFrameInStreamOnly, kTag };
    std::string name;  // a file name with its container's extension
    What what;
    std::string bytes;
};
// Every container above stating its largest square frame (4095 for MPEG-1,
// 8192 for MPEG-2 and H.264, 8190 otherwise), streams stating it inside a
// container that says 32 x 32, the AVI tags claiming 0x1F000000 bytes, and
// the descriptors and subpictures above in files of 8 KB and 31 KB.
std::vector<StatedMovie> MoviesStatingMoreThanTheirBytes();

}  // namespace vorn::test
