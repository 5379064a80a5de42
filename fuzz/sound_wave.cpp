// The sound decoder over arbitrary bytes, seeded with RIFF/WAVE files of every data kind.
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::fuzz::FuzzSoundDecoder(data, size);
}
