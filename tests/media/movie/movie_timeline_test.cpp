// A movie's picture and sound on the file's one time line: a picture that
// starts after its sound keeps its time, a looping movie whose sound is
// shorter than its picture starts over with its picture, frames passed over
// are never converted, a sound of any length plays on, and a sound at a rate
// the player does not play is named for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/movie/movie_video.h"
#include "media/sound/sound_play.h"
#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/movie/mp4_boxes.h"
#include "tests/support/movie/timed_movies.h"

namespace vorn::test {
namespace {

class TimelineGraph : public SoundVideoGraph {
protected:
    // An MP4 or AVI of `frames` at 25 a second, colour 10 up to frame
    // `change` and 20 from there, beside a sound of soundMs, started looping;
    // the graph, or -1.
    int PlayLooping(FfmpegKind kind, int frames, int change, int soundMs) {
        FfmpegClip clip;
        clip.kind = kind;
        clip.frames = frames;
        clip.soundMilliseconds = soundMs;
        clip.number = [change](int n) { return n < change ? 10 : 20; };
        EncodeWithFfmpeg(clip, dir_.path() + "/loop.movie");
        const int g = LoadGraph("loop.movie");
        if (g >= 0) PlayMovieToGraph(g, 3);
        return g;
    }
};

constexpr FfmpegKind kLoopKinds[] = {FfmpegKind::Mp4, FfmpegKind::Avi};

// A picture of two colours, two seconds each, beside a sound of one second,
// played looping: the sound is heard for its second, then the picture goes
// on in silence, and both start over when the picture's last frame's time
// is out.
TEST_F(TimelineGraph, ALoopingMovieWithAShortSoundStartsOverWithItsPicture) {
    for (const FfmpegKind kind : kLoopKinds) {
        SCOPED_TRACE(kind == FfmpegKind::Mp4 ? "MP4" : "AVI");
        const int g = PlayLooping(kind, 100, 50, 1000);
        ASSERT_GE(g, 0);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        EXPECT_GT(PlayDrawn(g, 900), kHeard);
        EXPECT_EQ(Shown(g), 10);
        PlayDrawn(g, 300);
        EXPECT_LT(PlayDrawn(g, 600), kHeard) << "silent after the sound's end";
        EXPECT_EQ(Shown(g), 10);
        PlayDrawn(g, 300);
        EXPECT_EQ(Shown(g), 20) << "the picture goes on at 2 s";
        EXPECT_LT(PlayDrawn(g, 1800), kHeard);
        EXPECT_EQ(Shown(g), 20);
        // At 4 s, an update or two late, picture and sound start over...
        EXPECT_GT(PlayDrawn(g, 200), kHeard);
        EXPECT_EQ(Shown(g), 10);
        EXPECT_LE(SoundMs(g), 200);
        // ...and again at 8 s.
        EXPECT_GT(PlayDrawn(g, 700), kHeard);
        EXPECT_EQ(Shown(g), 10);
        PlayDrawn(g, 400);
        EXPECT_LT(PlayDrawn(g, 1000), kHeard);
        EXPECT_EQ(Shown(g), 20);
        EXPECT_LT(PlayDrawn(g, 1600), kHeard);
        EXPECT_GT(PlayDrawn(g, 300), kHeard);
        EXPECT_EQ(Shown(g), 10);
        EXPECT_EQ(Movie(g)->stopped, 0);
        DeleteGraph(g, 0);
    }
}

// A picture of one second beside a sound of two, played looping: the last
// frame stands while the sound plays on, and both start over when the sound
// ends.
TEST_F(TimelineGraph, ALoopingMovieWithALongerSoundStartsOverWhenItsSoundEnds) {
    for (const FfmpegKind kind : kLoopKinds) {
        SCOPED_TRACE(kind == FfmpegKind::Mp4 ? "MP4" : "AVI");
        const int g = PlayLooping(kind, 25, 13, 2000);
        ASSERT_GE(g, 0);
        EXPECT_GT(PlayDrawn(g, 400), kHeard);
        EXPECT_EQ(Shown(g), 10);
        EXPECT_GT(PlayDrawn(g, 1400), kHeard);
        EXPECT_EQ(Shown(g), 20) << "the last frame stands while the sound plays";
        EXPECT_GT(PlayDrawn(g, 300), kHeard);
        EXPECT_EQ(Shown(g), 10);
        EXPECT_LE(SoundMs(g), 300);
        // ...and again at 4 s.
        EXPECT_GT(PlayDrawn(g, 1700), kHeard);
        EXPECT_EQ(Shown(g), 20);
        EXPECT_GT(PlayDrawn(g, 400), kHeard);
        EXPECT_EQ(Shown(g), 10);
        EXPECT_LE(SoundMs(g), 300);
        EXPECT_EQ(Movie(g)->stopped, 0);
        DeleteGraph(g, 0);
    }
}

// A movie's sound plays on past 2^31 bytes of samples with its picture:
// 47 minutes of 192 kHz stereo in an MP4 of some 50 KB, played from 46 min
// 20 s, where the sound stopped before, (the sound read on to there as it
// is read when played) past 46 min 36 s. The picture changes every minute.
TEST_F(TimelineGraph, AMovieSoundPlaysOnPastTwoGigabytesOfSamples) {
    TimedClip clip;
    clip.ticksPerSecond = 1;
    for (int n = 0; n < 48; ++n) clip.frames.push_back({n, 60 * n});
    clip.soundSeconds = 47 * 60;
    clip.soundRate = 192000;
    EncodeTimedMovie(clip, dir_.path() + "/long.mp4");
    const int g = LoadGraph("long.mp4");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    ASSERT_NE(Movie(g)->soundHandle, -1);
    ASSERT_EQ(SetSoundCurrentTimeBody(2780 * 1000, Movie(g)->soundHandle), 0);
    for (int second = 1; second <= 20; ++second) {
        SCOPED_TRACE(testing::Message() << 2780 + second << " s");
        ASSERT_GT(PlayDrawn(g, 1000), kHeard);
        EXPECT_NEAR(SoundMs(g), (2780 + second) * 1000, 20);
        EXPECT_EQ(Shown(g), SoundMs(g) / 60000);
    }
    EXPECT_EQ(Movie(g)->stopped, 0);
}

// The MP4 with every frame of its first track stamped at time 0.
std::string WithEveryFrameAtTimeZero(const std::string& mp4) {
    std::vector<Box> boxes = ReadBoxes(mp4);
    Box& stts = BoxAt(boxes, "moov/trak/mdia/minf/stbl/stts");
    // Version and flags, the count of entries, then samples and duration
    // each. FFmpeg takes one entry of duration 0 for frames a track's length
    // apart: the last frame lasts a tick.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(stts.body.at(at + i));
        return v;
    };
    uint32_t samples = 0;
    for (uint32_t e = 0; e < be32(4); ++e) samples += be32(8 + 8 * size_t(e));
    stts.body = VersionFlags(0) + Be32(2) + Be32(samples - 1) + Be32(0) + Be32(1) + Be32(1);
    return WriteBoxes(boxes);
}

// A thousand frames a second, or all at time 0: the frames whose time
// passed between two updates are decoded, and only the one shown is
// converted.
TEST_F(VideoGraph, AnUpdateConvertsOnlyTheFrameItShows) {
    FfmpegClip clip;
    clip.kind = FfmpegKind::H264Mp4;
    clip.width = clip.height = 64;
    clip.fps = 1000;
    clip.frames = 1000;
    clip.number = [](int n) { return n / 100; };
    EncodeWithFfmpeg(clip, dir_.path() + "/fast.mp4");
    dir_.Write("stacked.mp4", WithEveryFrameAtTimeZero(ReadFile(dir_.path() + "/fast.mp4")));
    auto converted = [](int graph) { return GetMovieVideoStream(Movie(graph))->FramesConverted(); };

    const int fast = LoadGraph("fast.mp4");
    ASSERT_GE(fast, 0);
    EXPECT_EQ(converted(fast), 1) << "the first picture, at open";
    PlayMovieToGraph(fast, 1);
    clock_.AdvanceMilliseconds(450);
    UpdateMovie(fast);
    EXPECT_EQ(Shown(fast), 4);
    EXPECT_EQ(converted(fast), 2);
    clock_.AdvanceMilliseconds(400);
    UpdateMovie(fast);
    EXPECT_EQ(Shown(fast), 8);
    EXPECT_EQ(converted(fast), 3);

    const int stacked = LoadGraph("stacked.mp4");
    ASSERT_GE(stacked, 0);
    PlayMovieToGraph(stacked, 1);
    clock_.AdvanceMilliseconds(40);
    UpdateMovie(stacked);
    EXPECT_EQ(Shown(stacked), 9) << "the last of the frames stamped 0";
    EXPECT_EQ(converted(stacked), 2);
    EXPECT_EQ(Movie(stacked)->stopped, 1);
}

// Blue, red and green a second each, the picture starting after its sound
// (an MP4's empty edit of a second, an MPEG program stream's video stamped
// 0.97 s after its sound, an AVI's empty chunks): before its first time the
// first frame shows, then each at its time on the file's time line, by the
// sound and by the clock alike.
struct LatePicture {
    const char* name;
    FfmpegKind kind;
    int delayMs;
};
const LatePicture kLatePictures[] = {
    {"MP4", FfmpegKind::Mp4, 1000}, {"MPEG-1", FfmpegKind::Mpeg1, 970}, {"AVI", FfmpegKind::Avi, 1000}};

std::string EncodeLate(const LatePicture& late, const std::string& folder) {
    FfmpegClip clip;
    clip.kind = late.kind;
    clip.frames = 75;
    clip.number = [](int n) { return 10 * (n / 25 + 1); };
    clip.videoDelayMs = late.delayMs;
    clip.soundMilliseconds = 4000;
    EncodeWithFfmpeg(clip, folder + "/late.movie");
    return "late.movie";
}

// The frame shown at each time: 10 until the red's time, 20 until the green's.
void ExpectLateTimes(const LatePicture& late, const std::function<int(int ms)>& shownAt) {
    const int red = 1000 + late.delayMs, green = 2000 + late.delayMs;
    for (const int ms : {500, red - 60, red + 60, green - 60, green + 60}) {
        EXPECT_EQ(shownAt(ms), ms < red ? 10 : ms < green ? 20 : 30) << "at " << ms << " ms";
    }
}

TEST_F(TimelineGraph, APictureThatStartsAfterItsSoundKeepsItsTime) {
    for (const LatePicture& late : kLatePictures) {
        SCOPED_TRACE(late.name);
        const int g = LoadGraph(EncodeLate(late, dir_.path()).c_str());
        ASSERT_GE(g, 0);
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), 10) << "the first picture, at open";
        ASSERT_EQ(PlayMovieToGraph(g, 1), 0);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        int elapsed = 0;
        ExpectLateTimes(late, [&](int ms) {
            EXPECT_GT(PlayDrawn(g, ms - elapsed), kHeard);
            elapsed = ms;
            EXPECT_NEAR(SoundMs(g), ms, 10);
            return Shown(g);
        });
        DeleteGraph(g, 0);
    }
}

TEST_F(VideoGraph, APictureThatStartsAfterItsSoundKeepsItsTimeByTheClock) {
    for (const LatePicture& late : kLatePictures) {
        SCOPED_TRACE(late.name);
        const int g = LoadGraph(EncodeLate(late, dir_.path()).c_str());
        ASSERT_GE(g, 0);
        ASSERT_EQ(PlayMovieToGraph(g, 1), 0);
        int elapsed = 0;
        ExpectLateTimes(late, [&](int ms) {
            clock_.AdvanceMilliseconds(ms - elapsed);
            elapsed = ms;
            UpdateMovie(g);
            return Shown(g);
        });
        DeleteGraph(g, 0);
    }
}

}  // namespace
}  // namespace vorn::test
