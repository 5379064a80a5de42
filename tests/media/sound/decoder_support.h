// A decoder over a memory image, closed with its stream; vorbisfile's own
// read loop as the reference decoding of Ogg Vorbis, and a standard
// downmix of its float samples as the reference of more channels.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "media/sound/decoder.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {

class MemDecoder {
  public:
    // `ops` stand for the memory stream's own (a test's that watch it).
    explicit MemDecoder(Bytes image, const StreamOps& ops = *GetMemStreamOps()) : image_(std::move(image)) {
        stream_ = MemStreamOpen(image_.data(), image_.size());
        result_ = OpenSoundDecoder(SoundSource{ops, stream_}, &decoder_);
    }
    ~MemDecoder() {
        CloseSoundDecoder(&decoder_);
        MemStreamClose(stream_);
    }
    bool ok() const { return result_ == 0; }
    SoundDecoder& d() { return decoder_; }
    Bytes Whole() {
        WaveFormat f;
        audio::PcmBlock out;
        EXPECT_EQ(DecodeWholeSound(&decoder_, &f, &out), 0);
        return Bytes(out.data(), out.data() + out.size());
    }
    Bytes Read(int bytes) {
        Bytes out(size_t(std::max(bytes, 0)));
        const int got = ReadSoundDecoder(&decoder_, out.data(), bytes);
        out.resize(size_t(std::max(got, 0)));
        return out;
    }

  private:
    Bytes image_;
    StreamHandle stream_ = 0;
    SoundDecoder decoder_;
    int result_ = -1;
};

// vorbisfile over the bytes, which must outlive it.
inline bool OvOpen(const Bytes& file, OggVorbis_File* vf) {
    return ov_open_callbacks(nullptr, vf, reinterpret_cast<const char*>(file.data()), long(file.size()),
                             OV_CALLBACKS_NOCLOSE) == 0;
}

// The library's own loop over the same bytes: samples of width bytes,
// unsigned when 1.
inline Bytes OvReadBytes(const Bytes& file, int width) {
    OggVorbis_File vf;
    Bytes bytes;
    if (!OvOpen(file, &vf)) return bytes;
    char buf[4096];
    int section;
    long got;
    while ((got = ov_read(&vf, buf, sizeof buf, 0, width, width == 1 ? 0 : 1, &section)) > 0)
        bytes.insert(bytes.end(), buf, buf + got);
    ov_clear(&vf);
    return bytes;
}
inline std::vector<int16_t> OvReadAll(const Bytes& file) { return Samples16(OvReadBytes(file, 2)); }

// Each channel's part of the left and right side in a standard downmix to
// stereo of Vorbis's channel order for that many channels (1 to 8): -3 dB
// for the centre and the surrounds, the LFE left out, then scaled so that
// no side passes full scale.
inline std::vector<std::pair<double, double>> StandardStereoShares(int channels) {
    static const char* const kOrders[] = {"",  "M", "L R", "L C R", "L R BL BR", "L C R BL BR", "L C R BL BR LFE",
                                          "L C R SL SR BC LFE", "L C R SL SR BL BR LFE"};
    const double h = std::sqrt(0.5);
    std::vector<std::pair<double, double>> shares;
    std::istringstream order(kOrders[channels]);
    for (std::string p; order >> p;) {
        if (p == "M") shares.emplace_back(1, 1);
        if (p == "L") shares.emplace_back(1, 0);
        if (p == "R") shares.emplace_back(0, 1);
        if (p == "C") shares.emplace_back(h, h);
        if (p == "SL" || p == "BL") shares.emplace_back(h, 0);
        if (p == "SR" || p == "BR") shares.emplace_back(0, h);
        if (p == "BC") shares.emplace_back(0.5, 0.5);
        if (p == "LFE") shares.emplace_back(0, 0);
    }
    double left = 0, right = 0;
    for (const auto& [l, r] : shares) {
        left += l;
        right += r;
    }
    const double scale = std::max({left, right, 1.0});
    for (auto& [l, r] : shares) {
        l /= scale;
        r /= scale;
    }
    return shares;
}

// vorbisfile's float samples of every link, each link mixed to stereo by
// the standard shares and rounded to 16 bits.
inline std::vector<int16_t> OvMixedToStereo(const Bytes& file) {
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (!OvOpen(file, &vf)) return out;
    float** pcm = nullptr;
    int section = 0;
    long got;
    while ((got = ov_read_float(&vf, &pcm, 1024, &section)) > 0) {
        const auto shares = StandardStereoShares(ov_info(&vf, section)->channels);
        for (long j = 0; j < got; ++j) {
            double left = 0, right = 0;
            for (size_t c = 0; c < shares.size(); ++c) {
                left += pcm[c][j] * shares[c].first;
                right += pcm[c][j] * shares[c].second;
            }
            for (double v : {left, right}) out.push_back(int16_t(std::clamp(std::lround(v * 32768), -32768L, 32767L)));
        }
    }
    ov_clear(&vf);
    return out;
}

// The largest difference between two sample lists of the same length, -1
// when their lengths differ.
inline int LargestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    if (a.size() != b.size()) return -1;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// The amplitude of a sine of hz in one channel of interleaved samples,
// over count frames from frame `from` (a whole number of its periods).
inline double ToneLevel(const std::vector<int16_t>& samples, int channels, int channel, double hz, int rate,
                        int from, int count) {
    double re = 0, im = 0;
    for (int i = 0; i < count; ++i) {
        const double v = samples[size_t(from + i) * size_t(channels) + size_t(channel)];
        const double phase = 2 * M_PI * hz * (from + i) / rate;
        re += v * std::cos(phase);
        im += v * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / count;
}

}  // namespace vorn::test
