// MP4 files of MPEG-4 ALS sound beside H.264 video, whose headers state as
// many channels and as large a picture as a test of a sound decoder's room
// asks for, in a few KB.
#pragma once

#include <cstdint>
#include <string>

namespace vorn::test {

// Two 32 x 32 frames of x264 whose sample description states pictures of
// statedSide x statedSide, beside `alsFrames` frames of ALS sound at 48 kHz
// of `channels` (none for 0), each frame 65536 samples of one level,
// written at path.
void EncodeAlsBesideH264(int channels, int alsFrames, uint16_t statedSide, const std::string& path);

}  // namespace vorn::test
