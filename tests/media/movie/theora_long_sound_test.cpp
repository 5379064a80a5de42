// A Theora movie's sound is a stream sound of any length: 100 minutes of
// 96 kHz stereo, 2.3 GB of PCM (past the 2 GB a sound decoded whole may
// take from 93 minutes on at that rate), plays with the movie to its end.
#include <gtest/gtest.h>

#include <string>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/silent_vorbis.h"

namespace vorn::test {
namespace {

class TheoraLongSound : public SoundVideoGraph {};

TEST_F(TheoraLongSound, AHundredMinuteSoundAt96kHzPlaysToItsEnd) {
    constexpr int kMinuteMs = 60 * 1000;
    TheoraClip clip;
    clip.frames = 4;
    clip.fpsNumerator = 1;
    const Bytes movie = WithSoundBeside(EncodeTheora(clip), SilentVorbis(2, 96000, int64_t{100} * 60 * 96000));
    dir_.Write("m.ogv", std::string(movie.begin(), movie.end()));
    ::testing::internal::CaptureStderr();
    const int g = LoadGraph("m.ogv");
    if (g >= 0) {
        PlayMovieToGraph(g, 1);
        Play(500);
        UpdateMovie(g);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing refused";
    ASSERT_GE(g, 0);
    const int sound = Movie(g)->soundHandle;
    ASSERT_NE(sound, -1);
    // With the 44100 samples a Vorbis length adds.
    EXPECT_EQ(GetSoundTotalTimeBody(sound), 100 * kMinuteMs + 44100 * 1000 / 96000);
    EXPECT_NEAR(SoundMs(g), 500, 2);
    // Its last seconds, 99 min 58 s in, then the end of its data.
    PauseMovieToGraph(g, 0);
    const int at = 100 * kMinuteMs - 2000;
    ASSERT_EQ(SetSoundCurrentTimeBody(at, sound), 0);
    PlayMovieToGraph(g, 1);
    Play(1000);
    EXPECT_NEAR(SoundMs(g), at + 1000, 2);
    EXPECT_EQ(CheckSoundPlayingBody(sound), 1);
    Play(3000);
    EXPECT_EQ(CheckSoundPlayingBody(sound), 0) << "the end of its data";
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 3) << "its last frame";
    DeleteGraph(g, 0);
}

}  // namespace
}  // namespace vorn::test
