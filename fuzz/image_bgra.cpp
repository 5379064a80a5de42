// The BGRA loader over arbitrary bytes.
#include "fuzz/image_fuzz.h"
#include "media/image/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vorn::fuzz::FuzzImageLoader(vorn::LoadBgraImage, data, size);
}
