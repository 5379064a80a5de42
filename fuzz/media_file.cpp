// The FFmpeg media stream over arbitrary bytes written to a file: an opened
// stream must answer a sane size and rate and decode, rewind and decode
// again without crashing; the sound track must decode to whole sample
// frames at a sane rate.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    char name[] = "/tmp/vorn-fuzz-media-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        std::string error;
        if (auto stream = video::OpenMediaFile(name, &error)) {
            const int w = stream->Width(), h = stream->Height();
            if (w <= 0 || h <= 0 || !(stream->FrameRate() > 0)) std::abort();
            if (int64_t{w} * h <= 1024 * 1024) {
                std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
                for (int pass = 0; pass < 2; ++pass) {
                    for (int i = 0; i < 50 && stream->NextFrame(pixels.data(), w * 4, nullptr); ++i) {
                    }
                    stream->Rewind();
                }
            }
        }
        video::AudioPcm pcm;
        if (video::DecodeMediaAudio(name, &pcm, &error)) {
            if (pcm.rate <= 0 || pcm.channels < 1 || pcm.channels > 2 || pcm.samples.empty() ||
                pcm.samples.size() % size_t(pcm.channels) != 0) {
                std::abort();
            }
        }
    }
    ::unlink(name);
    return 0;
}
