// Ogg Vorbis of 3 to 8 channels plays in stereo: each channel goes to the
// side its place in Vorbis's channel order says; past 8 channels, where
// Vorbis names no order, the sound is refused naming its count. The links
// of a chain are each mixed to the first link's output, and a surround BGM
// seeks and loops on the frames a whole decode gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "media/sound/sound_data.h"
#include "tests/media/sound/decoder_support.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/sound/ogg_pages.h"

namespace vorn {
namespace {

using test::Bytes;

constexpr int kSurroundRate = 22050;
constexpr int kSurroundAmplitude = 8000;

// Channel c of Tone's sines.
double SurroundToneHz(int c) {
    return 440.0 + 220.0 * c;
}

TEST(OggVorbisSurround, EachChannelLandsOnItsSide) {
    for (int channels = 3; channels <= 8; ++channels) {
        SCOPED_TRACE(::testing::Message() << channels << " channels");
        const Bytes file = test::EncodeVorbis(test::Tone(kSurroundRate, channels, kSurroundRate, kSurroundAmplitude),
                                              channels, kSurroundRate);
        test::MemDecoder m(file);
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().outputFormat.channels, 2);
        EXPECT_EQ(m.d().outputFormat.avgBytesPerSec, uint32_t(kSurroundRate * 4));
        const std::vector<int16_t> stereo = test::Samples16(m.Whole());
        ASSERT_EQ(stereo.size(), size_t(kSurroundRate) * 2);
        const auto shares = test::StandardStereoShares(channels);
        // Half a second from a quarter in: past the encoder's start, and a
        // whole number of periods of every tone.
        const auto level = [&](int side, int c) {
            return test::ToneLevel(stereo, 2, side, SurroundToneHz(c), kSurroundRate, kSurroundRate / 4,
                                   kSurroundRate / 2);
        };
        const double near = kSurroundAmplitude * 0.01;
        for (int c = 0; c < channels; ++c) {
            EXPECT_NEAR(level(0, c), kSurroundAmplitude * shares[size_t(c)].first, near) << "channel " << c;
            EXPECT_NEAR(level(1, c), kSurroundAmplitude * shares[size_t(c)].second, near) << "channel " << c;
        }
    }
}

// A chain's links of other channels than the first: each plays mixed to
// the first link's output, mono as the two sides together.
TEST(OggVorbisSurround, EachLinkIsMixedToTheFirstLinksOutput) {
    const auto link = [](int channels, int serial) {
        return test::EncodeVorbis(test::Tone(kSurroundRate / 2, channels, kSurroundRate, kSurroundAmplitude), channels,
                                  kSurroundRate, serial);
    };
    const auto decoded = [](const Bytes& file) { return test::Samples16(test::MemDecoder(file).Whole()); };
    const auto mono = [](const std::vector<int16_t>& stereo) {
        std::vector<int16_t> out;
        for (size_t i = 0; i + 1 < stereo.size(); i += 2) out.push_back(int16_t((stereo[i] + stereo[i + 1]) / 2));
        return out;
    };
    const auto twice = [](const std::vector<int16_t>& one) {
        std::vector<int16_t> out;
        for (int16_t v : one) out.insert(out.end(), {v, v});
        return out;
    };
    const Bytes monoLink = link(1, 1), stereoLink = link(2, 2), surroundLink = link(6, 3);
    const auto joined = [](std::vector<int16_t> a, const std::vector<int16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        Bytes chain;
        int channels;
        std::vector<int16_t> want;
    } cases[] = {
        {"stereo, 5.1", test::Joined({stereoLink, surroundLink}), 2,
         joined(decoded(stereoLink), decoded(surroundLink))},
        {"5.1, mono", test::Joined({surroundLink, monoLink}), 2,
         joined(decoded(surroundLink), twice(decoded(monoLink)))},
        {"mono, stereo", test::Joined({monoLink, stereoLink}), 1, joined(decoded(monoLink), mono(decoded(stereoLink)))},
        {"mono, 5.1", test::Joined({monoLink, surroundLink}), 1,
         joined(decoded(monoLink), mono(decoded(surroundLink)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemDecoder m(c.chain);
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().outputFormat.channels, c.channels);
        const std::vector<int16_t> whole = test::Samples16(m.Whole());
        const int apart = test::LargestDifference(whole, c.want);
        EXPECT_GE(apart, 0) << whole.size() << " samples, wanted " << c.want.size();
        EXPECT_LE(apart, 1) << "no more than rounding apart";
    }
}

// Vorbis allows 255 channels, but names no place for those past 8: such a
// sound, or a chain with such a link, is refused naming the count.
TEST(OggVorbisSurround, MoreThanEightChannelsAreRefusedNamingTheirCount) {
    const Bytes nine = test::EncodeVorbis(test::Tone(kSurroundRate / 10, 9, kSurroundRate), 9, kSurroundRate, 2);
    ASSERT_FALSE(nine.empty());
    const Bytes stereo = test::EncodeVorbis(test::Tone(kSurroundRate / 10, 2, kSurroundRate), 2, kSurroundRate, 1);
    for (const Bytes& file : {nine, test::Joined({stereo, nine})}) {
        TakeLoadRefusal();
        test::MemDecoder m(file);
        EXPECT_FALSE(m.ok());
        EXPECT_EQ(TakeLoadRefusal(), "an Ogg Vorbis sound of 9 channels; the player plays up to 8, mixed to stereo");
    }
}

// The library's 8-bit output takes vorbisfile's own rounding too.
TEST(OggVorbisSurround, EightBitSamplesAreVorbisfilesOwn) {
    const Bytes file = test::EncodeVorbis(test::Tone(kSurroundRate / 4, 2, kSurroundRate), 2, kSurroundRate);
    const Bytes want = test::OvReadBytes(file, 1);
    GetSoundState().decodedSampleWidth = 1;
    test::MemDecoder m(file);
    const Bytes whole = m.ok() ? m.Whole() : Bytes();
    GetSoundState().decodedSampleWidth = 2;
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().outputFormat.bitsPerSample, 8);
    EXPECT_EQ(whole, want);
}

class OggVorbisSurroundBgm : public test::ManualSound {};

// A 5.1 BGM streamed as the game streams its music: a seek and a loop land
// on the stereo frame of a whole decode.
TEST_F(OggVorbisSurroundBgm, SeeksAndLoopsLandOnTheFramesOfAWholeDecode) {
    constexpr int rate = 44100;
    const Bytes ogg = test::EncodeVorbis(test::Tone(2 * rate, 6, rate), 6, rate);
    const int h = Load(ogg, 2);
    ASSERT_GE(h, 0) << TakeLoadRefusal();
    const std::vector<int16_t> ref = DecodedWhole(ogg);
    ASSERT_EQ(ref.size(), size_t(4) * rate);
    // 3 ms past a second: frame 44100 + 132.
    ASSERT_EQ(SetSoundCurrentTimeBody(1003, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(10);
    ExpectSame(heard, 0, Frames(ref, rate + 132, rate / 10));
    // From the top, looping from the second on.
    ASSERT_EQ(SetSoundLoopTimeBody(1000, h), 0);
    heard.clear();
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(400);
    ExpectSame(heard, 0, ref);
    for (int pass = 0; pass < 2; ++pass) ExpectSame(heard, size_t(2 + pass) * rate * 2, Frames(ref, rate, rate));
}

}  // namespace
}  // namespace vorn
