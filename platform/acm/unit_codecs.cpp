// Converters whose input comes in fixed units: a sample frame (A-law, mu-law,
// float, wide PCM) or an ADPCM block, each decoding to a fixed number of
// 16-bit sample frames.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "platform/acm/codecs.h"

namespace vorn::acm {

namespace {

inline int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }
// Built from single bytes, so neither the host's byte order nor the alignment of p matters.
inline int16_t Le16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline void Put16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v));
    p[1] = uint8_t(uint16_t(v) >> 8);
}

// After the XOR the top bit set means positive, the next three bits pick the segment and the low
// four the step inside it. Input 0xD5 becomes 0x80 and gives +8; 0xAA becomes 0xFF and gives (240
// + 264) << 6 = 32256. No code gives exactly 0.
int16_t ALawSample(uint8_t a) {
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0) t += 8;
    else t = (t + 0x108) << (seg - 1);
    return int16_t((a & 0x80) ? t : -t);
}

// The bias 0x84 goes in before the shift and comes out after it, so that segments join without
// gaps. Input 0xFF inverts to 0 and gives 0x84 - 0x84 = 0; input 0 inverts to 0xFF and gives 132 -
// (252 << 7) = -32124.
int16_t MuLawSample(uint8_t u) {
    u = uint8_t(~u);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// One channel's running decoder. Each sample depends on the ones before it, so nibbles must reach
// Step in stream order, starting from the values in the block header.
struct ImaState {
    int predictor = 0;
    int index = 0;
    int16_t Step(int nibble) {
        const int step = kImaStep[index];
        // The difference is summed from separately shifted parts, each losing its own fraction;
        // one multiplication would round differently and the error would build up over the block.
        // With step 7, nibble 7 gives 0 + 1 + 3 + 7 = 11.
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor += (nibble & 8) ? -diff : diff;
        predictor = std::clamp(predictor, -32768, 32767);
        // The index moves after the step was used, so it takes effect from the next nibble on. The
        // clamp keeps it inside the 89 entries of kImaStep.
        index = std::clamp(index + kImaIndex[nibble], 0, 88);
        return int16_t(predictor);
    }
};

// Block: per channel a 4-byte header (first sample, step index, reserved),
// then 4-byte groups per channel in turn, eight samples each, low nibble first.
void DecodeImaBlock(const SourceLayout& l, const uint8_t* in, uint8_t* out) {
    const int ch = l.format.channels;
    // Room for two channels: a layout with more must not get here.
    ImaState st[2];
    for (int c = 0; c < ch; ++c) {
        st[c].predictor = Le16(in + 4 * c);
        // The header byte can be as high as 255, while the table ends at 88.
        st[c].index = std::clamp(int(in[4 * c + 2]), 0, 88);
        Put16(out + 2 * c, int16_t(st[c].predictor));
    }
    const uint8_t* p = in + 4 * ch;
    const size_t total = l.samplesPerUnit;
    // Frame 0 came from the header, so groups start at frame 1. With 505 frames per block that
    // makes 63 groups of eight for each channel.
    for (size_t frame = 1; frame < total; frame += 8) {
        for (int c = 0; c < ch; ++c) {
            for (int k = 0; k < 8; ++k) {
                const int nibble = (p[k / 2] >> ((k & 1) * 4)) & 0x0F;
                const int16_t s = st[c].Step(nibble);
                // The last group may hold more samples than the block is said to have. With 500
                // frames it covers 497 to 504 and the last five are decoded but not written, which
                // keeps the output within its unit.
                if (frame + size_t(k) < total) Put16(out + ((frame + size_t(k)) * size_t(ch) + size_t(c)) * 2, s);
            }
            p += 4;
        }
    }
}

// Step factors in 256ths, indexed by the raw nibble and not its signed value: 768 triples the step
// for raw 8 (-8), 230 shrinks it to about nine tenths for small nibbles.
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Block: predictor numbers, deltas, second and first samples per channel;
// the two samples come out oldest first, then nibbles high first, the
// channels alternating.
void DecodeMsAdpcmBlock(const SourceLayout& l, const uint8_t* in, uint8_t* out) {
    const int ch = l.format.channels;
    const int pairs = int(l.coefficients.size() / 2);
    int c1[2], c2[2], delta[2], s1[2], s2[2];
    for (int c = 0; c < ch; ++c) {
        // A number past the coefficient table falls back to its last pair. The table must hold at
        // least one pair.
        const int pred = std::min(int(in[c]), pairs - 1);
        c1[c] = l.coefficients[size_t(pred) * 2];
        c2[c] = l.coefficients[size_t(pred) * 2 + 1];
        delta[c] = Le16(in + ch + 2 * c);
        s1[c] = Le16(in + 3 * ch + 2 * c);
        s2[c] = Le16(in + 5 * ch + 2 * c);
        Put16(out + 2 * c, int16_t(s2[c]));
        Put16(out + 2 * (ch + c), int16_t(s1[c]));
    }
    const uint8_t* p = in + 7 * ch;
    // The header already supplied two samples per channel, so samplesPerUnit must be at least 2.
    const size_t nibbles = (l.samplesPerUnit - 2) * size_t(ch);
    uint8_t* o = out + 4 * ch;
    for (size_t n = 0; n < nibbles; ++n) {
        const int c = int(n % size_t(ch));
        // In stereo the high nibble is the left channel's and the low one the right's; in mono
        // both belong to the one channel, high first.
        const int raw = (n & 1) ? (p[n / 2] & 0x0F) : (p[n / 2] >> 4);
        const int signedNibble = raw >= 8 ? raw - 16 : raw;
        // Coefficients are in 256ths: 256 and 0 just repeat the last sample. The sum of two 16-bit
        // products can pass 32 bits, hence int64_t.
        int64_t pred = (int64_t(s1[c]) * c1[c] + int64_t(s2[c]) * c2[c]) >> 8;
        pred += int64_t(signedNibble) * delta[c];
        const int16_t s = int16_t(std::clamp<int64_t>(pred, -32768, 32767));
        // The clamped sample goes into the history, not the raw prediction, so the next prediction
        // starts from what was really output.
        s2[c] = s1[c];
        s1[c] = s;
        // Damaged blocks can grow the step without end; keep it in range.
        delta[c] = int(std::clamp<int64_t>((int64_t(kMsAdapt[raw]) * delta[c]) >> 8, 16, INT32_MAX / 768));
        Put16(o + n * 2, s);
    }
}

// The unit here is one sample frame, so nothing carries over from call to call.
void DecodeFrame(const SourceLayout& l, const uint8_t* in, uint8_t* out) {
    const WaveFormat& f = l.format;
    for (int c = 0; c < f.channels; ++c) {
        int16_t s = 0;
        switch (f.formatTag) {
        case kTagALaw: s = ALawSample(in[c]); break;
        case kTagMuLaw: s = MuLawSample(in[c]); break;
        case kTagIeeeFloat: {
            double v;
            if (f.bitsPerSample == 32) {
                float x;
                std::memcpy(&x, in + 4 * c, 4);
                v = x;
            } else {
                std::memcpy(&v, in + 8 * c, 8);
            }
            // NaN is tested first because clamping would let it through to lround. The clamp to
            // 2.0 keeps huge values and infinities within int32_t; full scale 1.0 becomes 32768
            // and Clamp16 brings it to 32767.
            s = std::isnan(v) ? 0 : Clamp16(int32_t(std::lround(std::clamp(v, -2.0, 2.0) * 32768.0)));
            break;
        }
        default: {  // PCM: 8 bits unsigned; wider ones keep their top 16 bits, rounded
            const int bytes = f.bitsPerSample / 8;
            const uint8_t* p = in + bytes * c;
            if (bytes == 1) {
                // Moves the midpoint 128 to 0: byte 0 gives -32768, byte 255 gives 32512.
                s = int16_t((p[0] - 128) * 256);
                break;
            }
            if (bytes == 2) {
                s = Le16(p);
                break;
            }
            // The sample is aligned to the top of 32 bits, which puts its sign bit in place
            // whatever its width.
            int32_t v = int32_t(uint32_t(p[bytes - 1]) << 24 | uint32_t(p[bytes - 2]) << 16 |
                                uint32_t(p[bytes - 3]) << 8 | (bytes == 4 ? p[0] : 0));
            // The 64-bit sum keeps the rounding from overflowing near full scale. The 24-bit value
            // 0x001280 is 18.5 in 16-bit steps and comes out as 19.
            s = Clamp16(int32_t((int64_t(v) + 0x8000) >> 16));
            break;
        }
        }
        Put16(out + 2 * c, s);
    }
}

// Applies one decode function, chosen at construction, to whole units. It keeps its own copy of
// the layout, whose unit size, samples per unit and channel count must not be zero since sizes are
// divided by their products.
class UnitConverter : public Converter {
  public:
    explicit UnitConverter(const SourceLayout& l) : l_(l) {
        outUnit_ = l_.samplesPerUnit * l_.format.channels * 2;
        switch (l_.format.formatTag) {
        case kTagImaAdpcm: decode_ = DecodeImaBlock; break;
        case kTagMsAdpcm: decode_ = DecodeMsAdpcmBlock; break;
        default: decode_ = DecodeFrame; break;
        }
    }
    int Convert(const uint8_t* src, size_t srcBytes, uint8_t* dst, size_t dstBytes, size_t* used,
                size_t* produced) override {
        // The scarcer side decides, and a partial unit is left to the caller through *used. With
        // 1024-byte mono blocks of 2041 samples, 3000 input bytes and enough room give 2 units:
        // 2048 bytes used, 8164 produced.
        const size_t units = std::min(srcBytes / l_.inputUnit, dstBytes / outUnit_);
        for (size_t i = 0; i < units; ++i) decode_(l_, src + i * l_.inputUnit, dst + i * outUnit_);
        *used = units * l_.inputUnit;
        *produced = units * outUnit_;
        return 0;
    }
    // Nothing to clear: each unit decodes without reference to the one before.
    void Reset() override {}
    size_t EstimateOutput(size_t srcBytes) const override { return srcBytes / l_.inputUnit * outUnit_; }
    size_t InputUnit() const override { return l_.inputUnit; }
    size_t OutputPerUnit() const override { return outUnit_; }

  private:
    SourceLayout l_;
    size_t outUnit_ = 0;
    void (*decode_)(const SourceLayout&, const uint8_t*, uint8_t*) = nullptr;
};

}  // namespace

std::unique_ptr<Converter> MakeUnitConverter(const SourceLayout& layout) {
    return std::make_unique<UnitConverter>(layout);
}

}  // namespace vorn::acm
