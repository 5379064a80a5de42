// Packing files that their encoders packed already (MP3, MP3 in a WAVE
// file, JPEG, PNG) takes a few times as long as storing them: timed against
// storing the same folder in the same test, the best of several runs each.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/sound/encoded_music.h"
#include "tests/support/temp_dir.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn {
namespace {

std::string Text(const test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The processor time of this thread, its system calls included: what other
// programs on a loaded machine take is not counted.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds the folder takes to be written as an archive.
double SecondsToWrite(const std::string& folder, const std::string& archive, mkarc::Compression compression) {
    mkarc::ArchiveOptions options;
    options.compression = compression;
    std::string error;
    const double start = ThreadSeconds();
    EXPECT_TRUE(mkarc::WriteArchive(folder, archive, options, &error)) << error;
    return ThreadSeconds() - start;
}

// Music that leaves its encoder bits to spare, so that many frames are
// padded with runs of equal bytes: a search of every byte found them worth
// it and took 40 to 150 times as long as storing. Pictures as their
// encoders write them. An optimised build packs all of them within two to
// six times storing (bench_archive); the sanitizers of the tests' build
// check every access to the search's tables, which slows packing more than
// the copy of storing, hence the bound of 16. A loaded machine slows both
// sides alike, and the best of several runs each leaves out the moments it
// stalls one.
TEST(MkarcMedia, PackedMediaTakesAFewTimesAsLongAsStoring) {
    constexpr int kRate = 44100;
    std::vector<test::Bytes> mp3s;
    for (uint32_t seed = 1; seed <= 4; ++seed)
        mp3s.push_back(test::EncodeMp3(test::CalmMusic(kRate * 30, kRate, seed), 2, kRate));
    test::TempDir dir;
    for (size_t i = 0; i < mp3s.size(); ++i) {
        const std::string n = std::to_string(i);
        dir.Write("mp3/bgm" + n + ".mp3", Text(mp3s[i]));
        dir.Write("wave/bgm" + n + ".wav", Text(test::Mp3Wave(2, mp3s[i])));
        dir.Write("jpeg/photo" + n + ".jpg", test::BuildPhotoJpeg(1600, 1200, uint32_t(i)));
    }
    for (uint32_t seed = 1; seed <= 2; ++seed)
        dir.Write("png/photo" + std::to_string(seed) + ".png", test::BuildPngRgb(1024, 768, test::PhotoPixels(1024, 768, seed)));

    constexpr int kRuns = 5;
    constexpr double kFewTimes = 16;
    for (const char* kind : {"mp3", "wave", "jpeg", "png"}) {
        SCOPED_TRACE(kind);
        const std::string folder = dir.path() + "/" + kind;
        const std::string archive = dir.path() + "/" + kind + ".vorn";
        double stored = 1e9, packed = 1e9;
        for (int run = 0; run < kRuns; ++run) {
            stored = std::min(stored, SecondsToWrite(folder, archive, mkarc::Compression::kStore));
            packed = std::min(packed, SecondsToWrite(folder, archive, mkarc::Compression::kAuto));
        }
        EXPECT_LT(packed, kFewTimes * stored) << packed << " s packed against " << stored << " s stored";
    }
}

}  // namespace
}  // namespace vorn
