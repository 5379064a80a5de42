/*
 * Wraps one libswresample context that changes the rate of planar float samples and keeps their
 * channel count. Start builds the context, Convert feeds it blocks and Flush draws out its tail;
 * both go through Run, which leaves the samples in out_ until the next call overwrites them. The
 * static functions work from the two rates alone and need no context.
 */
#include "media/sound/resampler.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace vorn::sound_detail {

void Resampler::Closer::operator()(SwrContext* s) const { swr_free(&s); }

Resampler::Resampler() = default;
Resampler::~Resampler() = default;

bool Resampler::Start(int channels, int inRate, int outRate) {
    Stop();
    // out_ and the plane arrays in Run hold two entries, hence the channel limit.
    if (channels < 1 || channels > 2 || inRate <= 0 || outRate <= 0) return false;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLTP, outRate, &layout, AV_SAMPLE_FMT_FLTP,
                                         inRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    context_.reset(raw);
    if (made < 0 || !context_ || swr_init(context_.get()) < 0) {
        context_.reset();
        return false;
    }
    channels_ = channels;
    return true;
}

void Resampler::Stop() {
    context_.reset();
    for (auto& plane : out_) plane.clear();
}

int Resampler::Run(const float* const* in, int frames) {
    if (!context_) return -1;
    // An upper bound that counts samples held from earlier calls: the planes may be longer than
    // what comes out, and only the returned count is valid.
    const int room = swr_get_out_samples(context_.get(), frames);
    if (room < 0) return -1;
    uint8_t* planes[2] = {};
    for (int c = 0; c < channels_; ++c) {
        out_[size_t(c)].resize(size_t(room));
        planes[c] = reinterpret_cast<uint8_t*>(out_[size_t(c)].data());
    }
    const uint8_t* from[2] = {};
    for (int c = 0; in && c < channels_; ++c) from[c] = reinterpret_cast<const uint8_t*>(in[c]);
    const int got = swr_convert(context_.get(), planes, room, in ? from : nullptr, frames);
    return got < 0 ? -1 : got;
}

// Empty blocks never reach Run, where a null input would start the flush.
int Resampler::Convert(const float* const* in, int frames) { return frames > 0 ? Run(in, frames) : 0; }

int Resampler::Flush() { return Run(nullptr, 0); }

int64_t Resampler::OutputFrames(int64_t frames, int inRate, int outRate) {
    if (frames <= 0 || inRate <= 0 || outRate <= 0) return 0;
    // No sound the player takes comes near: the product stays in range.
    constexpr int64_t kMost = int64_t{1} << 40;
    const int64_t n = std::min(frames, kMost);
    // Half of inRate rounds to the nearest frame: 6 frames from 44100 to 48000 give 310050 / 44100
    // = 7.
    return (n * outRate + inRate / 2) / inRate;
}

int64_t Resampler::Period(int inRate, int outRate) {
    // From 44100 to 48000 the divisor is 300, so 147 input samples make exactly 160.
    return inRate <= 0 || outRate <= 0 ? 1 : inRate / std::gcd(inRate, outRate);
}

// The rate ratio is rounded up: 44100 to 48000 gives 128 samples, 48000 to 44100 gives 256.
int64_t Resampler::Lead(int inRate, int outRate) {
    // libswresample's filter spans 32 input samples, or as many more as the
    // rate falls; twice that and more.
    return 128 * std::max<int64_t>(1, (int64_t(inRate) + outRate - 1) / std::max(outRate, 1));
}

}  // namespace vorn::sound_detail
