// Movie files whose frames stand for times of their own (a frame held for
// seconds, frames dropped), and sound tracks of any length in a few bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

struct TimedFrame {
    int number;    // the colour that numbers it (FrameYuv)
    int64_t tick;  // its time, in ticks of 1 / ticksPerSecond
};

// MPEG-4 video of 32 x 32 frames at the ticks given, in an MP4 (the frames'
// times in its sample table) or an AVI (a missing frame is an empty chunk).
struct TimedClip {
    bool avi = false;
    int ticksPerSecond = 25;
    std::vector<TimedFrame> frames;
    int64_t endTick = 0;  // where the last frame ends; 0: one tick after it
    // MP4 only: a sound track this long of MPEG-4 ALS frames of 65536
    // samples that each hold one constant level in 3 bytes a channel.
    int64_t soundSeconds = 0;
    int soundRate = 48000;
    int soundChannels = 2;
    int16_t soundLevel = 16000;
};

// Writes the clip at path (on disk).
void EncodeTimedMovie(const TimedClip& clip, const std::string& path);

// An MPEG-4 ALS stream's configuration (its decoder's extradata) of 16-bit
// samples in frames of 65536, and one such frame holding one constant
// level in 3 bytes a channel.
std::string AlsConfig(int rate, int channels);
std::string AlsFrame(int channels, int16_t level);

// Frames numbered first, first + 1, ... one a tick from tick `from` on.
std::vector<TimedFrame> FrameRun(int first, int count, int64_t from);

}  // namespace vorn::test
