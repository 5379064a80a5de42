// The log of a test play gets none of FFmpeg's words for a valid movie
// the game shows and plays: they are kept for files that earn them.
#include <gtest/gtest.h>

#include <string>

#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {
namespace {

TEST_F(SoundVideoGraph, AValidMovieLeavesNoFfmpegLineInTheLog) {
    const struct {
        const char* name;
        FfmpegKind kind;
        int soundTracks;
    } cases[] = {{"MP4 with two sound tracks", FfmpegKind::Mp4, 2},
                 {"AVI", FfmpegKind::Avi, 1},
                 {"MPEG-1 with two sound tracks", FfmpegKind::Mpeg1, 2},
                 {"WMV", FfmpegKind::Wmv, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FfmpegClip clip;
        clip.kind = c.kind;
        clip.frames = 25;
        clip.soundMilliseconds = 1000;
        clip.soundTracks = c.soundTracks;
        EncodeWithFfmpeg(clip, dir_.path() + "/shown.movie");
        Lines().clear();
        const int g = LoadGraph("shown.movie");
        ASSERT_GE(g, 0);
        PlayMovieToGraph(g, 3);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        EXPECT_GT(PlayDrawn(g, 2500), kHeard);
        EXPECT_EQ(Lines(), "");
        DeleteGraph(g, 0);
    }
}

}  // namespace
}  // namespace vorn::test
