/*
 * Feeds the sound decoder WAVE files built in memory, some with one field or chunk altered, and
 * checks which open, what format they report and which bytes come back. MemDecoder owns the open
 * decoder, and ok() tells whether the open worked. The read position and atEnd live in that
 * decoder, so reads, seeks and closes are checked in sequence on one object. Other tests build a
 * file image from a format record and load whole files and streams.
 */
#include <gtest/gtest.h>

#include "tests/media/sound/decoder_support.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Bytes;
using test::MemDecoder;

// Each sample is 7 above the one before, so a lost or shifted byte shows when blocks are compared.
// A sample takes two bytes: Ramp(2000) is 4000 bytes and ends at 1999 * 7 - 3000 = 10993, within
// int16_t.
Bytes Ramp(int count) {
    std::vector<int16_t> s;
    for (int i = 0; i < count; ++i) s.push_back(int16_t(i * 7 - 3000));
    return test::SampleBytes(s);
}

TEST(PcmWave, StereoSixteenBitDecodesAsItStands) {
    const Bytes data = Ramp(2000);
    MemDecoder m(test::PcmWave(2, 22050, 16, data));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().kind, kDecoderPcmWave);
    EXPECT_EQ(m.d().outputFormat.channels, 2);
    EXPECT_EQ(m.d().outputFormat.samplesPerSec, 22050u);
    EXPECT_EQ(m.d().outputFormat.blockAlign, 4);
    EXPECT_EQ(m.d().outputFormat.avgBytesPerSec, 88200u);
    EXPECT_EQ(m.d().blockSize, 88200);
    // The RIFF header takes 12 bytes, the fmt chunk 8 + 16 and the data chunk's own header 8.
    EXPECT_EQ(m.d().dataStart, 44);
    EXPECT_EQ(GetSoundDecoderLength(&m.d()), 4000);
    EXPECT_EQ(m.Whole(), data);
}

TEST(PcmWave, SixteenByteFormatTakesBitsFromTheBlockAlign) {
    Bytes fmt = test::FmtRecord(1, 2, 44100, 16);
    // Block align 4 over 2 channels is 2 bytes a sample, hence the 16 bits expected below in spite
    // of this 99.
    fmt[14] = 99;  // whatever the bits field says
    MemDecoder m(test::RiffWave({{"fmt ", fmt}, {"data", Ramp(8)}}));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().outputFormat.bitsPerSample, 16);
    EXPECT_EQ(m.d().outputFormat.extraSize, 0);
}

TEST(PcmWave, OddChunksBeforeDataAreSkippedWithTheirPadByte) {
    const Bytes data = Ramp(10);
    Bytes fmt = test::FmtRecord(1, 1, 8000, 8);
    fmt.insert(fmt.end(), {0, 0});  // an 18-byte record with extra size 0
    MemDecoder m(test::RiffWave({{"fmt ", fmt}, {"LIST", Bytes(5, 'x')}, {"junk", Bytes(3, 0xFF)}, {"data", data}}));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.d().fmtSize, 18);
    // The pad byte is not counted in a chunk's size: LIST fills 5 + 1 bytes and junk 3 + 1, which
    // puts the data at 72.
    EXPECT_EQ(m.d().dataStart, 12 + 8 + 18 + 8 + 6 + 8 + 4 + 8);
    EXPECT_EQ(m.Whole(), data);
}

TEST(PcmWave, DataSizePastTheEndIsCutToWhatIsThere) {
    Bytes file = test::PcmWave(1, 8000, 16, Ramp(10));
    // Bytes 40 to 43 are the data chunk's little-endian size, which now states 0x7FFFFFFF where 20
    // bytes follow.
    file[40] = 0xFF;
    file[41] = 0xFF;
    file[42] = 0xFF;
    file[43] = 0x7F;
    MemDecoder m(file);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(GetSoundDecoderLength(&m.d()), 20);
    EXPECT_EQ(m.Whole().size(), 20u);
}

// Every case differs from a good file in one place.
TEST(WaveOpeners, RefuseDamagedHeaders) {
    const Bytes data = Ramp(4);
    // Puts a small value in a 16-bit field by clearing its high byte too. The rate has 32 bits,
    // but 8000 is 0x1F40, so clearing its two low bytes is enough to make it 0.
    auto fmtWith = [](size_t at, uint8_t value) {
        Bytes f = test::FmtRecord(1, 1, 8000, 16);
        f[at] = value;
        if (at + 1 < f.size() && at != 14) f[at + 1] = 0;
        return f;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes notRiff = test::PcmWave(1, 8000, 16, data);
    notRiff[0] = 'X';
    Bytes notWave = test::PcmWave(1, 8000, 16, data);
    notWave[8] = 'X';
    Bytes short14 = test::FmtRecord(1, 1, 8000, 16);
    short14.resize(14);
    const Case cases[] = {
        {"not RIFF", notRiff},
        {"not WAVE", notWave},
        {"fmt not right after WAVE", test::RiffWave({{"LIST", Bytes(4)}, {"fmt ", test::FmtRecord(1, 1, 8000, 16)}, {"data", data}})},
        {"fmt of 14 bytes", test::RiffWave({{"fmt ", short14}, {"data", data}})},
        {"no channels", test::RiffWave({{"fmt ", fmtWith(2, 0)}, {"data", data}})},
        {"rate 0", test::RiffWave({{"fmt ", fmtWith(4, 0)}, {"data", data}})},
        {"block align 0", test::RiffWave({{"fmt ", fmtWith(12, 0)}, {"data", data}})},
        {"no data chunk", test::RiffWave({{"fmt ", test::FmtRecord(1, 1, 8000, 16)}, {"LIST", data}})},
        {"unknown format tag", test::RiffWave({{"fmt ", fmtWith(0, 0x40)}, {"data", data}})},
        {"truncated", Bytes(notWave.begin(), notWave.begin() + 30)},
    };
    for (const Case& c : cases) {
        MemDecoder m(c.file);
        EXPECT_FALSE(m.ok()) << c.name;
        EXPECT_EQ(m.d().block.size(), 0u) << c.name;
        EXPECT_EQ(m.d().sourceData.size(), 0u) << c.name;
    }
}

TEST(SoundDecoder, ReadingPastTheEndGivesTheRestThenZeroUntilASeek) {
    const Bytes data = Ramp(100);
    MemDecoder m(test::PcmWave(1, 8000, 16, data));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.Read(150), Bytes(data.begin(), data.begin() + 150));
    // The sound is 200 bytes, so this read gets 50 of the 100 it asks for and sets atEnd.
    EXPECT_EQ(m.Read(100), Bytes(data.begin() + 150, data.end()));
    EXPECT_EQ(m.d().atEnd, 1);
    EXPECT_EQ(m.Read(10).size(), 0u);
    EXPECT_EQ(m.Read(10).size(), 0u);
    // A seek of less than 16 bytes does nothing, not even clear atEnd.
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 97), 0);
    // Sample 97 is byte 194, only 6 bytes back from the end at 200.
    EXPECT_EQ(m.d().atEnd, 1);
    EXPECT_EQ(m.Read(4).size(), 0u);
    // Sample 90 is byte 180, 20 bytes back, so this seek does move.
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 90), 0);
    EXPECT_EQ(m.d().atEnd, 0);
    EXPECT_EQ(m.Read(1000), Bytes(data.begin() + 180, data.end()));
    EXPECT_EQ(ReadSoundDecoder(&m.d(), nullptr, 0), 0);
}

TEST(SoundDecoder, ClosedDecoderRefusesReads) {
    MemDecoder m(test::PcmWave(1, 8000, 16, Ramp(4)));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(CloseSoundDecoder(&m.d()), 0);
    uint8_t b[4];
    // -1 keeps a closed decoder apart from one at its end, which answers 0.
    EXPECT_EQ(ReadSoundDecoder(&m.d(), b, 4), -1);
    EXPECT_EQ(CloseSoundDecoder(&m.d()), -1);
}

TEST(WaveImage, BuildsTheFileTheDecoderReadsBack) {
    const Bytes data = Ramp(30);
    // The 18-byte record the loaders pass.
    Bytes fmt18 = test::FmtRecord(1, 2, 11025, 16);
    fmt18.insert(fmt18.end(), {0, 0});
    const Bytes expected = test::RiffWave({{"fmt ", fmt18}, {"data", data}});
    uint8_t fmt[18];
    acm::WaveFormat f{1, 2, 11025, 44100, 4, 16, 0};
    acm::WriteWaveFormat(f, fmt);
    std::vector<uint8_t> image;
    ASSERT_EQ(BuildWaveFileImage(&image, fmt, 18, data.data(), int(data.size())), 0);
    // 28 is the 12-byte RIFF header and two chunk headers of 8, so the image has 18 + 60 + 28 =
    // 106 bytes.
    ASSERT_EQ(image.size(), 18 + data.size() + 28);
    EXPECT_EQ(image, expected);
    MemDecoder m(image);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.Whole(), data);
    EXPECT_EQ(BuildWaveFileImage(&image, fmt, -1, data.data(), 4), -1);
}

TEST(WholeFiles, ReadThroughTheFileTableAndFromStreams) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    const Bytes file = test::PcmWave(1, 8000, 16, Ramp(50));
    dir.Write("se/ding.wav", std::string(file.begin(), file.end()));
    std::vector<uint8_t> read;
    ASSERT_EQ(ReadWholeSoundFile("se\\ding.wav", &read), 0);
    EXPECT_EQ(read, file);
    EXPECT_EQ(ReadWholeSoundFile("se\\none.wav", &read), -1);

    const StreamHandle s = MemStreamOpen(file.data(), file.size());
    // Leaves the start, so that a read from the current position would lack the first 10 bytes.
    MemStreamSeek(s, 10, 0);
    ASSERT_EQ(ReadWholeStream(SoundSource{*GetMemStreamOps(), s}, &read), 0);
    EXPECT_EQ(read, file) << "from the start, wherever the stream stood";
    MemStreamClose(s);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Decoding whole uses the sound up to its end; a seek to 0 must then give every byte a second
// time.
TEST(SoundDecoder, WholeDecodeLeavesTheDecoderReadableFromTheStartAgain) {
    const test::Bytes data = test::SampleBytes(test::Tone(300, 1, 8000));
    test::MemDecoder m(test::PcmWave(1, 8000, 16, data));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.Whole(), data);
    ASSERT_EQ(SeekSoundDecoder(&m.d(), 0), 0);
    EXPECT_EQ(m.Read(int(data.size())), data);
}

}  // namespace
}  // namespace vorn
