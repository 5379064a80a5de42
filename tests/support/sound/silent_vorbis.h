// Long Ogg Vorbis files made cheaply: the headers of VorbisHeadersOf with
// blocks of 8192 samples, then one-byte packets of silence, each 4096
// samples, as libvorbis writes a silent stretch. An hour of stereo at
// 44.1 kHz takes some 80 KB and decodes to 635 MB.
#pragma once

#include <cstdint>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

// A silent sound of `samples` frames, whose pages state a length of
// `statedSamples` (the true one when -1): a stated length shorter than the
// packets leaves them decoding on past it. Files of other serial numbers
// put one after the other make a chained stream.
Bytes SilentVorbis(int channels, int rate, int64_t samples, int64_t statedSamples = -1, int serial = 0x51e7);

}  // namespace vorn::test
