// The video track of the FFmpeg fixtures: frames of one flat colour that
// numbers them (FrameYuv), encoded and written into a muxer's stream.
#pragma once

#include <cstdint>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vorn::test {

// Throws what failed when r < 0.
void CheckAv(int r, const char* what);

// Writes one key packet of `size` bytes of stream `stream` at `time`,
// lasting `duration`, in the stream's time base.
void WriteKeyPacket(AVFormatContext* oc, int stream, const uint8_t* data, int size, int64_t time, int64_t duration);

class NumberedVideo {
public:
    // A stream of codec frames of width x height in oc, time base 1 / ticksPerSecond,
    // a keyframe at least every keyEvery frames.
    NumberedVideo(AVFormatContext* oc, AVCodecID codec, int width, int height, int ticksPerSecond, int bFrames,
                  int keyEvery = 4);
    ~NumberedVideo();
    NumberedVideo(const NumberedVideo&) = delete;
    NumberedVideo& operator=(const NumberedVideo&) = delete;

    // How many ticks the frame at a tick lasts; unset, one tick (MP4 keeps
    // a last picture only with a duration).
    std::function<int64_t(int64_t tick)> lasts;
    // Added to every packet's time: the picture starts this late in the file.
    int64_t delayMicros = 0;

    // Encodes frame `number` at `tick` and writes what the encoder gives.
    void Write(int number, int64_t tick);
    // Writes what the encoder still holds.
    void Finish();

private:
    void Drain();
    void LeadWithDroppedFrames();

    AVFormatContext* oc_;
    AVStream* st_ = nullptr;
    AVCodecContext* enc_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    bool written_ = false;  // a packet was written
};

}  // namespace vorn::test
