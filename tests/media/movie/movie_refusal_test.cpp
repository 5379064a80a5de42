// Movies refused for what they hold are named on standard error for it, as
// still pictures are, while Log.txt keeps the lines the library writes; a
// refused file on disk is not copied to be tried again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/file_watch.h"
#include "tests/support/movie/mp4_boxes.h"

namespace vorn::test {
namespace {

std::string TheoraStating(Chroma chroma, int width, int height, int frames = 12) {
    TheoraClip clip;
    clip.frames = frames;
    clip.chroma = chroma;
    clip.claimedWidth = width;
    clip.claimedHeight = height;
    const MovieBytes bytes = EncodeTheora(clip);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST_F(VideoGraph, ARefusedMovieIsNamedForWhatItMet) {
    const std::string rawAvi = ReadFile(Encode(FfmpegKind::RawAvi, "raw.avi", 2));
    const std::string mp4 = ReadFile(Encode(FfmpegKind::Mp4, "whole.mp4", 8));
    FfmpegClip soundOnly;
    soundOnly.withVideo = false;
    soundOnly.soundMilliseconds = 500;
    EncodeWithFfmpeg(soundOnly, dir_.path() + "/sound.mpg");
    // An MP4 whose movie box comes first, with no file type box before it,
    // cut in the middle of that box.
    std::vector<Box> boxes = ReadBoxes(mp4);
    const std::string moov = BoxAt(boxes, "moov").Bytes();
    const struct {
        const char* file;
        std::string bytes;  // empty: made above
        const char* reason;
        const char* logged;
    } cases[] = {
        {"huge.avi", WithClaimedAviSize(rawAvi, 9000, 9000),
         "a 9000 x 9000 AVI movie, more memory than a picture may take",
         "DirectDrawSurface オブジェクトの作成に失敗しました"},
        {"large.avi", WithClaimedAviSize(rawAvi, 7000, 7000), "a 7000 x 7000 AVI movie, larger than its data could code",
         "DirectDrawSurface オブジェクトの作成に失敗しました"},
        {"sound.mpg", "", "not a movie the player plays (MPEG data without a picture)",
         "動画ファイルではない可能性があります！"},
        {"size0.mpg", WithoutPictureSize(ReadFile(Encode(FfmpegKind::Mpeg1, "made.mpg", 4))),
         "not a movie the player plays (MPEG data without a picture)", "動画ファイルではない可能性があります！"},
        {"memory.ogv", TheoraStating(Chroma::k444, 3824, 3824),
         "a 3824 x 3824 Theora movie, more memory than a picture may take",
         "Theora ムービーのフレームレートまたはサイズが不正です"},
        {"data.ogv", TheoraStating(Chroma::k420, 2304, 2304),
         "a 2304 x 2304 Theora movie, larger than its data could code",
         "Theora ムービーのフレームの大きさに比べてデータが少なすぎます"},
        {"wide.ogv", TheoraStating(Chroma::k420, 70000, 16),
         "a 70000 x 16 Theora movie, wider or taller than the 65535 pixels a graph may be",
         "Theora ムービーのフレームレートまたはサイズが不正です"},
        {"empty.ogv", TheoraStating(Chroma::k420, 0, 0, 0), "a Theora movie without frames",
         "Theora ムービーにフレームがありません"},
        {"moov.mp4", moov.substr(0, moov.size() / 2), "not a movie the player plays (MP4 data it cannot decode)",
         "ムービーファイルオープン処理時にエラーが発生しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.bytes.empty()) dir_.Write(c.file, c.bytes);
        Lines().clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGraph(c.file), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        // The picture loaders' reason first, then the movie's.
        EXPECT_EQ(said.rfind(std::string("vorn: picture \"") + c.file + "\": ", 0), 0u) << said;
        const std::string end = std::string(", and ") + c.reason + "\n";
        EXPECT_TRUE(said.size() >= end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0)
            << said;
        EXPECT_TRUE(Logged(c.logged)) << Lines();
        EXPECT_EQ(GetMovieCount(), 0);
    }
}

// An empty file is no picture and no movie for the same reason, said once.
TEST_F(VideoGraph, AnEmptyFileIsNamedOnce) {
    for (const char* file : {"empty.avi", "empty.mp4", "empty.ogv"}) {
        SCOPED_TRACE(file);
        dir_.Write(file, "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGraph(file), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("vorn: picture \"") + file + "\": an empty file\n");
    }
}

// The stand-in opens only files on disk, so a movie inside an archive is
// copied to a temporary file; one on disk that it refused would be refused
// again from a copy, and is not copied.
TEST_F(VideoGraph, ARefusedFileOnDiskIsNotCopied) {
    const std::string mp4 = ReadFile(Encode(FfmpegKind::Mp4, "whole.mp4", 8));
    dir_.Write("noise.mpg", std::string(700, 'Q'));
    dir_.Write("cut.mp4", mp4.substr(0, mp4.size() / 2));
    const std::string temp = dir_.path() + "/temp";
    std::filesystem::create_directory(temp);
    ScopedEnv tmpdir("TMPDIR", temp.c_str());
    for (const char* file : {"noise.mpg", "cut.mp4"}) {
        SCOPED_TRACE(file);
        FileAccessWatch watch(temp);
        ASSERT_TRUE(watch.ok());
        EXPECT_EQ(OpenMovieToGraphBody(file, nullptr, nullptr, 0), -1);
        EXPECT_FALSE(watch.Touched()) << "a file was made in the temporary folder";
    }
}

}  // namespace
}  // namespace vorn::test
