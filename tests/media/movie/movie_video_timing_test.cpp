// Frames that stand for times of their own: a frame is shown from its time
// until the next frame's time, whether a frame is held for seconds (an MP4's
// sample durations) or frames were dropped (an AVI's empty chunks), also
// over a pause and at the loop's end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/movie/timed_movies.h"

namespace vorn::test {
namespace {

class TimedVideoGraph : public VideoGraph {
protected:
    void Write(const char* name, const TimedClip& clip) { EncodeTimedMovie(clip, dir_.path() + "/" + name); }
    // Advances the clock to ms after the start and draws the movie.
    int ShownAt(int graph, int ms) {
        clock_.AdvanceMilliseconds(ms - elapsed_);
        elapsed_ = ms;
        UpdateMovie(graph);
        return Shown(graph);
    }
    // The frame shown at each time (ms after the start, frame), in turn.
    void ExpectShown(int graph, const std::vector<std::pair<int, int>>& shown) {
        for (const auto& [ms, frame] : shown) EXPECT_EQ(ShownAt(graph, ms), frame) << "at " << ms << " ms";
    }
    int elapsed_ = 0;
};

// A second of frames 10, one frame 20 held for two seconds, a second of
// frames 30 (25 ticks a second).
TimedClip HeldFrame() {
    TimedClip clip;
    for (int i = 0; i < 25; ++i) clip.frames.push_back({10, i});
    clip.frames.push_back({20, 25});
    for (int i = 0; i < 25; ++i) clip.frames.push_back({30, 75 + i});
    return clip;
}

// Frames 0 to 9, then ten frames dropped, then frames 20 to 29.
TimedClip DroppedFrames() {
    TimedClip clip;
    clip.avi = true;
    clip.frames = FrameRun(0, 10, 0);
    for (const TimedFrame& f : FrameRun(20, 10, 20)) clip.frames.push_back(f);
    return clip;
}

TEST_F(TimedVideoGraph, AFrameStandsUntilTheNextFramesTime) {
    Write("dropped.avi", DroppedFrames());
    // The AVI muxer keeps the dropped frames' places as empty chunks.
    const std::string dropped = ReadFile(dir_.path() + "/dropped.avi");
    ASSERT_NE(dropped.find(std::string("00dc\0\0\0\0", 8)), std::string::npos);
    Write("held.mp4", HeldFrame());
    const struct {
        const char* file;
        std::vector<std::pair<int, int>> shown;  // milliseconds, the frame shown then
    } cases[] = {
        {"held.mp4", {{500, 10}, {1000, 20}, {1500, 20}, {2500, 20}, {2980, 20}, {3000, 30}, {3500, 30}}},
        {"dropped.avi", {{200, 5}, {399, 9}, {500, 9}, {780, 9}, {800, 20}, {1000, 25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int g = LoadGraph(c.file);
        ASSERT_GE(g, 0);
        PlayMovieToGraph(g, 1);
        elapsed_ = 0;
        ExpectShown(g, c.shown);
        DeleteGraph(g, 0);
    }
}

// Paused in the middle of a held frame, the movie goes on from there: the
// frame stands for what is left of its time, not for the whole of it again.
TEST_F(TimedVideoGraph, APausedHeldFrameStandsOnlyForTheRestOfItsTime) {
    Write("held.mp4", HeldFrame());
    const int g = LoadGraph("held.mp4");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    EXPECT_EQ(ShownAt(g, 2500), 20);
    PauseMovieToGraph(g);
    clock_.AdvanceMilliseconds(5000);
    PlayMovieToGraph(g, 1);
    EXPECT_EQ(ShownAt(g, 2900), 20);  // 2.9 s of the movie's time
    EXPECT_EQ(ShownAt(g, 3100), 30);
}

// A looping movie whose last frame is held starts over when that frame's
// time is out, not one frame after it began.
TEST_F(TimedVideoGraph, ALoopingMovieWaitsOutItsLastFrame) {
    TimedClip clip;
    clip.frames = FrameRun(0, 6, 0);
    clip.endTick = 50;  // frame 5 stands from 0.2 s to 2 s
    Write("loop.mp4", clip);
    const int g = LoadGraph("loop.mp4");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 3);
    ExpectShown(g, {{100, 2}, {240, 5}, {1200, 5}, {1980, 5}, {2000, 0}, {2090, 2}, {4300, 5}});
    EXPECT_EQ(Movie(g)->stopped, 0);
}

// Played once, the movie ends when its last frame's time is out.
TEST_F(TimedVideoGraph, AMovieEndsWhenItsLastFramesTimeIsOut) {
    TimedClip clip;
    clip.frames = FrameRun(0, 3, 0);
    clip.endTick = 50;
    Write("once.mp4", clip);
    const int g = LoadGraph("once.mp4");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    EXPECT_EQ(ShownAt(g, 1900), 2);
    EXPECT_EQ(Movie(g)->stopped, 0);
    EXPECT_EQ(ShownAt(g, 2000), 2);
    EXPECT_EQ(Movie(g)->stopped, 1);
}

// A WMV states no frame's length: each stands as long as the step between
// two frames, also in a WMV of two, of which FFmpeg learns no rate. Looping,
// its second frame stands as long as its first.
TEST_F(TimedVideoGraph, AFrameWithoutALengthStandsAsLongAsAStep) {
    FfmpegClip clip;
    clip.kind = FfmpegKind::Wmv;
    clip.frames = 2;
    EncodeWithFfmpeg(clip, dir_.path() + "/two.wmv");
    const int g = LoadGraph("two.wmv");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 3);
    ExpectShown(g, {{20, 0}, {45, 1}, {75, 1}, {95, 0}, {125, 1}, {155, 1}, {175, 0}});
    EXPECT_EQ(Movie(g)->stopped, 0);
}

}  // namespace
}  // namespace vorn::test
