// Float samples of one rate made into another, as libswresample converts
// them: planar, one or two channels. Its output does not depend on how the
// input is cut into calls, and a run started at a whole number of periods
// of the two rates (Period) gives, once past its first samples, the very
// samples a run from the start gives there: a seek needs to convert only
// from shortly before where it lands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;

namespace vorn::sound_detail {

class Resampler {
  public:
    Resampler();
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // false when libswresample would not convert so.
    bool Start(int channels, int inRate, int outRate);
    void Stop();
    bool Active() const { return context_ != nullptr; }

    // Converts frames of in (one array a channel) and leaves what came out
    // in Out(): 0 frames or more, -1 on a failure.
    int Convert(const float* const* in, int frames);
    // What the converter still holds, at the end of the input, into Out().
    int Flush();
    const float* Out(int channel) const { return out_[size_t(channel)].data(); }

    // The output samples that frames input samples make, as a whole run
    // makes them once flushed.
    static int64_t OutputFrames(int64_t frames, int inRate, int outRate);
    // The input samples of the shortest stretch that makes a whole number
    // of output samples.
    static int64_t Period(int inRate, int outRate);
    // Input samples a run needs before a sample for its output to be the
    // output of a run from the start.
    static int64_t Lead(int inRate, int outRate);

  private:
    struct Closer {
        void operator()(SwrContext* s) const;
    };
    int Run(const float* const* in, int frames);

    std::unique_ptr<SwrContext, Closer> context_;
    int channels_ = 0;
    std::vector<float> out_[2];
};

}  // namespace vorn::sound_detail
