// Other movie files in graphs: MPEG-1 and WMV through the video stand-in,
// paced by the fake clock, and a movie inside an archive played from a
// temporary copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/file/archive.h"
#include "media/file/file.h"
#include "media/graphics/entries.h"
#include "media/graphics/graphics_platform.h"
#include "media/movie/entries.h"
#include "media/movie/movie_data.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/file_watch.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/movie/mp4_claims.h"
#include "tests/support/temp_dir.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn::test {
namespace {

struct ClipKind {
    const char* name;
    FfmpegKind kind;
    const char* file;
};
const ClipKind kClips[] = {{"MPEG-1", FfmpegKind::Mpeg1, "clip.mpg"},
                           {"WMV", FfmpegKind::Wmv, "clip.wmv"},
                           {"AVI", FfmpegKind::Avi, "clip.avi"},
                           {"MP4", FfmpegKind::Mp4, "clip.mp4"},
                           {"fragmented MP4", FfmpegKind::FragmentedMp4, "frag.mp4"}};

TEST_F(VideoGraph, LoopingMovieShowsTheFrameDueAtTheClockAndWraps) {
    for (const ClipKind& k : kClips) {
        Encode(k.kind, k.file, 10);
        const int g = LoadGraph(k.file);
        ASSERT_GE(g, 0) << k.name;
        EXPECT_EQ(Movie(g)->isTheora, 0);
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), 0) << k.name;
        ASSERT_EQ(PlayMovieToGraph(g, 3), 0);
        // Milliseconds from the start and the frame due then.
        const struct {
            int ms, frame;
        } cases[] = {{20, 0}, {45, 1}, {130, 3}, {380, 9}, {400, 0}, {530, 3}, {1290, 2}};
        int elapsed = 0;
        for (const auto& c : cases) {
            clock_.AdvanceMilliseconds(c.ms - elapsed);
            elapsed = c.ms;
            UpdateMovie(g);
            EXPECT_EQ(Shown(g), c.frame) << k.name << " at " << c.ms;
        }
        DeleteGraph(g, 0);
    }
}

// Within one presented frame a movie is updated at most once per 18 ms: a
// frame falling due 6 ms after an update waits for the next chance.
TEST_F(VideoGraph, UpdatesWithinOneScreenFrameAreSpacedBy18Milliseconds) {
    Encode(FfmpegKind::Mpeg1, "gate.mpg", 10);
    const int g = LoadGraph("gate.mpg");
    ASSERT_GE(g, 0);
    ASSERT_EQ(PlayMovieToGraph(g, 3), 0);
    const struct {
        int ms, frame;
    } steps[] = {{39, 0}, {45, 0}, {56, 0}, {57, 1}, {121, 3}};
    int elapsed = 0;
    for (const auto& step : steps) {
        clock_.AdvanceMilliseconds(step.ms - elapsed);
        elapsed = step.ms;
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), step.frame) << "at " << step.ms;
    }
    DeleteGraph(g, 0);
}

TEST_F(VideoGraph, MovieThatDoesNotLoopEndsOnItsLastPicture) {
    Encode(FfmpegKind::Mpeg1, "once.mpg", 6);
    const int g = LoadGraph("once.mpg");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    clock_.AdvanceMilliseconds(1000);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 5);
    EXPECT_EQ(Movie(g)->stopped, 1);
    EXPECT_EQ(Movie(g)->playing, 0);
}

TEST_F(VideoGraph, ReleasedStreamsContinueFromTheirFrameInEverySlot) {
    Encode(FfmpegKind::Wmv, "a.wmv", 10);
    const int a = LoadGraph("a.wmv");
    const int b = LoadGraph("a.wmv");
    ASSERT_GE(b, 0);
    PlayMovieToGraph(a, 3);
    PlayMovieToGraph(b, 3);
    clock_.AdvanceMilliseconds(130);
    UpdateMovie(a);
    UpdateMovie(b);
    ReleaseAllMovieSurfacesBody();
    EXPECT_EQ(RestoreAllMovieSurfacesBody(), 0);
    EXPECT_EQ(Movie(a)->savedPosition, 3);
    EXPECT_EQ(Movie(b)->savedPosition, 3);
    clock_.AdvanceMilliseconds(40);
    UpdateMovie(a);
    UpdateMovie(b);
    EXPECT_EQ(Shown(a), 4);
    EXPECT_EQ(Shown(b), 4);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "Movie.vorn" in the folder, holding the files given, read from now on.
void UseMovieArchive(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    mkarc::ArchiveBuilder builder;
    for (const auto& [name, bytes] : files) builder.AddFile(name, bytes);
    mkarc::ArchiveOptions options;
    options.keyString = "K";
    std::string error;
    const std::string archive = builder.Build(options, &error);
    ASSERT_FALSE(archive.empty()) << error;
    dir.Write("Movie.vorn", archive);
    SetUseArchiveFlagBody(1);
    ArcInitialize();
    ArcSetExtension("vorn");
    ArcSetKeyString("K");
}

TEST_F(VideoGraph, ArchivedMoviePlaysFromATemporaryCopyDeletedOnClose) {
    const std::string onDisk = Encode(FfmpegKind::Mpeg1, "made.mpg", 8);
    const std::string bytes = ReadBytes(onDisk);
    std::filesystem::remove(onDisk);
    UseMovieArchive(dir_, {{"clip.mpg", bytes}});

    const int g = LoadGraph("Movie\\clip.mpg");
    ASSERT_GE(g, 0);
    MovieData* m = Movie(g);
    ASSERT_EQ(m->isTemporaryFile, 1);
    const auto copy = fs::Resolve(m->path);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(ReadBytes(*copy), bytes);
    PlayMovieToGraph(g, 1);
    clock_.AdvanceMilliseconds(130);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 3);
    DeleteGraph(g, 0);
    EXPECT_FALSE(std::filesystem::exists(*copy));
}

TEST_F(VideoGraph, FileThatNoStreamOpensLeavesNoTemporaryCopy) {
    dir_.Write("noise.mpg", std::string(700, 'Q'));
    // A folder of its own, so that other programs' files come and go elsewhere.
    const std::string temp = dir_.path() + "/temp";
    std::filesystem::create_directory(temp);
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    EXPECT_EQ(LoadGraph("noise.mpg"), -1);
    if (old) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    EXPECT_TRUE(Logged("ムービーファイルオープン処理時にエラーが発生しました"));
}

// A file that opens as a container but holds no picture (a video stream of
// size 0, or a sound track alone) is said to be no movie, and one whose
// pictures are too large to make room for says so: neither is a file that
// cannot be opened. One on disk is not copied, one from an archive leaves no
// copy behind.
TEST_F(VideoGraph, FileWithoutAPictureOfAUsableSizeIsRefusedWithItsOwnLogLine) {
    FfmpegClip soundOnly;
    soundOnly.withVideo = false;
    soundOnly.soundMilliseconds = 500;
    EncodeWithFfmpeg(soundOnly, dir_.path() + "/made.mpg");
    const std::string noVideo = ReadBytes(dir_.path() + "/made.mpg");
    const std::string noSize = WithoutPictureSize(ReadBytes(Encode(FfmpegKind::Mpeg1, "made.mpg", 8)));
    const std::string huge = WithClaimedAviSize(ReadBytes(Encode(FfmpegKind::RawAvi, "made.avi", 2)), 9000, 9000);
    std::filesystem::remove(dir_.path() + "/made.mpg");
    std::filesystem::remove(dir_.path() + "/made.avi");
    dir_.Write("size0.mpg", noSize);
    dir_.Write("sound.mpg", noVideo);
    dir_.Write("huge.avi", huge);
    UseMovieArchive(dir_, {{"size0.mpg", noSize}, {"huge.avi", huge}});
    const std::string temp = dir_.path() + "/temp";
    std::filesystem::create_directory(temp);
    ScopedEnv tmpdir("TMPDIR", temp.c_str());
    const char* noMovie = "動画ファイルではない可能性があります！";
    const char* noSurface = "DirectDrawSurface オブジェクトの作成に失敗しました";
    const struct {
        const char* file;
        const char* said;
    } cases[] = {{"size0.mpg", noMovie}, {"sound.mpg", noMovie}, {"Movie\\size0.mpg", noMovie},
                 {"huge.avi", noSurface}, {"Movie\\huge.avi", noSurface}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Lines().clear();
        EXPECT_EQ(OpenMovieToGraphBody(c.file, nullptr, nullptr, 0), -1);
        EXPECT_TRUE(Logged(c.said)) << Lines();
        EXPECT_FALSE(Logged(c.said == noMovie ? noSurface : noMovie)) << Lines();
        EXPECT_FALSE(Logged("が開けませんでした")) << Lines();
        EXPECT_TRUE(Logged("ムービーファイルオープン処理時にエラーが発生しました"));
        EXPECT_TRUE(std::filesystem::is_empty(temp));
    }
}

// A sample table's count is only a claim: one of 0x0FFFFFF0 entries in a
// box of a few bytes (2 GB of chunk offsets) reserves nothing near it.
TEST_F(VideoGraph, SampleTablesReserveNothingNearTheirClaim) {
    constexpr size_t kFar = size_t(64) << 20;
    const std::string whole = ReadBytes(Encode(FfmpegKind::Mp4, "clip.mp4", 8));
    for (const char* table : {"stco", "co64", "stss", "ctts"}) {
        SCOPED_TRACE(table);
        dir_.Write("claim.mp4", WithClaimedTableEntries(whole, table, 0x0FFFFFF0));
        LargestAllocation largest;
        EXPECT_EQ(OpenMovieToGraphBody("claim.mp4", nullptr, nullptr, 0), -1);
        EXPECT_LT(largest.Largest(), kFar);
    }
    LargestAllocation largest;
    const int movie = OpenMovieToGraphBody("clip.mp4", nullptr, nullptr, 0);
    ASSERT_GE(movie, 0) << "the file they were made from plays";
    EXPECT_LT(largest.Largest(), kFar);
    CloseMovieHandleBody(movie);
}

// Claims that FFmpeg could still reserve, just under its cap, in boxes of a
// few bytes: each file is refused unread, its reason in the log, having
// reserved no more than a few MB. The files they were made from play.
TEST_F(VideoGraph, TablesClaimingJustUnderTheCapAreRefusedUnread) {
    constexpr size_t kFew = size_t(4) << 20;
    const std::string whole = ReadBytes(Encode(FfmpegKind::Mp4, "whole.mp4", 8, 500));
    const std::string fragmented = ReadBytes(Encode(FfmpegKind::FragmentedMp4, "fragmented.mp4", 8, 500));
    for (const ClaimingFile& file : FilesClaimingNearTheCap(whole, fragmented)) {
        SCOPED_TRACE(file.name);
        dir_.Write("claim.mp4", file.bytes);
        Lines().clear();
        LargestAllocation largest;
        EXPECT_EQ(OpenMovieToGraphBody("claim.mp4", nullptr, nullptr, 0), -1);
        EXPECT_LT(largest.Largest(), kFew);
        EXPECT_TRUE(Logged(("'" + file.atom + "' atom claims").c_str())) << Lines();
    }
    for (const char* file : {"whole.mp4", "fragmented.mp4"}) {
        SCOPED_TRACE(file);
        LargestAllocation largest;
        const int movie = OpenMovieToGraphBody(file, nullptr, nullptr, 0);
        ASSERT_GE(movie, 0) << "the file they were made from plays";
        EXPECT_LT(largest.Largest(), kFew);
        CloseMovieHandleBody(movie);
    }
}

// A movie file cut short (its index was at the end) loaded as a graph: it
// is neither a picture nor a movie, and the one line says why of both.
TEST_F(VideoGraph, ACutMovieIsToldAsNeitherPictureNorMovie) {
    const std::string whole = ReadBytes(Encode(FfmpegKind::Mp4, "made.mp4", 8));
    dir_.Write("cut.mp4", whole.substr(0, whole.size() / 2));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraph("cut.mp4"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorn: picture \"cut.mp4\": not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA "
              "data), and not a movie the player plays (MP4 data it cannot decode)\n");
    EXPECT_EQ(GetMovieCount(), 0);
}

// Overlays do not exist here: an overlay request is one for the 24-bit
// surface, and on a 32-bit screen that one takes the screen's format. The
// mode is what a reopen after a display change asks for again.
TEST_F(VideoGraph, SurfaceModeAskedForFollowsTheScreensColourDepth) {
    Encode(FfmpegKind::Mpeg1, "mode.mpg", 4);
    const struct {
        int bits, asked, mode;
    } cases[] = {{0, 1, 2}, {0, 2, 2}, {16, 0, 0}, {16, 1, 2}, {16, 2, 2},
                 {32, 0, 0}, {32, 1, 0}, {32, 2, 0}, {16, 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, mode " << c.asked);
        GetGraphicsPlatform().requestedScreenBits = c.bits;
        const int movie = OpenMovieToGraphBody("mode.mpg", nullptr, nullptr, c.asked);
        ASSERT_GE(movie, 0);
        EXPECT_EQ(GetMovieData(movie)->surfaceMode, c.mode);
        ReleaseAllMovieSurfacesBody();
        GetGraphicsPlatform().requestedScreenBits = 16;
        EXPECT_EQ(RestoreAllMovieSurfacesBody(), 0);
        EXPECT_EQ(GetMovieData(movie)->surfaceMode, c.mode) << "kept over a display change";
        CloseMovieHandleBody(movie);
    }
}

// A playlist or concat list as a movie opens nothing it names: the movie
// outside the game folder stays untouched and the graph fails to load.
TEST_F(VideoGraph, ListsNamingAMovieOutsideTheFolderFailToOpen) {
    TempDir elsewhere;
    const std::string outside = elsewhere.path() + "/outside.mpg";
    EncodeWithFfmpeg(FfmpegClip{}, outside);
    const std::string named = "../" + std::filesystem::relative(outside, dir_.path()).string();
    dir_.Write("Movie/inner.m3u8", HlsPlaylist(named));
    const struct {
        const char* file;
        std::string content;
    } cases[] = {{"Movie/list.mpg", HlsPlaylist(named)}, {"Movie/nested.mpg", ConcatList("inner.m3u8")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir_.Write(c.file, c.content);
        FileAccessWatch watch(outside);
        ASSERT_TRUE(watch.ok());
        Lines().clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGraph(c.file), -1);
        // FFmpeg's own words on the refusal are the log's: standard error
        // holds the one report of the failed load.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("vorn: picture \"") + c.file +
                      "\": not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA data), and not a "
                      "movie the player plays (no Ogg Theora, MPEG, AVI, ASF or MP4 data)\n");
        EXPECT_TRUE(Logged("Format not on whitelist")) << Lines();
        EXPECT_FALSE(watch.Touched());
        EXPECT_TRUE(Logged((std::string("ファイル:") + c.file + " が開けませんでした").c_str()));
        EXPECT_TRUE(Logged("ムービーファイルオープン処理時にエラーが発生しました"));
    }
}

// A movie whose width is no whole step of the converters' 16 pixels shows
// every column of its frames, the last ones included.
TEST_F(VideoGraph, NarrowMoviesShowEveryColumn) {
    for (const int width : {18, 36}) {
        SCOPED_TRACE(testing::Message() << width << " pixels wide");
        FfmpegClip clip;
        clip.kind = FfmpegKind::Avi;
        clip.width = width;
        clip.height = 16;
        clip.frames = 2;
        EncodeWithFfmpeg(clip, dir_.path() + "/narrow.avi");
        const int g = LoadGraph("narrow.avi");
        ASSERT_GE(g, 0);
        UpdateMovie(g);
        int wrong = 0;
        for (int y = 0; y < clip.height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = GraphPixel(g, x, y);
                wrong += FrameNumberOfRgb(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)) != 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        DeleteGraph(g, 0);
    }
}

}  // namespace
}  // namespace vorn::test
