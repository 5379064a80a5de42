// A sound decoded whole (a sound effect) reads at most the length its file
// states, meets the 2 GB bound before it decodes a byte past it and names
// it, and is held once: its play buffers play the very block it was
// decoded into. Long files are made of Vorbis's one-byte silent packets,
// a few kilobytes for minutes of sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/base/load_report.h"
#include "tests/media/sound/decoder_support.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/silent_vorbis.h"

namespace vorn {
namespace {

using test::Bytes;

constexpr int kEffectRate = 44100;
constexpr int64_t kEffectMinute = 60 * kEffectRate;

class WholeDecode : public test::ManualSound {};

// What the file states bounds the decode and what is reserved for it,
// whatever its packets hold.
TEST_F(WholeDecode, ReadsAtMostTheLengthItsFileStates) {
    const struct {
        const char* name;
        Bytes file;
        int64_t least, most;  // samples loaded
        size_t largest;       // block the load may take
    } cases[] = {
        // Its length and the second a Vorbis length adds, not the 53 MB its
        // packets decode to.
        {"stating 1 s, its packets 10 min", test::SilentVorbis(1, kEffectRate, 10 * kEffectMinute, kEffectRate), kEffectRate, 2 * kEffectRate,
         size_t{1} << 20},
        // Not the 1.9 GB it states: no more than its bytes could fill.
        {"stating 3 h of stereo, its packets 1 s", test::SilentVorbis(2, kEffectRate, kEffectRate, 180 * kEffectMinute), kEffectRate,
         kEffectRate + 4096, size_t{8} << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LargestAllocation held;
        const int h = Load(c.file, 0);
        ASSERT_GE(h, 0) << TakeLoadRefusal();
        EXPECT_GE(GetSoundSampleCount(h), c.least);
        EXPECT_LE(GetSoundSampleCount(h), c.most);
        EXPECT_LT(held.Largest(), c.largest);
        EXPECT_LT(held.PeakHeld(), c.largest + (size_t{1} << 20));
        ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
        Run(10);
        EXPECT_EQ(CheckSoundPlayingBody(h), 1);
        DeleteSoundBody(h, 0);
    }
}

// The bound cuts no valid file: each loads whole to its last sample, of
// every rate and channel count, chained, long and at both ends of quality.
TEST_F(WholeDecode, EveryValidFileLoadsToItsEnd) {
    struct Valid {
        std::string name;
        Bytes file;
        int64_t frames;
    };
    std::vector<Valid> files;
    for (const int rate : {8000, 22050, 48000, 96000, 192000})
        for (const int channels : {1, 2, 6})
            files.push_back({std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels",
                             test::EncodeVorbis(test::Tone(rate / 3, channels, rate), channels, rate), rate / 3});
    for (const float quality : {-0.1f, 1.0f})
        files.push_back({"quality " + std::to_string(quality),
                         test::EncodeVorbis(test::Tone(kEffectRate, 2, kEffectRate), 2, kEffectRate, 1, 0, quality),
                         kEffectRate});
    files.push_back({"a chain of mono and stereo",
                     test::Joined({test::EncodeVorbis(test::Tone(kEffectRate / 2, 1, kEffectRate), 1, kEffectRate, 1),
                                   test::EncodeVorbis(test::Tone(kEffectRate, 2, kEffectRate), 2, kEffectRate, 2)}),
                     kEffectRate / 2 + kEffectRate});
    files.push_back({"half a minute of music",
                     test::EncodeVorbis(test::MusicLike(30 * kEffectRate, kEffectRate), 2, kEffectRate),
                     30 * kEffectRate});
    files.push_back({"two minutes of silence", test::SilentVorbis(2, kEffectRate, 2 * kEffectMinute), 2 * kEffectMinute});
    // Each byte of its second link, resampled from 8 kHz, makes 24 times the
    // samples it would at its own rate.
    files.push_back({"a chain of a few bytes at 192 kHz and 30 s at 8 kHz",
                     test::Joined({test::SilentVorbis(2, 192000, 8192, -1, 1), test::SilentVorbis(2, 8000, 30 * 8000, -1, 2)}),
                     8192 + 30 * 192000});
    for (const Valid& v : files) {
        SCOPED_TRACE(v.name);
        const int h = Load(v.file, 0);
        ASSERT_GE(h, 0) << TakeLoadRefusal();
        EXPECT_EQ(GetSoundSampleCount(h), v.frames);
        DeleteSoundBody(h, 0);
    }
}

// Four minutes of stereo, 42 MB of PCM, in three play buffers: the load
// holds the PCM once, not the decode's block, its shrunk copy and the
// buffer's own.
TEST_F(WholeDecode, ALongSoundIsHeldOnce) {
    const int64_t frames = 4 * kEffectMinute;
    const Bytes file = test::SilentVorbis(2, kEffectRate, frames);
    const size_t pcm = size_t(frames) * 4;
    test::LargestAllocation held;
    const int h = Load(file, 0, 3);
    ASSERT_GE(h, 0) << TakeLoadRefusal();
    EXPECT_EQ(GetSoundSampleCount(h), frames);
    EXPECT_LT(held.PeakHeld(), pcm + (size_t{2} << 20)) << "PCM of " << pcm << " bytes";
    const SoundData* d = GetSoundData(h);
    ASSERT_EQ(d->bufferCount, 3);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(SoundMixer()->Contents(d->buffers[size_t(b)].platformBuffer).get(), d->pcmData.get()) << b;
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    Run(10);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 100);
}

// 2 GB of decoded sound, less the 44100 samples its length adds, is the
// most a sound decoded whole may state in its last granule position; a
// stream sound plays a longer one.
TEST_F(WholeDecode, ALengthPastTwoGigabytesIsNamed) {
    // Pages of sound before the last: the first tells where the sound starts.
    const Bytes sound = test::EncodeVorbis(test::Tone(3 * kEffectRate, 1, kEffectRate), 1, kEffectRate);
    const std::vector<test::OggPage> pages = test::OggPagesOf(sound);
    ASSERT_GT(pages.size(), 3u);
    const int64_t most = 0x7FFFFFFF / 2 - kEffectRate;
    const auto stating = [&](int64_t samples) {
        std::vector<Bytes> pieces;
        for (const test::OggPage& p : pages) pieces.push_back(p.bytes);
        pieces.back() = test::WithGranule(pieces.back(), samples);
        return test::Joined(pieces);
    };
    {
        const Bytes file = stating(most);
        test::MemDecoder m(file);
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().dataSize, most * 2);
        EXPECT_EQ(m.Whole(), test::OvReadBytes(file, 2)) << "at the bound it decodes what it holds";
    }
    const test::TempDir dir;
    for (const int64_t samples : {most + 1, int64_t{3000000000}}) {
        SCOPED_TRACE(samples);
        const Bytes file = stating(samples);
        test::MemDecoder m(file);
        ASSERT_TRUE(m.ok());
        EXPECT_EQ(m.d().dataSize, samples * 2);
        WaveFormat format;
        audio::PcmBlock pcm;
        TakeLoadRefusal();
        test::LargestAllocation held;
        EXPECT_EQ(DecodeWholeSound(&m.d(), &format, &pcm), -1);
        EXPECT_LT(held.Largest(), size_t{1} << 20) << "refused before a sample is decoded";
        const std::string reason = "an Ogg Vorbis sound of " + std::to_string(samples) + " samples (" +
                                   (samples == most + 1 ? "6 h 45 min" : "18 h 53 min") +
                                   "), longer than the 2 GB of decoded sound one sound may have (1073697723 samples "
                                   "in mono)";
        EXPECT_EQ(TakeLoadRefusal(), reason);
        // As a sound effect it is named; as a BGM it plays.
        const std::string path = dir.Write("long.ogg", std::string(file.begin(), file.end()));
        SetCreateSoundTypeBody(0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSoundFromFileBody(path.c_str(), 1, -1), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vorn: sound \"" + path + "\": " + reason + "\n");
        const int bgm = Load(file, 2);
        ASSERT_GE(bgm, 0) << TakeLoadRefusal();
        EXPECT_EQ(GetSoundSampleCount(bgm), std::min<int64_t>(samples + kEffectRate, INT32_MAX));
        DeleteSoundBody(bgm, 0);
    }
}

// A converter's estimate of its output is no statement of the sound's
// length: MP3 data in a WAVE whose header claims 16 times its byte rate
// decodes whole to every sample all the same.
TEST_F(WholeDecode, AConvertedSoundDecodesPastItsEstimate) {
    const Bytes mp3 = test::SilentMp3(200, 2);
    const Bytes honest = test::Mp3Wave(2, mp3);
    Bytes claiming = honest;
    // The fmt record's average bytes a second, after "RIFF" size "WAVE"
    // "fmt " size, tag, channels and rate.
    const size_t at = 12 + 8 + 8;
    const uint32_t rate = 16000 * 16;
    for (int i = 0; i < 4; ++i) claiming[at + size_t(i)] = uint8_t(rate >> (8 * i));
    test::MemDecoder reference(honest), m(claiming);
    ASSERT_TRUE(reference.ok() && m.ok());
    ASSERT_LT(GetSoundDecoderLength(&m.d()) * 8, GetSoundDecoderLength(&reference.d()));
    const Bytes whole = reference.Whole();
    EXPECT_GT(whole.size(), size_t(190) * 1152 * 4);
    EXPECT_EQ(m.Whole(), whole);
}

}  // namespace
}  // namespace vorn
