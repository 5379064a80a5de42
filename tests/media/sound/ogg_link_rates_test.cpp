// The links of a chained Ogg Vorbis file at other rates than the first keep
// their pitch and their length: each is resampled to the first link's rate
// as it is decoded, and lengths, seeks and loop points count the output's
// samples across the links. A link at a rate the player does not play is
// refused in the words the first link's rate gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

constexpr int kAmplitude = 12000;

// A second of a sine of hz in every channel.
Bytes SineLink(int rate, int channels, double hz, int serial) {
    std::vector<int16_t> samples;
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(int16_t(kAmplitude * std::sin(2 * M_PI * hz * i / rate)));
    return test::EncodeVorbis(samples, channels, rate, serial);
}

struct Chain {
    const char* name;
    std::vector<int> rates;  // a second at each, the first's channels first
    int firstChannels, laterChannels;
};

// The first link at 660 Hz, every later one at 440 Hz, a second each.
Bytes ChainOf(const Chain& c) {
    std::vector<Bytes> links;
    for (size_t i = 0; i < c.rates.size(); ++i)
        links.push_back(SineLink(c.rates[i], i == 0 ? c.firstChannels : c.laterChannels, i == 0 ? 660.0 : 440.0,
                                 int(i) + 1));
    return test::Joined(links);
}

const Chain kChains[] = {
    {"44.1 kHz, 22.05 kHz", {44100, 22050}, 2, 2},
    {"8 kHz mono, 48 kHz stereo", {8000, 48000}, 1, 2},
    {"44.1 kHz, 96 kHz", {44100, 96000}, 2, 2},
    {"22.05 kHz, 32 kHz, 22.05 kHz", {22050, 32000, 22050}, 1, 1},
};

// The level of a sine of hz in half a second of channel 0 from `from`, and
// how much of what is there it is (1: nothing else).
struct Heard {
    double level, share;
};
Heard HeardAt(const std::vector<int16_t>& samples, int channels, int rate, double hz, int from) {
    const int count = rate / 2;
    const double level = test::ToneLevel(samples, channels, 0, hz, rate, from, count);
    double power = 0;
    for (int i = 0; i < count; ++i) {
        const double v = samples[size_t(from + i) * size_t(channels)];
        power += v * v;
    }
    const double rms = std::sqrt(power / count);
    return {level, rms > 0 ? level / std::sqrt(2.0) / rms : 0};
}

TEST(OggLinkRates, EachLinkPlaysAtItsPitchAndLength) {
    for (const Chain& c : kChains) {
        SCOPED_TRACE(c.name);
        test::MemDecoder m(ChainOf(c));
        ASSERT_TRUE(m.ok());
        const int rate = c.rates[0];
        const int channels = m.d().outputFormat.channels;
        EXPECT_EQ(channels, c.firstChannels);
        EXPECT_EQ(m.d().outputFormat.samplesPerSec, uint32_t(rate));
        const int64_t frames = int64_t(rate) * int64_t(c.rates.size());
        // Stated with the second a Vorbis length adds.
        EXPECT_EQ(GetSoundDecoderLength(&m.d()), (frames + 44100) * m.d().outputFormat.blockAlign);
        const std::vector<int16_t> whole = test::Samples16(m.Whole());
        ASSERT_EQ(int64_t(whole.size()), frames * channels);
        // The first link as it decodes alone, sample for sample.
        const std::vector<int16_t> first = test::Samples16(test::MemDecoder(SineLink(rate, channels, 660, 1)).Whole());
        ASSERT_EQ(first.size(), size_t(rate) * size_t(channels));
        EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.begin())) << "the first link as it is";
        for (size_t link = 0; link < c.rates.size(); ++link) {
            SCOPED_TRACE(::testing::Message() << "link " << link << " at " << c.rates[link] << " Hz");
            const Heard h = HeardAt(whole, channels, rate, link == 0 ? 660.0 : 440.0, int(link) * rate + rate / 4);
            EXPECT_NEAR(h.level, kAmplitude, kAmplitude * 0.05);
            EXPECT_GT(h.share, 0.99) << "nothing but the tone";
        }
    }
}

// A seek lands on the sample a whole decode has there, before, on and past
// a seam, and back at the start.
TEST(OggLinkRates, SeeksLandOnTheSamplesOfAWholeDecode) {
    for (const Chain& c : kChains) {
        SCOPED_TRACE(c.name);
        const Bytes chain = ChainOf(c);
        const std::vector<int16_t> whole = test::Samples16(test::MemDecoder(chain).Whole());
        test::MemDecoder m(chain);
        ASSERT_TRUE(m.ok());
        const int rate = c.rates[0];
        const int channels = m.d().outputFormat.channels;
        const int64_t frames = int64_t(whole.size()) / channels;
        for (const int64_t at : {int64_t(rate) - 300, int64_t(rate), int64_t(rate) + 1, int64_t(rate) + 7919,
                                 int64_t(rate) + rate / 2, frames - 100, int64_t(0), int64_t(3)}) {
            SCOPED_TRACE(::testing::Message() << "frame " << at);
            ASSERT_EQ(SeekSoundDecoder(&m.d(), at), 0);
            const int count = int(std::min<int64_t>(2000, frames - at));
            const std::vector<int16_t> got = test::Samples16(m.Read(count * m.d().outputFormat.blockAlign));
            const std::vector<int16_t> want(whole.begin() + at * channels, whole.begin() + (at + count) * channels);
            EXPECT_EQ(test::LargestDifference(got, want), 0);
        }
    }
}

// Links at the edges of the rates that play and at odd ones, one after the
// other: none is refused, each decodes to its own length at the first
// link's rate, in 8 bits as in 16, and a seek to the start or the middle of
// each lands on a whole decode's samples (within a step of the last bit
// where the rates share no period that the resampler holds exactly).
TEST(OggLinkRates, LinksAtEveryRateDecodeToTheirLengths) {
    constexpr int kOut = 44100, kEncoded = 2205;
    const uint32_t rates[] = {kOut, 100, 200000, 8000, 11025, 44101, 96000, 192000, 7993, 22050, kOut};
    std::vector<Bytes> links;
    std::vector<int64_t> starts;
    int64_t frames = 0;
    for (const uint32_t rate : rates) {
        links.push_back(test::EncodeVorbis(test::Tone(kEncoded, 2, kOut), 2, kOut, int(links.size()) + 1, rate));
        starts.push_back(frames);
        frames += (int64_t(kEncoded) * kOut + rate / 2) / rate;
    }
    const Bytes chain = test::Joined(links);
    std::vector<int16_t> whole16;
    for (const int width : {2, 1}) {
        SCOPED_TRACE(::testing::Message() << 8 * width << " bits");
        GetSoundState().decodedSampleWidth = width;
        test::MemDecoder m(chain);
        const Bytes whole = m.ok() ? m.Whole() : Bytes();
        GetSoundState().decodedSampleWidth = 2;
        ASSERT_TRUE(m.ok()) << TakeLoadRefusal();
        ASSERT_EQ(int64_t(whole.size()), frames * 2 * width);
        if (width == 2) {
            whole16 = test::Samples16(whole);
            for (size_t link = 0; link < links.size(); ++link) {
                SCOPED_TRACE(::testing::Message() << "link " << link << " at " << rates[link] << " Hz");
                const int64_t end = link + 1 < links.size() ? starts[link + 1] : frames;
                for (const int64_t at : {starts[link], (starts[link] + end) / 2}) {
                    ASSERT_EQ(SeekSoundDecoder(&m.d(), at), 0);
                    // Short of the middle: a seek of less than 16 bytes is none.
                    const int count = int(std::min<int64_t>(64, frames - at));
                    const std::vector<int16_t> got = test::Samples16(m.Read(count * 4));
                    const std::vector<int16_t> want(whole16.begin() + at * 2, whole16.begin() + (at + count) * 2);
                    const int apart = test::LargestDifference(got, want);
                    EXPECT_GE(apart, 0) << "frame " << at;
                    EXPECT_LE(apart, 1) << "frame " << at;
                }
            }
            continue;
        }
        // 8 bits: the same sound, a byte a sample.
        int apart = 0;
        for (size_t i = 0; i < whole.size(); ++i) apart = std::max(apart, std::abs((whole[i] - 128) * 256 - whole16[i]));
        EXPECT_LE(apart, 256);
    }
}

// A later link at a rate the player does not play: refused as the first
// link would be, naming its rate.
TEST(OggLinkRates, ALaterLinkAtARateThatDoesNotPlayIsRefused) {
    const Bytes first = SineLink(44100, 2, 440, 1);
    const std::vector<int16_t> tenth = test::Tone(4410, 2, 44100);
    for (const uint32_t rate : {250000u, 200001u, 99u, 50u}) {
        SCOPED_TRACE(rate);
        const Bytes later = test::EncodeVorbis(tenth, 2, 44100, 2, rate);
        for (const Bytes& file : {later, test::Joined({first, later}), test::Joined({first, first, later})}) {
            TakeLoadRefusal();
            test::MemDecoder m(file);
            EXPECT_FALSE(m.ok());
            EXPECT_EQ(TakeLoadRefusal(), "an Ogg Vorbis sound at " + std::to_string(rate) +
                                             " Hz, outside the 100 to 200000 Hz the player plays");
        }
    }
    // The edges play.
    for (const uint32_t rate : {100u, 200000u}) {
        test::MemDecoder m(test::Joined({first, test::EncodeVorbis(tenth, 2, 44100, 2, rate)}));
        EXPECT_TRUE(m.ok()) << rate;
    }
}

class OggLinkRatesStream : public test::ManualSound {};

// Streamed as the game streams its music: a seek into the second link, and
// a loop from a point past the seam, give the whole decode's samples, and
// the sound lasts its links' seconds.
TEST_F(OggLinkRatesStream, SeeksAndLoopsPastTheSeamLandOnTheWholeDecode) {
    constexpr int rate = 44100;
    const Bytes ogg = ChainOf(kChains[0]);
    const std::vector<int16_t> ref = DecodedWhole(ogg);
    ASSERT_EQ(ref.size(), size_t(4) * rate);
    const int h = Load(ogg, 2);
    ASSERT_GE(h, 0) << TakeLoadRefusal();
    EXPECT_EQ(GetSoundTotalTimeBody(h), 3000) << "two seconds and the one a Vorbis length adds";
    // 1.5 s in: the middle of the second link.
    ASSERT_EQ(SetSoundCurrentTimeBody(1500, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(10);
    ExpectSame(heard, 0, Frames(ref, rate * 3 / 2, rate / 10));
    // From the top, looping from 1.25 s on.
    constexpr int loop = rate * 5 / 4;
    ASSERT_EQ(SetSoundLoopTimeBody(1250, h), 0);
    heard.clear();
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(400);
    ExpectSame(heard, 0, ref);
    for (int pass = 0; pass < 2; ++pass)
        ExpectSame(heard, size_t(2 * rate + pass * (2 * rate - loop)) * 2, Frames(ref, loop, 2 * rate - loop));
}

}  // namespace
}  // namespace vorn
