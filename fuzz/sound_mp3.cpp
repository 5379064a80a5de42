// The sound decoder over arbitrary bytes, seeded with MP3 frames with ID3 tags.
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::fuzz::FuzzSoundDecoder(data, size);
}
