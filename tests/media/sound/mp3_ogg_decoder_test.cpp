/*
 * Decodes MP3 and Ogg Vorbis data held in memory and checks the format, length, seek position and
 * samples that come out. Inputs are encoded on the spot, built as silent frames, or damaged by
 * hand, so expected values follow from frame arithmetic, a whole decode of the same bytes, or a
 * second decoder. A test asserts that the open succeeded before it reads the decoder's fields,
 * then compares lengths, which count bytes, with sample counts times the size of a sample. Refusal
 * tests stop at the failed open. A separate table feeds bare four-byte headers to the MPEG header
 * parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/media/sound/decoder_support.h"
#include "tests/support/sound/sound_programs.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

// The size given to the header counts the body alone, not the header's or the footer's ten bytes:
// a body of 300 makes 310 bytes in all, or 320 with a footer.
Bytes Id3v2(int version, int flags, int bodyBytes, bool footer) {
    Bytes t = test::Id3v2Header(version, flags, uint32_t(bodyBytes));
    // A body of zeros holds no 0xFF, so nothing inside the tag can pass for a frame sync.
    t.resize(t.size() + size_t(bodyBytes), 0);
    // A footer whose bytes look like a broken frame header: scanned, they
    // would fail the open.
    if (footer) t.insert(t.end(), {'3', 'D', 'I', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return t;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The encoder's info frame, its delay and its padding stay in the sound:
// every frame gives 1152 samples, so length and time count in frames of the
// file, as the frame headers give them.
TEST(Mp3Decoder, EncodedFileGivesEveryFrameItsSamples) {
    ASSERT_TRUE(test::HaveLame()) << "lame is installed by scripts/install-deps";
    const Bytes file = test::EncodeMp3WithLame(test::Tone(44100, 2, 44100), 2, 44100);
    const int frames = test::CountCbr128Mp3Frames(file);
    // 44100 / 1152 is 38.3, so the sound alone needs 39 frames, before any info frame or padding.
    ASSERT_GT(frames, 38) << "a second is 38.3 frames of audio";
    MemDecoder m(file);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().totalSamples, frames * 1152);
    EXPECT_EQ(GetSoundDecoderLength(&m.d()), frames * 1152 * 4);
    const Bytes pcm = m.Whole();
    ASSERT_EQ(pcm.size(), size_t(frames) * 1152 * 4);
    const std::vector<int16_t> samples = test::Samples16(pcm);
    // The samples are interleaved stereo, so the index found here is halved below to count sample
    // pairs. The threshold of 500 passes over faint codec noise ahead of the tone.
    size_t onset = 0;
    while (onset < samples.size() && std::abs(samples[onset]) < 500) ++onset;
    // The info frame is silence; the tone begins within the next frame,
    // after the encoder's and the decoder's delay.
    EXPECT_GE(onset / 2, 1152u);
    EXPECT_LT(onset / 2, 2304u);
    // A seek lands on the sample of the whole decode.
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 30000), 0);
    EXPECT_EQ(m.Read(800), Bytes(pcm.begin() + 30000 * 4, pcm.begin() + 30000 * 4 + 800));
}

TEST(Mp3Decoder, CountsFramesAndDecodesSilence) {
    for (int channels : {1, 2}) {
        MemDecoder m(test::SilentMp3(20, channels));
        ASSERT_TRUE(m.ok()) << channels;
        EXPECT_EQ(m.d().kind, kDecoderAcm);
        EXPECT_EQ(m.d().totalSamples, 20 * 1152);
        EXPECT_EQ(m.d().outputFormat.channels, channels);
        EXPECT_EQ(m.d().outputFormat.samplesPerSec, 44100u);
        // Four thirds of a second of 16-bit output: 117600 bytes in mono, 235200 in stereo.
        EXPECT_EQ(m.d().blockSize, int(44100 * 2 * channels * 4 / 3));
        EXPECT_EQ(m.d().dataStart, 0);
        // A frame of 128 kbit/s at 44100 Hz takes 144000 * 128 / 44100 = 417 bytes, rounded down,
        // with no padding byte.
        EXPECT_EQ(m.d().dataSize, 20 * 417);
        EXPECT_EQ(GetSoundDecoderLength(&m.d()), 20 * 1152 * 2 * channels);
        // The Layer-3 record: tag, byte rate, block size, codec delay.
        const Bytes& f = m.d().sourceFormat;
        // The 18 bytes of a WAVEFORMATEX and the 12 extra bytes that its size field at offset 16
        // announces. Fields are little-endian, so they are put together byte by byte; the rate of
        // 16000 is 128 kbit/s in bytes.
        ASSERT_EQ(f.size(), 30u);
        EXPECT_EQ(f[0] | f[1] << 8, 0x55);
        EXPECT_EQ(f[8] | f[9] << 8 | f[10] << 16, 16000);
        EXPECT_EQ(f[16], 12);
        EXPECT_EQ(f[24] | f[25] << 8, 417);
        EXPECT_EQ(f[28] | f[29] << 8, 700);
        const Bytes pcm = m.Whole();
        EXPECT_EQ(pcm.size(), size_t(20 * 1152 * 2 * channels));
        EXPECT_EQ(std::count(pcm.begin(), pcm.end(), 0), ptrdiff_t(pcm.size()));
    }
}

TEST(Mp3Decoder, SeeksCountOutputBytesAcrossHeldBackOutput) {
    MemDecoder m(test::SilentMp3(20, 1));
    ASSERT_TRUE(m.ok());
    // Counted in output bytes, two for each mono sample, so it names the same place as the seek to
    // 15000 below.
    m.d().loopTarget = 15000 * 2;
    // The order mixes steps back and forward, and each seek after the first starts from a decoder
    // that has run to its end. 22000 lies in the last frame, which begins at 19 * 1152 = 21888.
    for (int sample : {10000, 2000, 15000, 0, 22000}) {
        ASSERT_EQ(SeekSoundDecoder(&m.d(), sample), 0) << sample;
        EXPECT_EQ(m.d().outputPosition, sample * 2);
        // The read asks for far more than the 46080 bytes of the whole sound, so it returns just
        // what is left: 2080 bytes after the seek to 22000.
        EXPECT_EQ(m.Read(1 << 20).size(), size_t((20 * 1152 - sample) * 2)) << sample;
        EXPECT_EQ(m.d().atEnd, 1);
    }
}

TEST(Mp3Decoder, StepsOverId3TagsAndLeadingJunk) {
    struct Case {
        const char* name;
        Bytes file;
        int dataStart;
    };
    const Bytes frames = test::SilentMp3(6, 2);
    Bytes tagV1{'T', 'A', 'G'};
    // An ID3v1 tag is 128 bytes in all, its three letters included.
    tagV1.resize(128, 0xFF);  // not audio, though it looks like frame bytes
    // The junk holds a lone 0xFF whose next byte does not complete a sync, so the search has to go
    // on past it to offset 5.
    const Case cases[] = {
        {"v2.3", Concat({Id3v2(3, 0, 300, false), frames}), 310},
        {"v2.4 with footer", Concat({Id3v2(4, 0x10, 300, true), frames}), 320},
        {"v1 at the end", Concat({frames, tagV1}), 0},
        {"junk first", Concat({Bytes{1, 2, 0xFF, 3, 4}, frames}), 5},
    };
    for (const Case& c : cases) {
        MemDecoder m(c.file);
        ASSERT_TRUE(m.ok()) << c.name;
        EXPECT_EQ(m.d().dataStart, c.dataStart) << c.name;
        EXPECT_EQ(m.d().totalSamples, 6 * 1152) << c.name;
        // The size covers the frames alone, so neither the bytes before them nor the tag at the
        // end may be counted.
        EXPECT_EQ(m.d().dataSize, int(frames.size())) << c.name;
    }
}

TEST(Mp3Decoder, RefusesWhatItCannotStepThrough) {
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes freeFormat = test::SilentMp3(4, 1);
    freeFormat[2] = 0x00;  // bitrate index 0: a free-format frame
    Bytes badSecond = test::SilentMp3(4, 1);
    // The second frame starts at byte 417, and the high half of its third byte is the bitrate
    // index. The first frame stays good, so an open that looked at that one only would accept the
    // file.
    badSecond[417 + 2] = 0xF0;  // bitrate index 15
    Bytes bigTag = Id3v2(3, 0, 5000, false);
    // The header still claims 5000 bytes but only 100 follow it. Even with two good frames of 417
    // bytes behind, the file ends inside the claimed tag.
    bigTag.resize(110);
    Bytes tiny = test::SilentMp3(1, 1);
    // Exactly 128 bytes, the largest size that is still refused.
    tiny.resize(128);
    const Case cases[] = {
        {"free format", freeFormat},
        {"reserved bitrate in a later frame", badSecond},
        {"no frame", Bytes(4000, 0x11)},
        {"128 bytes or less", tiny},
        {"tag longer than the file", Concat({bigTag, test::SilentMp3(2, 1)})},
    };
    for (const Case& c : cases) {
        MemDecoder m(c.file);
        EXPECT_FALSE(m.ok()) << c.name;
    }
}

TEST(MpegHeader, ParsesVersionsLayersAndLengths) {
    struct Case {
        uint8_t h[4];
        int result, frameBytes, samples, rate, channels, bitrate;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, 0, 417, 1152, 44100, 2, 128},
        {{0xFF, 0xFB, 0x92, 0xC0}, 0, 418, 1152, 44100, 1, 128},
        {{0xFF, 0xF3, 0x84, 0x00}, 0, 72000 * 64 / 24000, 576, 24000, 2, 64},
        {{0xFF, 0xFD, 0x94, 0x00}, 0, 144000 * 160 / 48000, 1152, 48000, 2, 160},
        {{0xFF, 0xFF, 0x10, 0x00}, 0, 12000 * 32 / 44100 * 4, 384, 44100, 2, 32},
        {{0xFF, 0xF9, 0x90, 0x00}, -1, 0, 0, 0, 0, 0},  // layer index 3
        {{0xFF, 0xFB, 0xF0, 0x00}, -1, 0, 0, 0, 0, 0},  // bitrate 15
        {{0xFF, 0xFB, 0x0C, 0x00}, -1, 0, 0, 0, 0, 0},  // rate 3
        {{0xFF, 0xEB, 0x90, 0x00}, -1, 0, 0, 0, 0, 0},  // no sync
    };
    for (const Case& c : cases) {
        MpegAudioHeader h;
        ASSERT_EQ(ParseMpegAudioHeader(c.h, &h), c.result) << std::hex << int(c.h[1]) << int(c.h[2]);
        // A refused header has only its result checked; the zeros in those rows are fillers.
        if (c.result) continue;
        EXPECT_EQ(h.frameBytes, c.frameBytes);
        EXPECT_EQ(h.samples, c.samples);
        EXPECT_EQ(h.rate, c.rate);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.bitrate, c.bitrate);
    }
}

TEST(OggVorbisDecoder, TwoSecondsReportThreeAndDecodeTwo) {
    const std::vector<int16_t> tone = test::Tone(88200, 2, 44100);
    const Bytes file = test::EncodeVorbis(tone, 2, 44100);
    ASSERT_FALSE(file.empty());
    MemDecoder m(file);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().kind, kDecoderOggVorbis);
    EXPECT_EQ(m.d().outputFormat.blockAlign, 4);
    EXPECT_EQ(m.d().outputFormat.bitsPerSample, 16);
    EXPECT_EQ(m.d().blockSize, 4096);
    EXPECT_EQ(m.d().dataSize, 88200 * 4);
    // The reported length is a second longer than the data: 132300 samples of four bytes against
    // the 88200 that decode.
    EXPECT_EQ(GetSoundDecoderLength(&m.d()), (88200 + 44100) * 4);
    const Bytes pcm = m.Whole();
    ASSERT_EQ(pcm.size(), size_t(88200 * 4));
    const std::vector<int16_t> ours = test::Samples16(pcm);
    EXPECT_EQ(ours, test::OvReadAll(file));
    // Lossy, but near the tone it was made from.
    double error = 0, energy = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        error += double(ours[i] - tone[i]) * (ours[i] - tone[i]);
        energy += double(tone[i]) * tone[i];
    }
    // The squared error stays under a hundredth of the tone's energy. A shift in time or swapped
    // samples would show here even if both decoders agreed.
    EXPECT_LT(error / energy, 0.01);

    // A seek lands on its sample.
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 44100), 0);
    EXPECT_EQ(m.Read(400), Bytes(pcm.begin() + 44100 * 4, pcm.begin() + 44100 * 4 + 400));
}

// A chained stream whose first link is a single page of sound: the first
// pass plays both links, and a seek back to the start (a loop) plays the
// same bytes again.
TEST(OggVorbisDecoder, ChainedStreamPlaysFromItsFirstLinkOnEveryPass) {
    const Bytes first = test::EncodeVorbis(test::Tone(2400, 1, 8000), 1, 8000, 1);
    const Bytes second = test::EncodeVorbis(test::Tone(6000, 1, 8000, 4000), 1, 8000, 2);
    Bytes chained = first;
    chained.insert(chained.end(), second.begin(), second.end());
    // Each link decoded alone gives the expected bytes, so samples lost or added at the join show
    // up in the comparison.
    const Bytes firstPcm = MemDecoder(first).Whole();
    const Bytes secondPcm = MemDecoder(second).Whole();
    MemDecoder m(chained);
    ASSERT_TRUE(m.ok());
    const Bytes whole = m.Whole();
    Bytes both = firstPcm;
    both.insert(both.end(), secondPcm.begin(), secondPcm.end());
    EXPECT_EQ(whole, both);
    // The whole decode has left the decoder in the second link, so this seek must go back across
    // the link boundary.
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 0), 0);
    EXPECT_EQ(m.Read(int(whole.size())), whole);
}

TEST(OggVorbisDecoder, MatchesSoxDecodingOfTheSameFile) {
    if (!test::HaveSox()) GTEST_SKIP() << "sox is installed by scripts/install-deps";
    const Bytes file = test::EncodeVorbis(test::Tone(20000, 1, 22050), 1, 22050);
    test::TempDir dir;
    dir.Write("a.ogg", std::string(file.begin(), file.end()));
    // Raw output has no header, so the file's bytes can be taken as samples directly.
    ASSERT_EQ(test::RunSox(dir.path() + "/a.ogg", "-e signed-integer -b 16 -t raw", dir.path() + "/a.raw"), 0);
    const std::string raw = test::ReadFile(dir.path() + "/a.raw");
    const std::vector<int16_t> theirs = test::Samples16(Bytes(raw.begin(), raw.end()));
    MemDecoder m(file);
    ASSERT_TRUE(m.ok());
    const std::vector<int16_t> ours = test::Samples16(m.Whole());
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
    // The two decoders may round a sample differently, by one step at most.
    EXPECT_LE(worst, 1);
}

TEST(OggVorbisDecoder, DamagedPagesEndOrSkipButNeverLoop) {
    // Noise, so that the stream takes many pages.
    std::vector<int16_t> noise(5 * 44100);
    uint32_t seed = 1;
    // A fixed seed gives the same noise on every run. The subtraction wraps in unsigned
    // arithmetic, and the cast to 16 bits turns the result into -8000 to 7999.
    for (int16_t& v : noise) v = int16_t(((seed = seed * 1103515245 + 12345) >> 16) % 16000 - 8000);
    const Bytes file = test::EncodeVorbis(noise, 1, 44100);
    // Find the page starts.
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (std::memcmp(&file[i], "OggS", 4) == 0) pages.push_back(i);
    // The damage below uses pages[3] and pages[4], so five pages must exist.
    ASSERT_GE(pages.size(), 5u);
    // A page cut out leaves a hole; a page whose body is garbage fails its
    // checksum and is lost the same way; a file cut mid-page ends early.
    Bytes holed(file.begin(), file.begin() + ptrdiff_t(pages[3]));
    holed.insert(holed.end(), file.begin() + ptrdiff_t(pages[4]), file.end());
    Bytes garbage = file;
    // Starting 30 bytes in leaves the 27-byte page header whole, with its capture pattern and
    // stored checksum, so the page is still found but no longer matches.
    for (size_t i = pages[3] + 30; i < pages[4]; ++i) garbage[i] ^= 0x5A;
    const Bytes cut(file.begin(), file.begin() + ptrdiff_t((pages[3] + pages[4]) / 2));
    for (const Bytes* f : std::vector<const Bytes*>{&holed, &garbage, &cut}) {
        MemDecoder m(*f);
        ASSERT_TRUE(m.ok());
        const Bytes pcm = m.Whole();
        // Five seconds of mono 16-bit sound and 4096 bytes of slack: sound played twice over would
        // pass this bound.
        EXPECT_LE(pcm.size(), size_t(5 * 44100 * 2 + 4096));
        EXPECT_GT(pcm.size(), 0u);
    }
}

TEST(OggVorbisDecoder, NotOggIsLeftToTheNextOpener) {
    // The capture pattern alone, with zeros behind it, must not be enough for an open.
    Bytes notOgg{'O', 'g', 'g', 'S'};
    notOgg.resize(200, 0);
    MemDecoder m(notOgg);
    EXPECT_FALSE(m.ok());
}

}  // namespace
}  // namespace vorn
