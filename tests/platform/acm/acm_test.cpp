/*
 * Checks the converters that turn compressed audio into 16-bit PCM. A format record is first
 * matched with the PCM format it decodes to, a converter is opened for exactly that pair, and
 * Convert then reports the input bytes it used and the output bytes it made. A call may use less
 * than it was given, so a caller must move on by the reported count.
 */
#include <gtest/gtest.h>

#include "platform/acm/acm.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::acm {
namespace {

using test::Bytes;

// Eight times the input plus 4096 bytes leaves ample room for companded input, where each byte
// becomes one two-byte sample.
std::vector<int16_t> ConvertAll(Converter& c, const Bytes& src) {
    Bytes out(src.size() * 8 + 4096);
    size_t used = 0, produced = 0;
    EXPECT_EQ(c.Convert(src.data(), src.size(), out.data(), out.size(), &used, &produced), 0);
    out.resize(produced);
    return test::Samples16(out);
}

TEST(Acm, SuggestsSixteenBitPcmOfTheSameChannelsAndRate) {
    WaveFormat pcm;
    ASSERT_EQ(SuggestPcmFormat(test::FmtRecord(kTagALaw, 2, 8000, 8), &pcm), 0);
    EXPECT_EQ(pcm.formatTag, kTagPcm);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.samplesPerSec, 8000u);
    EXPECT_EQ(pcm.bitsPerSample, 16);
    EXPECT_EQ(pcm.blockAlign, 4);
    EXPECT_EQ(pcm.avgBytesPerSec, 32000u);
    for (const Bytes& refused : {test::FmtRecord(0x31, 1, 8000, 0, 65), test::FmtRecord(kTagALaw, 1, 50, 8),
                                 test::FmtRecord(kTagMuLaw, 0, 8000, 8), Bytes(15, 0)})
        EXPECT_EQ(SuggestPcmFormat(refused, &pcm), -1);
    // A converter only to the suggested format.
    WaveFormat other = pcm;
    other.samplesPerSec = 44100;
    EXPECT_EQ(OpenConverter(test::FmtRecord(kTagALaw, 2, 8000, 8), other), nullptr);
}

TEST(Acm, CompandedSamplesFollowG711) {
    const Bytes fmtA = test::FmtRecord(kTagALaw, 1, 8000, 8), fmtU = test::FmtRecord(kTagMuLaw, 1, 8000, 8);
    WaveFormat pcm;
    SuggestPcmFormat(fmtA, &pcm);
    auto alaw = OpenConverter(fmtA, pcm);
    auto ulaw = OpenConverter(fmtU, pcm);
    ASSERT_TRUE(alaw && ulaw);
    EXPECT_EQ(ConvertAll(*alaw, {0xD5, 0x55, 0xAA, 0x2A}), (std::vector<int16_t>{8, -8, 32256, -32256}));
    EXPECT_EQ(ConvertAll(*ulaw, {0xFF, 0x7F, 0x80, 0x00}), (std::vector<int16_t>{0, 0, 32124, -32124}));
}

TEST(Acm, ConvertsWholeUnitsAsFarAsBothSidesAllow) {
    Bytes fmt = test::FmtRecord(kTagImaAdpcm, 1, 8000, 4, 36);
    // The extra fields are little-endian: a size of 2, then 65. A mono block has 4 header bytes
    // holding the first sample, and 32 bytes of two codes each give the other 64.
    fmt.insert(fmt.end(), {2, 0, 65, 0});  // 36-byte blocks of 65 samples
    WaveFormat pcm;
    ASSERT_EQ(SuggestPcmFormat(fmt, &pcm), 0);
    auto c = OpenConverter(fmt, pcm);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->InputUnit(), 36u);
    EXPECT_EQ(c->OutputPerUnit(), 130u);
    // 100 bytes hold two whole 36-byte blocks, so 2 * 130 = 260; the 28 left over count for
    // nothing.
    EXPECT_EQ(c->EstimateOutput(100), 260u);
    Bytes src(100, 0);
    src[0] = 0x10;  // first sample 16
    Bytes dst(300);
    // Starting at 9 shows that Convert writes both counts even when it converts nothing.
    size_t used = 9, produced = 9;
    ASSERT_EQ(c->Convert(src.data(), 35, dst.data(), dst.size(), &used, &produced), 0);
    EXPECT_EQ(used, 0u) << "less than a block";
    EXPECT_EQ(produced, 0u);
    ASSERT_EQ(c->Convert(src.data(), src.size(), dst.data(), 200, &used, &produced), 0);
    EXPECT_EQ(used, 36u) << "room for one block of output";
    EXPECT_EQ(produced, 130u);
    EXPECT_EQ(dst[0] | dst[1] << 8, 16);
}

TEST(Acm, Mp3ConverterStartsAfreshAfterReset) {
    Bytes fmt(30, 0);
    WaveFormat f{kTagMpegLayer3, 1, 44100, 16000, 1, 0, 12};
    WriteWaveFormat(f, fmt.data());
    WaveFormat pcm;
    ASSERT_EQ(SuggestPcmFormat(fmt, &pcm), 0);
    auto c = OpenConverter(fmt, pcm);
    ASSERT_TRUE(c);
    const Bytes frames = test::SilentMp3(8, 1);
    auto run = [&] {
        size_t total = 0;
        Bytes out(65536);
        // The loop runs once more with n = 0 at the end of the input, to draw out what the decoder
        // still holds.
        for (size_t at = 0; at <= frames.size();) {
            size_t used = 0, produced = 0;
            const size_t n = std::min<size_t>(2048, frames.size() - at);
            EXPECT_EQ(c->Convert(frames.data() + at, n, out.data(), out.size(), &used, &produced), 0);
            total += produced;
            if (n == 0 && produced == 0) break;
            at += used;
        }
        return total;
    };
    const size_t first = run();
    // 8 frames of 1152 mono samples at two bytes each make 18432 bytes.
    EXPECT_EQ(first, size_t(8 * 1152 * 2));
    c->Reset();
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace vorn::acm
