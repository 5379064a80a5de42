// What a movie file other than Theora makes the player reserve, loaded as a
// graph the way a game reaches it (a transition image, say) and played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/movie/stated_movies.h"

namespace vorn::test {
namespace {

// Files of a few hundred bytes to 31 KB whose headers state frames of up to
// 8192 x 8192, AVI tags of 496 MB, MP4 descriptors of 159 to 256 MB or DVD
// subpictures of 159 to 496 MB: none reserves a block its bytes could not
// fill, in FFmpeg, in the movie's frame or in its graph, nor many smaller
// ones that add up to more than a small movie holds.
TEST_F(VideoGraph, SmallFilesStatingHugeFramesOrTagsReserveNoLargeBlock) {
    constexpr size_t kLarge = size_t(48) << 20;
    constexpr size_t kHeld = size_t(8) << 20;
    for (const StatedMovie& movie : MoviesStatingMoreThanTheirBytes()) {
        SCOPED_TRACE(movie.name);
        ASSERT_LE(movie.bytes.size(), size_t(31) << 10);
        dir_.Write(movie.name, movie.bytes);
        LargestAllocation largest;
        const int graph = LoadAndPlay(movie.name.c_str());
        if (graph >= 0) DeleteGraph(graph, 0);
        EXPECT_LT(largest.Largest(), kLarge) << movie.bytes.size() << " bytes, graph " << graph;
        EXPECT_LT(largest.PeakHeld(), kHeld) << movie.bytes.size() << " bytes, graph " << graph;
    }
}

// The other side of the bound: the smallest valid files of each container,
// a frame or a few of a few pixels, with and without a short sound, load and
// show every frame.
TEST_F(VideoGraph, TheSmallestValidMoviesOfEachContainerPlayEveryFrame) {
    const struct {
        const char* name;
        FfmpegKind kind;
    } kinds[] = {{"MPEG-1", FfmpegKind::Mpeg1},      {"WMV", FfmpegKind::Wmv},
                 {"AVI", FfmpegKind::Avi},           {"raw AVI", FfmpegKind::RawAvi},
                 {"MP4", FfmpegKind::Mp4},           {"fragmented MP4", FfmpegKind::FragmentedMp4},
                 {"H.264 MP4", FfmpegKind::H264Mp4}};
    const struct {
        int width, height;
    } sizes[] = {{2, 2}, {16, 16}, {34, 18}, {176, 144}};
    for (const auto& k : kinds) {
        for (const auto& size : sizes) {
            for (const int frames : {1, 3}) {
                for (const int soundMs : {0, 120}) {
                    SCOPED_TRACE(testing::Message() << k.name << " " << size.width << " x " << size.height << ", "
                                                    << frames << " frames, sound " << soundMs << " ms");
                    FfmpegClip clip;
                    clip.kind = k.kind;
                    clip.width = size.width;
                    clip.height = size.height;
                    clip.frames = frames;
                    clip.fps = 25;
                    clip.soundMilliseconds = soundMs;
                    EncodeWithFfmpeg(clip, dir_.path() + "/small");
                    const int g = LoadGraph("small");
                    ASSERT_GE(g, 0);
                    // Every frame shows, in order: the frames are taken at the
                    // times the file gives them (FFmpeg's fragments with sound
                    // put the second frame later than a frame on).
                    PlayMovieToGraph(g, 1);
                    std::vector<int> shown;
                    for (int ms = 0; ms <= frames * 40 + 100; ms += 10) {
                        UpdateMovie(g);
                        const uint32_t p = GraphPixel(g, size.width / 2, size.height / 2);
                        const int frame = FrameNumberOfRgb(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
                        if (shown.empty() || shown.back() != frame) shown.push_back(frame);
                        clock_.AdvanceMilliseconds(10);
                    }
                    std::vector<int> every(frames);
                    for (int i = 0; i < frames; ++i) every[size_t(i)] = i;
                    EXPECT_EQ(shown, every);
                    DeleteGraph(g, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorn::test
