// A movie file that is not Ogg Theora over arbitrary bytes, read as the
// movie graph loader reads it: the stream opened and analysed, its first
// picture at once, its sound when it has one, then frames as the movie
// plays, some passed over unconverted, and a loop back to the start, where
// it plays behind, jumping ahead (frames left undecoded, keyframes sought);
// a file without a picture has its sound read alone. An opened stream
// answers a sane size and rate, and a sound whole sample frames at a sane
// rate.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video/video.h"

namespace {

// The movie's sound as the player reads it while the movie plays: a few
// reads of a buffer's worth, a rewind, and a read from the start again.
void ReadSound(const std::string& path) {
    std::string error;
    auto sound = vorn::video::OpenMediaAudio(path, &error);
    if (!sound) return;
    const int channels = sound->Channels();
    if (sound->Rate() <= 0 || channels < 1 || channels > 2) std::abort();
    std::vector<int16_t> samples(4096 * size_t(channels));
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 8; ++i) {
            const int frames = sound->Read(samples.data(), 4096);
            if (frames < 0 || frames > 4096) std::abort();
            if (frames == 0) break;
        }
        if (!sound->Rewind()) break;
    }
}

// The frames a picture of the fuzzer's own may take: the player would hold
// larger ones, but they are not this target's to allocate.
constexpr int64_t kMaxPicturePixels = int64_t{4} << 20;
constexpr int kPlayedFrames = 8;

// jump: how many frames ahead the second pass aims each time.
void Play(const std::string& path, int jump) {
    std::string error;
    auto stream = vorn::video::OpenMediaFile(path, &error);
    if (!stream) {
        ReadSound(path);
        return;
    }
    const int width = stream->Width(), height = stream->Height();
    if (width <= 0 || height <= 0 || !(stream->FrameRate() > 0)) std::abort();
    if (stream->HasAudio()) ReadSound(path);
    if (int64_t{width} * height > kMaxPicturePixels) return;
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 4);
    for (int pass = 0; pass < 2; ++pass) {
        // As the player passes over frames whose time went by: every other
        // frame taken is converted. Frames are numbered on the time line
        // from its start; a converted frame is not converted twice.
        int64_t index = -1;
        for (int i = 0; i < kPlayedFrames; ++i) {
            if (pass == 1) stream->PassOverUntil(index + jump);
            if (!stream->TakeFrame(&index)) break;
            if (index < 0) std::abort();
            if (i % 2 == 1 && stream->ConvertFrame(picture.data(), width * 4) &&
                stream->ConvertFrame(picture.data(), width * 4)) {
                std::abort();
            }
        }
        if (!stream->Rewind()) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char name[] = "/tmp/vorn-fuzz-movie-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) Play(name, size > 0 ? 1 + data[size - 1] % 64 : 1);
    ::unlink(name);
    return 0;
}
