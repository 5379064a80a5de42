// Compressed WAVE kinds against sox, an independent decoder: sox encodes a
// tone, then both sox and our converters decode the same file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/media/sound/decoder_support.h"
#include "tests/support/sound/sound_programs.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

Bytes ReadBytes(const std::string& path) {
    const std::string s = test::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

// The samples of a 16-bit PCM WAVE that sox wrote (after its 44-byte header
// or wherever "data" is).
std::vector<int16_t> PcmOf(const Bytes& wave) {
    // The 12 bytes skipped are RIFF, the file size and WAVE; after them each chunk is a four-byte
    // name, a little-endian size and its bytes. Stopping when fewer than 8 bytes remain keeps the
    // header reads inside the file.
    for (size_t i = 12; i + 8 <= wave.size();) {
        const uint32_t size = wave[i + 4] | wave[i + 5] << 8 | wave[i + 6] << 16 | uint32_t(wave[i + 7]) << 24;
        if (std::equal(wave.begin() + ptrdiff_t(i), wave.begin() + ptrdiff_t(i) + 4, "data"))
            return test::Samples16(Bytes(wave.begin() + ptrdiff_t(i) + 8,
                                         wave.begin() + ptrdiff_t(std::min<size_t>(wave.size(), i + 8 + size))));
        // Chunks are padded to an even length and the size leaves the pad out: a chunk of 25 bytes
        // moves i on by 8 + 25 + 1 = 34.
        i += 8 + size + (size & 1);
    }
    // With no data chunk the list is empty, which fails the test's minimum of 4000 samples per
    // channel.
    return {};
}

// One way to code the tone: soxArgs make sox write it, tag is the format tag the coded file must
// then carry, and tolerance is the largest difference allowed at any one sample.
struct Kind {
    const char* name;
    const char* soxArgs;
    uint16_t tag;
    int tolerance;
};

class CompressedWave : public ::testing::TestWithParam<Kind> {};

TEST_P(CompressedWave, DecodesAsSoxDoes) {
    if (!test::HaveSox()) GTEST_SKIP() << "sox is installed by scripts/install-deps";
    const Kind k = GetParam();
    for (int channels : {1, 2}) {
        test::TempDir dir;
        const std::string plain = dir.path() + "/plain.wav", coded = dir.path() + "/coded.wav",
                          back = dir.path() + "/back.wav";
        const Bytes tone = test::SampleBytes(test::Tone(5000, channels, 22050));
        dir.Write("plain.wav", [&] {
            Bytes b = test::PcmWave(uint16_t(channels), 22050, 16, tone);
            return std::string(b.begin(), b.end());
        }());
        ASSERT_EQ(test::RunSox(plain, k.soxArgs, coded), 0) << k.name;
        ASSERT_EQ(test::RunSox(coded, "-e signed-integer -b 16", back), 0) << k.name;
        const Bytes file = ReadBytes(coded);
        // The tag sits at byte 20 when fmt is the first chunk, after 12 bytes of file header and 8
        // of chunk header. Checking it proves that sox wrote the kind asked for before the two
        // decodings are compared.
        ASSERT_EQ(file[20] | file[21] << 8, k.tag) << k.name;
        MemDecoder m(file);
        ASSERT_TRUE(m.ok()) << k.name;
        EXPECT_EQ(m.d().kind, kDecoderAcm);
        EXPECT_EQ(m.d().outputFormat.bitsPerSample, 16);
        EXPECT_EQ(m.d().outputFormat.channels, channels);
        EXPECT_EQ(m.d().totalSamples, -1);
        const std::vector<int16_t> ours = test::Samples16(m.Whole());
        const std::vector<int16_t> theirs = PcmOf(ReadBytes(back));
        ASSERT_GE(theirs.size(), size_t(4000 * channels)) << k.name;
        // sox may decode a trailing partial block that we leave out.
        ASSERT_GE(ours.size(), theirs.size() - std::min(theirs.size(), size_t(1024 * channels))) << k.name;
        // The loop below indexes theirs by our length, so ours must not be longer. If theirs holds
        // 10000 stereo samples, ours may hold 7952 to 10000.
        ASSERT_LE(ours.size(), theirs.size()) << k.name;
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
        EXPECT_LE(worst, k.tolerance) << k.name << " channels " << channels;
    }
}

// The ADPCM and companded kinds must match sample for sample. Float and 24-bit samples are cut
// down to 16 bits, where rounding may differ by one step.
INSTANTIATE_TEST_SUITE_P(Kinds, CompressedWave,
                         ::testing::Values(Kind{"ima", "-e ima-adpcm", 0x11, 0}, Kind{"ms", "-e ms-adpcm", 0x02, 0},
                                           Kind{"alaw", "-e a-law", 0x06, 0}, Kind{"ulaw", "-e u-law", 0x07, 0},
                                           Kind{"float", "-e floating-point -b 32", 0x03, 1},
                                           Kind{"pcm24", "-e signed-integer -b 24", 0xFFFE, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// IMA ADPCM blocks built by hand: a header sample and steps from index 0.
Bytes ImaFile(int blocks) {
    Bytes fmt = test::FmtRecord(0x11, 1, 8000, 4, 256);
    // A mono block of 256 bytes has a 4-byte header that carries one sample, then 252 bytes of two
    // samples each: 1 + 504 = 505, or 0x01F9 with the low byte first.
    fmt.insert(fmt.end(), {2, 0, 0xF9, 0x01});  // extra size 2, 505 samples per block
    Bytes data;
    for (int b = 0; b < blocks; ++b) {
        // The header is the first sample, low byte first, then the step index and a zero byte.
        // Blocks start from different samples, so data from the wrong block shows up in a
        // comparison.
        data.insert(data.end(), {uint8_t(b * 10), 0, 0, 0});
        // The mask clears the sign bit of both 4-bit codes, so no step within a block goes down.
        for (int i = 0; i < 252; ++i) data.push_back(uint8_t((i * 37 + b) & 0x77));
    }
    return test::RiffWave({{"fmt ", fmt}, {"data", data}});
}

TEST(AcmDecoder, SeeksBackAndForthMatchTheWholeDecode) {
    MemDecoder whole(ImaFile(12));
    ASSERT_TRUE(whole.ok());
    const Bytes all = whole.Whole();
    ASSERT_EQ(all.size(), size_t(12 * 505 * 2));
    MemDecoder m(ImaFile(12));
    ASSERT_TRUE(m.ok());
    // The order mixes long jumps with a short step back: 5000 and 4990 both lie in block 9,
    // samples 4545 to 5049. 6059 is the last of 6060 samples, so only 2 of the 64 bytes asked for
    // come back.
    for (int sample : {3000, 100, 5000, 4990, 0, 6059}) {
        ASSERT_EQ(SeekSoundDecoder(&m.d(), sample), 0) << sample;
        const Bytes got = m.Read(64);
        const size_t at = size_t(sample) * 2;
        EXPECT_EQ(got, Bytes(all.begin() + ptrdiff_t(at), all.begin() + ptrdiff_t(std::min(all.size(), at + 64))))
            << sample;
    }
    // Past the end: the seek runs out and the decoder is at its end.
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 7000), 0);
    EXPECT_EQ(m.d().atEnd, 1);
    EXPECT_EQ(m.Read(4).size(), 0u);
}

TEST(AcmDecoder, LoopConverterWaitsJustBeforeTheLoopTarget) {
    MemDecoder whole(ImaFile(40));
    const Bytes all = whole.Whole();
    MemDecoder m(ImaFile(40));
    ASSERT_TRUE(m.ok());
    const int loopSample = 15000;
    // The target counts output bytes, two per mono sample: 30000 of the 40400 that 40 blocks give.
    // The read of 36000 then passes it with sound to spare.
    m.d().loopTarget = loopSample * 2;
    m.Read(36000);
    EXPECT_LE(m.d().loopOutputPos, m.d().loopTarget);
    // The second converter may stop short of the target, but not far: here its position must lie
    // between 11568 and 30000.
    EXPECT_GE(m.d().loopOutputPos, m.d().loopTarget - 10240 - 2048 * 4);
    EXPECT_GT(m.d().loopOutputPos, 0);
    // Back to the loop point: the converters swap and the data is the same.
    const int loopPos = m.d().loopOutputPos;
    ASSERT_EQ(SeekSoundDecoder(&m.d(), loopSample), 0);
    EXPECT_EQ(m.d().outputPosition, loopSample * 2);
    EXPECT_LE(m.d().loopOutputPos, m.d().loopTarget);
    EXPECT_GT(loopPos, 0);
    EXPECT_EQ(m.Read(400), Bytes(all.begin() + loopSample * 2, all.begin() + loopSample * 2 + 400));
}

TEST(AcmDecoder, RefusesFormatsNoConverterTakes) {
    struct Case {
        const char* name;
        Bytes fmt;
    };
    Bytes imaBadSamples = test::FmtRecord(0x11, 1, 8000, 4, 256);
    // 0x0FFF claims 4095 samples, where a block of this size holds 505.
    imaBadSamples.insert(imaBadSamples.end(), {2, 0, 0xFF, 0x0F});  // more samples than a block holds
    Bytes msNoCoefs = test::FmtRecord(0x02, 1, 8000, 4, 256);
    // The extension has 500 samples per block, which is right for 256 bytes of mono, and a
    // coefficient count of 0, so the count is the one thing wrong.
    msNoCoefs.insert(msNoCoefs.end(), {4, 0, 0xF4, 0x01, 0, 0});
    Bytes pcm12 = test::FmtRecord(0x01, 1, 8000, 12, 2);
    pcm12.insert(pcm12.end(), {0, 0});
    const Case cases[] = {
        {"gsm", test::FmtRecord(0x31, 1, 8000, 0, 65)},
        {"three channels of a-law", test::FmtRecord(0x06, 3, 8000, 8)},
        {"ima of 8 bits", test::FmtRecord(0x11, 1, 8000, 8, 256)},
        {"ima block too many samples", imaBadSamples},
        {"ms adpcm with no coefficients", msNoCoefs},
        {"float of 16 bits", test::FmtRecord(0x03, 1, 8000, 16)},
        {"pcm of 12 bits", pcm12},
    };
    for (const Case& c : cases) {
        // Every case gets the same 512 bytes of data, so a refusal can't come from an empty data
        // chunk.
        MemDecoder m(test::RiffWave({{"fmt ", c.fmt}, {"data", Bytes(512, 0x11)}}));
        EXPECT_FALSE(m.ok()) << c.name;
    }
}

}  // namespace
}  // namespace vorn
