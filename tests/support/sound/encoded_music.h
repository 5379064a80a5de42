// Music as encoders write it: MP3 through FFmpeg's MP3 writer over
// libmp3lame, with its ID3v2 tag, its info frame and the encoder's own
// padding; and a calm piece that leaves the encoder bits to spare.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

// A calm piece, as a game's field or town music holds it: stereo frames at
// the rate, chords of three pure tones held for four seconds each, the notes
// chosen by the seed. At 128 kbit a second the encoder pads many of its
// frames with runs of equal bytes.
std::vector<int16_t> CalmMusic(int frames, int rate, uint32_t seed = 1);

// The interleaved 16-bit samples (1 or 2 channels) as an MP3 file at a
// constant bit rate; throws when FFmpeg has no MP3 encoder.
Bytes EncodeMp3(const std::vector<int16_t>& samples, int channels, int rate, int bitRate = 128000);

}  // namespace vorn::test
