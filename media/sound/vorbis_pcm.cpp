#include "media/sound/vorbis_pcm.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::sound_detail {

namespace {

// A channel's part of each side.
struct Share {
    float left, right;
};

// -3 dB: the centre into both sides, a surround into its own.
constexpr float kHalfPower = 0.70710678f;
constexpr Share kFrontLeft{1, 0}, kFrontRight{0, 1}, kCentre{kHalfPower, kHalfPower}, kLeftSurround{kHalfPower, 0},
    kRightSurround{0, kHalfPower}, kRearCentre{0.5f, 0.5f}, kLfe{0, 0};

using Shares = std::array<Share, kMostVorbisChannels>;

// Vorbis's channel orders by count, mixed as FFmpeg mixes movies' sounds to
// stereo (the LFE dropped), then scaled so that no side passes full scale.
constexpr std::array<Shares, kMostVorbisChannels + 1> kShares = [] {
    std::array<Shares, kMostVorbisChannels + 1> orders{{
        {},
        {{{1, 1}}},
        {{kFrontLeft, kFrontRight}},
        {{kFrontLeft, kCentre, kFrontRight}},
        {{kFrontLeft, kFrontRight, kLeftSurround, kRightSurround}},
        {{kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround}},
        {{kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround, kLfe}},
        {{kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround, kRearCentre, kLfe}},
        {{kFrontLeft, kCentre, kFrontRight, kLeftSurround, kRightSurround, kLeftSurround, kRightSurround, kLfe}},
    }};
    for (Shares& order : orders) {
        float left = 0, right = 0;
        for (const Share& s : order) {
            left += s.left;
            right += s.right;
        }
        const float most = std::max({left, right, 1.0f});
        for (Share& s : order) s = {s.left / most, s.right / most};
    }
    return orders;
}();

// To the nearest, ties to even, as vorbisfile's reads round on x86-64.
inline int Nearest(double v) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return int(std::lrint(v));
#endif
}

// Clipped first, so that no value, NaN neither, reaches the conversion out
// of range.
template <int Width>
inline uint8_t* Put(float sample, uint8_t* out) {
    constexpr float scale = Width == 1 ? 128.0f : 32768.0f;
    constexpr int most = int(scale) - 1;
    const float v = sample * scale;
    int s = -most - 1;
    if (v >= float(most)) {
        s = most;
    } else if (v > float(-most - 1)) {
        s = Nearest(double(v));
    }
    if constexpr (Width == 1) {
        *out = uint8_t(s + 128);
        return out + 1;
    } else {
        out[0] = uint8_t(s & 0xFF);
        out[1] = uint8_t((s >> 8) & 0xFF);
        return out + 2;
    }
}

// Frame j of pcm on each side; the two sides together make mono.
inline Share Mixed(const float* const* pcm, int channels, int j) {
    const Shares& shares = kShares[size_t(channels)];
    Share sides{0, 0};
    for (int c = 0; c < channels; ++c) {
        sides.left += pcm[c][j] * shares[size_t(c)].left;
        sides.right += pcm[c][j] * shares[size_t(c)].right;
    }
    return sides;
}
inline float Mono(Share sides) { return 0.5f * (sides.left + sides.right); }

template <int Width>
void Pack(const float* const* pcm, int channels, int frames, int outChannels, uint8_t* out) {
    if (channels == outChannels) {
        for (int j = 0; j < frames; ++j)
            for (int c = 0; c < channels; ++c) out = Put<Width>(pcm[c][j], out);
        return;
    }
    for (int j = 0; j < frames; ++j) {
        const Share sides = Mixed(pcm, channels, j);
        if (outChannels == 1) {
            out = Put<Width>(Mono(sides), out);
        } else {
            out = Put<Width>(sides.left, out);
            out = Put<Width>(sides.right, out);
        }
    }
}

}  // namespace

void PackVorbisPcm(const float* const* pcm, int channels, int frames, int outChannels, int width, uint8_t* out) {
    if (!VorbisChannelsPlay(channels) || frames <= 0) return;
    if (width == 1) {
        Pack<1>(pcm, channels, frames, outChannels, out);
    } else {
        Pack<2>(pcm, channels, frames, outChannels, out);
    }
}

void MixVorbisPcm(const float* const* pcm, int channels, int frames, int outChannels, float* const* mixed) {
    if (!VorbisChannelsPlay(channels) || frames <= 0) return;
    if (channels == outChannels) {
        for (int c = 0; c < channels; ++c) std::copy(pcm[c], pcm[c] + frames, mixed[c]);
        return;
    }
    for (int j = 0; j < frames; ++j) {
        const Share sides = Mixed(pcm, channels, j);
        if (outChannels == 1) {
            mixed[0][j] = Mono(sides);
        } else {
            mixed[0][j] = sides.left;
            mixed[1][j] = sides.right;
        }
    }
}

}  // namespace vorn::sound_detail
