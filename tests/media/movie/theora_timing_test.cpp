// A Theora movie's picture against its sound: paced by the sound while it
// plays, then by the clock to the picture's own end; a looping movie starts
// picture and sound over together at the end of the longer of them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {
namespace {

// What the movie shows and plays up to a moment of its play.
struct TheoraMoment {
    int ms;        // from the start of the play
    int shown;     // the colour number on the graph then
    int heard;     // 1: the sound was heard since the last moment, 0: silence, -1: either
    int stopped;   // the movie's stopped mark then
};

struct TheoraTimingCase {
    const char* name;
    int frames;        // at 25 a second
    int change;        // the first frame of colour 20 (10 before it)
    int soundMs;
    int playType;
    std::vector<TheoraMoment> moments;
};

// A picture of two colours, two seconds each, beside a sound of one; a
// picture of one second beside a sound of two.
const TheoraTimingCase kTheoraTimings[] = {
    {"a short sound, played once", 100, 50, 1000, 1,
     {{900, 10, 1, 0}, {1200, 10, -1, 0}, {1800, 10, 0, 0}, {2200, 20, -1, 0}, {3900, 20, 0, 0},
      {4200, 20, 0, 1}, {9000, 20, 0, 1}}},
    {"a short sound, looping", 100, 50, 1000, 3,
     {{900, 10, 1, 0}, {1200, 10, -1, 0}, {1800, 10, 0, 0}, {2200, 20, -1, 0}, {3900, 20, 0, 0},
      {4200, 10, 1, 0}, {4900, 10, 1, 0}, {5200, 10, -1, 0}, {5900, 10, 0, 0}, {6200, 20, -1, 0},
      {7900, 20, 0, 0}, {8200, 10, 1, 0}}},
    {"a longer sound, looping", 25, 13, 2000, 3,
     {{400, 10, 1, 0}, {1800, 20, 1, 0}, {2200, 10, 1, 0}, {3800, 20, 1, 0}, {4200, 10, 1, 0}}},
    {"a longer sound, played once", 25, 13, 2000, 1,
     {{400, 10, 1, 0}, {1800, 20, 1, 0}, {2300, 20, -1, 1}, {4000, 20, 0, 1}}},
};

class TheoraTiming : public SoundVideoGraph {
protected:
    // The case's movie, loaded as a graph and started; the graph, or -1.
    int Start(const TheoraTimingCase& c) {
        TheoraClip clip;
        clip.width = clip.height = 64;
        clip.frames = c.frames;
        clip.fpsNumerator = 25;
        clip.keyEvery = 10;
        clip.soundMilliseconds = c.soundMs;
        clip.soundLayout = SoundLayout::kMuxed;
        const int change = c.change;
        clip.picture = [change](int frame, int, int) {
            Yuv colour{};
            FrameYuv(frame < change ? 10 : 20, &colour.y, &colour.u, &colour.v);
            return colour;
        };
        const MovieBytes bytes = EncodeTheora(clip);
        dir_.Write("timed.ogv", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const int g = LoadGraph("timed.ogv");
        if (g >= 0) PlayMovieToGraph(g, c.playType);
        return g;
    }
};

TEST_F(TheoraTiming, ThePictureGoesOnAfterItsSoundAndStartsOverWithTheLonger) {
    for (const TheoraTimingCase& c : kTheoraTimings) {
        SCOPED_TRACE(c.name);
        const int g = Start(c);
        ASSERT_GE(g, 0);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        int elapsed = 0;
        for (const TheoraMoment& at : c.moments) {
            SCOPED_TRACE(testing::Message() << "at " << at.ms << " ms");
            const int loudest = PlayDrawn(g, at.ms - elapsed);
            elapsed = at.ms;
            if (at.heard == 1) {
                EXPECT_GT(loudest, kHeard);
            } else if (at.heard == 0) {
                EXPECT_LT(loudest, kHeard);
            }
            EXPECT_EQ(Shown(g), at.shown);
            EXPECT_EQ(Movie(g)->stopped, at.stopped);
            EXPECT_EQ(Movie(g)->playing, 1 - at.stopped);
        }
        DeleteGraph(g, 0);
    }
}

// A pass starts picture and sound over together: the sound from its top as
// the first frame shows again.
TEST_F(TheoraTiming, ALoopingMovieStartsItsSoundOverWithItsFirstFrame) {
    const TheoraTimingCase& shortSound = kTheoraTimings[1];
    const int g = Start(shortSound);
    ASSERT_GE(g, 0);
    int restartedAt = -1;
    for (int ms = 10; ms <= 4200 && restartedAt < 0; ms += 10) {
        PlayDrawn(g, 10);
        if (ms > 2500 && Shown(g) == 10) restartedAt = ms;
    }
    ASSERT_GT(restartedAt, 0) << "it never started over";
    EXPECT_GE(restartedAt, 4000);
    EXPECT_LE(restartedAt, 4030);
    EXPECT_EQ(CheckSoundPlayingBody(Movie(g)->soundHandle), 1);
    EXPECT_LE(SoundMs(g), 30);
}

// Paused after its sound ended, the movie goes on by the clock where it
// stopped when it plays again, and its sound stays silent until the pass
// starts over.
TEST_F(TheoraTiming, AMoviePausedAfterItsSoundEndedResumesByTheClock) {
    const int g = Start(kTheoraTimings[1]);
    ASSERT_GE(g, 0);
    PlayDrawn(g, 1500);
    PauseMovieToGraph(g, 1);
    EXPECT_LT(PlayDrawn(g, 3000), kHeard);
    EXPECT_EQ(Shown(g), 10);
    ResumeAllMovies();
    EXPECT_LT(PlayDrawn(g, 400), kHeard);
    EXPECT_EQ(Shown(g), 10);
    EXPECT_LT(PlayDrawn(g, 200), kHeard);
    EXPECT_EQ(Shown(g), 20) << "2.1 s of the movie's time";
    EXPECT_LT(PlayDrawn(g, 1800), kHeard);
    EXPECT_GT(PlayDrawn(g, 200), kHeard) << "the new pass";
    EXPECT_EQ(Shown(g), 10);
}

}  // namespace
}  // namespace vorn::test
