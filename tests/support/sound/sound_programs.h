// Sound through programs outside the project: lame as an independent MP3
// encoder and sox as an independent decoder. Each run has the tests' wait
// limit; one that outlives it is killed and fails the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

// An MP3 file that the lame encoder made of the interleaved 16-bit samples
// (constant 128 kbps, with lame's info frame first); empty when lame fails.
Bytes EncodeMp3WithLame(const std::vector<int16_t>& samples, int channels, int rate);

// True when the lame program is present.
bool HaveLame();
// True when the sox program is present.
bool HaveSox();
// Runs sox on files: "sox IN ARGS OUT", 0 on success.
int RunSox(const std::string& in, const std::string& args, const std::string& out);

}  // namespace vorn::test
