#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "media/file/archive.h"
#include "media/file/file.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/silent_vorbis.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tests/support/sound/vorbis_headers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/mkarc/archive_writer.h"
#include "tools/snddump/snddump.h"

namespace vorn {
namespace {

using test::Bytes;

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
    dir.Write("Sound.vorn", b.Build(mkarc::ArchiveOptions{}));
    std::ostringstream report;
    ASSERT_EQ(snddump::DumpSound("Sound/se/beep.wav", dir.path() + "/out.wav", report, report), 0) << report.str();
    EXPECT_NE(report.str().find("PCM WAVE, 1 channel(s), 8000 Hz, 8 bits, 100 samples, 12 ms"), std::string::npos)
        << report.str();
    std::vector<int16_t> wide;
    for (uint8_t v : data) wide.push_back(int16_t((v - 128) * 256));
    Bytes fmt = test::FmtRecord(1, 1, 8000, 16);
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
    EXPECT_EQ(test::ReadFile(dir.path() + "/a.wav").size(), 44u + 22050 * 4 + 2);
}

// A chain of 199 links of a tenth of a second: its open searched for the
// links for ever when their codebooks counted against 16 MB together.
TEST_F(Snddump, DecodesAChainOfManyLinksWhole) {
    const Bytes link = test::EncodeVorbis(test::MusicLike(4410, 44100), 2, 44100);
    dir.Write("chain.ogg", Str(test::Chained(std::vector<Bytes>(199, link))));
    ASSERT_TRUE(test::EndsWithin(
        [&] {
            std::ostringstream report;
            snddump::DumpSound("chain.ogg", dir.path() + "/chain.wav", report, report);
        },
        "snddump of a chain of 199 links"));
    std::ostringstream report;
    ASSERT_EQ(snddump::DumpSound("chain.ogg", dir.path() + "/chain.wav", report, report), 0)
        << report.str();
    EXPECT_NE(
        report.str().find(
            "chain.ogg: Ogg Vorbis, 2 channel(s), 44100 Hz, 16 bits, 877590 samples, 19900 ms"),
        std::string::npos)
        << report.str();
    EXPECT_EQ(test::ReadFile(dir.path() + "/chain.wav").size(), 46u + 877590 * 4);
}

TEST_F(Snddump, ReportsFilesItCannotReadDecodeOrWrite) {
    dir.Write("text.wav", "not a sound");
    std::ostringstream report;
    EXPECT_EQ(snddump::DumpSound("none.wav", dir.path() + "/x.wav", report, report), 1);
    EXPECT_EQ(snddump::DumpSound("text.wav", dir.path() + "/x.wav", report, report), 1);
    dir.Write("ok.wav", Str(test::PcmWave(1, 8000, 16, Bytes(8, 0))));
    EXPECT_EQ(snddump::DumpSound("ok.wav", dir.path() + "/no/such/folder/x.wav", report, report), 1);
    EXPECT_NE(report.str().find("none.wav: No such file or directory"), std::string::npos);
    EXPECT_NE(report.str().find("text.wav: not a sound the player plays (no WAVE, MP3 or Ogg Vorbis data)"),
              std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("cannot be written"), std::string::npos);
}

// A WAVE file larger than the player reads a sound whole (sparse: 4.4 GB
// is past what a size in an int holds) is refused before it is read, named
// for the cap, and nothing is written.
TEST_F(Snddump, AFileOverTheCapIsRefusedUnreadAndNamed) {
    const Bytes head = test::PcmWave(2, 44100, 16, Bytes(4, 0));
    test::LargestAllocation heap;
    for (const uint64_t size : {uint64_t{268'435'457}, uint64_t{4'400'000'000}}) {
        SCOPED_TRACE(size);
        dir.WriteSized("long.wav", Str(head), size);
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

// The file stating a length in its last page.
Bytes Stating(const Bytes& sound, int64_t samples) {
    std::vector<test::OggPage> pages = test::OggPagesOf(sound);
    std::vector<Bytes> pieces;
    for (const test::OggPage& p : pages) pieces.push_back(p.bytes);
    pieces.back() = test::WithGranule(pieces.back(), samples);
    return test::Joined(pieces);
}

// Every refusal is named as the library names it to a game that loads the
// file, not as a file of no sound.
TEST_F(Snddump, NamesEachRefusalAsTheLibraryDoes) {
    // Pages of sound before the last, so the last one alone states the length.
    const Bytes tone = test::EncodeVorbis(test::Tone(3 * 44100, 1, 44100), 1, 44100);
    const struct {
        const char* file;
        Bytes bytes;
        std::string said;  // the whole line, or its start ending in "..."
    } cases[] = {
        {"nine.ogg", test::EncodeVorbis(test::Tone(4410, 9, 44100), 9, 44100),
         "an Ogg Vorbis sound of 9 channels; the player plays up to 8, mixed to stereo"},
        {"fast.ogg", test::EncodeVorbis(test::Tone(4410, 1, 44100), 1, 44100, 1, 250000),
         "an Ogg Vorbis sound at 250000 Hz..."},
        {"books.ogg", test::VorbisOfSetup(test::LargeCodebooks(16)), "an Ogg Vorbis sound with codebooks of ..."},
        {"long.ogg", Stating(tone, 3000000000),
         "an Ogg Vorbis sound of 3000000000 samples (18 h 53 min), longer than the 2 GB of decoded sound one sound "
         "may have (1073697723 samples in mono)"},
        {"text.wav", Bytes{'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'},
         "not a sound the player plays (no WAVE, MP3 or Ogg Vorbis data)"},
        {"empty.wav", {}, "an empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write(c.file, Str(c.bytes));
        std::ostringstream report, errors;
        EXPECT_EQ(snddump::DumpSound(c.file, dir.path() + "/out.wav", report, errors), 1);
        const std::string lead = std::string("snddump: ") + c.file + ": ", said = errors.str();
        if (c.said.ends_with("...")) {
            EXPECT_EQ(said.rfind(lead + c.said.substr(0, c.said.size() - 3), 0), 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, lead + c.said + "\n");
        }
        EXPECT_EQ(report.str(), "");
    }
}

// A sound whose memory the system will not give is refused in those words,
// not ended by an uncaught failure: snddump on its own, held to 64 MB a
// block (by the sanitizer) or 128 MB of data (without one), given 25
// minutes of stereo, 265 MB of PCM, in a file of 34 KB.
TEST_F(Snddump, MemoryTheSystemWillNotGiveIsARefusal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string limit =
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:allocator_may_return_null=1:max_allocation_size_mb=64\" "
        "TSAN_OPTIONS=\"$TSAN_OPTIONS:allocator_may_return_null=1:max_allocation_size_mb=64\" ";
#else
    const std::string limit = "ulimit -d 131072 && ";
#endif
    const int64_t samples = int64_t{25} * 60 * 44100;
    dir.Write("long.ogg", Str(test::SilentVorbis(2, 44100, samples)));
    const test::CommandResult r =
        test::RunCommand(limit + "'" VORN_SNDDUMP_PATH "' '" + dir.path() + "/long.ogg' '" + dir.path() + "/out.wav' 2>&1");
    // The sanitizer says what it refused as it returns nothing.
    std::string said;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Sanitizer failed to allocate") == std::string::npos) said += line + "\n";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(said, "snddump: " + dir.path() + "/long.ogg: an Ogg Vorbis sound of 66150000 samples (25 min 0 s), "
                     "more memory than the system would give (264776400 bytes decoded)\n");
}

}  // namespace
}  // namespace vorn
