// A sound that starts long after its picture (an MP4's empty edit): the
// picture plays from the start, the sound is silent until its time.
#include <gtest/gtest.h>

#include <string>

#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {
namespace {

TEST_F(SoundVideoGraph, ASoundElevenSecondsAfterItsPictureIsSilentUntilItsTime) {
    FfmpegClip clip;
    clip.kind = FfmpegKind::Mp4;
    clip.frames = 50;  // 2 s, each numbered by itself
    clip.soundMilliseconds = 3000;
    clip.soundDelayMs = 11000;
    EncodeWithFfmpeg(clip, dir_.path() + "/late.mp4");
    const int g = LoadGraph("late.mp4");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    ASSERT_NE(Movie(g)->soundHandle, -1);
    EXPECT_LT(PlayDrawn(g, 1020), kHeard);
    EXPECT_EQ(Shown(g), 25) << "the picture is not held back";
    EXPECT_LT(PlayDrawn(g, 9880), kHeard);
    EXPECT_EQ(Shown(g), 49) << "its last frame stands while the sound is to come";
    EXPECT_NEAR(SoundMs(g), 10900, 20);
    EXPECT_LT(PlayDrawn(g, 80), kHeard);
    EXPECT_GT(PlayDrawn(g, 300), kHeard) << "heard from 11 s";
    EXPECT_GT(PlayDrawn(g, 2500), kHeard);
    EXPECT_EQ(Movie(g)->stopped, 0);
    PlayDrawn(g, 400);
    EXPECT_EQ(Movie(g)->stopped, 1) << "ended with its sound";
    EXPECT_EQ(Shown(g), 49);
}

}  // namespace
}  // namespace vorn::test
