/*
 * Feeds sounds built by the test helpers to snddump::DumpSound and checks its return code, the
 * text it reports and the WAVE file it writes. The fixture makes a temporary folder the current
 * one and resets the library's archive state, so inputs are named relative to that folder, loose
 * or inside an archive. The cases run from successful decoding, through files that cannot be read,
 * decoded or written, to files over the size cap.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "media/file/archive.h"
#include "media/file/file.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/mkarc/archive_writer.h"
#include "tools/snddump/snddump.h"

namespace vorn {
namespace {

using test::Bytes;

// The order of the members matters: cwd is built from dir and must come after it. On the way out
// the destructor body resets the archive state first, then cwd goes, and the folder last.
class Snddump : public ::testing::Test {
  protected:
    Snddump() : cwd(dir.path()) {
        SetUseArchiveFlagBody(1);
        SetFileFunctionTable(nullptr);
        ArcInitialize();
        ArcSetExtension("vorn");
    }
    ~Snddump() override { ArcInitialize(); }

    static std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

    test::TempDir dir;
    test::ScopedCwd cwd;
};

TEST_F(Snddump, DecodesAFileInsideAnArchiveToSixteenBits) {
    Bytes data;
    for (int i = 0; i < 100; ++i) data.push_back(uint8_t(i * 2));
    mkarc::ArchiveBuilder b;
    ASSERT_TRUE(b.AddFile("se\\beep.wav", Str(test::PcmWave(1, 8000, 8, data))));
    // The archive Sound.vorn stands in for a folder named Sound, so its entry se\beep.wav is
    // opened as Sound/se/beep.wav.
    dir.Write("Sound.vorn", b.Build(mkarc::ArchiveOptions{}));
    std::ostringstream report;
    ASSERT_EQ(snddump::DumpSound("Sound/se/beep.wav", dir.path() + "/out.wav", report, report), 0) << report.str();
    // 100 samples at 8000 Hz last 12.5 ms; the report drops the fraction.
    EXPECT_NE(report.str().find("PCM WAVE, 1 channel(s), 8000 Hz, 8 bits, 100 samples, 12 ms"), std::string::npos)
        << report.str();
    std::vector<int16_t> wide;
    // 8-bit samples are unsigned with silence at 128, 16-bit ones are signed: 0 becomes -32768 and
    // 198, the last value, becomes 17920.
    for (uint8_t v : data) wide.push_back(int16_t((v - 128) * 256));
    Bytes fmt = test::FmtRecord(1, 1, 8000, 16);
    // The written fmt chunk has two more bytes after the basic record. The + 2 in the size check
    // of the Vorbis test counts the same bytes.
    fmt.insert(fmt.end(), {0, 0});
    EXPECT_EQ(test::ReadFile(dir.path() + "/out.wav"), Str(test::RiffWave({{"fmt ", fmt}, {"data", test::SampleBytes(wide)}})));
}

TEST_F(Snddump, DescribesVorbisAndMp3) {
    dir.Write("a.ogg", Str(test::EncodeVorbis(test::Tone(22050, 2, 22050), 2, 22050)));
    dir.Write("b.mp3", Str(test::SilentMp3(10, 1)));
    std::ostringstream report;
    ASSERT_EQ(snddump::DumpSound("a.ogg", dir.path() + "/a.wav", report, report), 0);
    ASSERT_EQ(snddump::DumpSound("b.mp3", dir.path() + "/b.wav", report, report), 0);
    EXPECT_NE(report.str().find("a.ogg: Ogg Vorbis, 2 channel(s), 22050 Hz, 16 bits, 22050 samples, 1000 ms"),
              std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("b.mp3: MP3, 1 channel(s), 44100 Hz, 16 bits"), std::string::npos) << report.str();
    // 44 bytes of plain header, 22050 samples of two 16-bit channels at 4 bytes each, and the two
    // extra fmt bytes: 88246 in all.
    EXPECT_EQ(test::ReadFile(dir.path() + "/a.wav").size(), 44u + 22050 * 4 + 2);
}

TEST_F(Snddump, ReportsFilesItCannotReadDecodeOrWrite) {
    dir.Write("text.wav", "not a sound");
    std::ostringstream report;
    EXPECT_EQ(snddump::DumpSound("none.wav", dir.path() + "/x.wav", report, report), 1);
    EXPECT_EQ(snddump::DumpSound("text.wav", dir.path() + "/x.wav", report, report), 1);
    dir.Write("ok.wav", Str(test::PcmWave(1, 8000, 16, Bytes(8, 0))));
    // This input is a valid sound, so the failure can come only from the output folder, which does
    // not exist.
    EXPECT_EQ(snddump::DumpSound("ok.wav", dir.path() + "/no/such/folder/x.wav", report, report), 1);
    EXPECT_NE(report.str().find("none.wav: No such file or directory"), std::string::npos);
    EXPECT_NE(report.str().find("not a sound file"), std::string::npos);
    EXPECT_NE(report.str().find("cannot be written"), std::string::npos);
}

// A WAVE file larger than the player reads a sound whole (sparse: 4.4 GB
// is past what a size in an int holds) is refused before it is read, named
// for the cap, and nothing is written.
TEST_F(Snddump, AFileOverTheCapIsRefusedUnreadAndNamed) {
    const Bytes head = test::PcmWave(2, 44100, 16, Bytes(4, 0));
    test::LargestAllocation heap;
    // The first size is one byte over 256 MB. The second, cut to 32 bits, would be 105,032,704 and
    // pass under the cap, so it shows that the full size is compared.
    for (const uint64_t size : {uint64_t{268'435'457}, uint64_t{4'400'000'000}}) {
        SCOPED_TRACE(size);
        dir.WriteSized("long.wav", Str(head), size);
        // Reset after the file is made, so that the peak covers the dump alone. The bound of 16 MB
        // lies far below both file sizes, and reading either file whole would break it.
        heap.Reset();
        std::ostringstream report, errors;
        EXPECT_EQ(snddump::DumpSound("long.wav", dir.path() + "/out.wav", report, errors), 1);
        EXPECT_EQ(errors.str(), "snddump: long.wav: a file of " + std::to_string(size) +
                                    " bytes, larger than the 256 MB the player reads whole\n");
        EXPECT_EQ(report.str(), "");
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.wav"));
        EXPECT_LT(heap.PeakHeld(), size_t{16} << 20);
    }
}

}  // namespace
}  // namespace vorn
