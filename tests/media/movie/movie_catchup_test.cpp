// A movie whose frames fall due faster than they decode: an update decodes
// what the frame it shows needs, not every frame whose time passed, and
// still shows the frame due, by the clock or by a sound it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "media/movie/movie_video.h"
#include "media/screen/screen.h"
#include "media/sound/sound_play.h"
#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {
namespace {

struct Coding {
    const char* name;
    FfmpegKind kind;
    int keyEvery;
    int bFrames;
    int fastest;  // frames a second, at most
    // A WMV's index has a keyframe a second, too few for a second's movie.
    bool seeksClosely;
};

// H.264 by x264 (whose B-frames are partly referred to) in MP4 and AVI,
// MPEG-4 part 2 in MP4 and AVI, MPEG-1 and WMV. An AVI holds its frames in
// the order they decode, with no times of their own.
const Coding kCodings[] = {
    {"H.264, keyframes every 4", FfmpegKind::H264Mp4, 4, 0, 1000, true},
    {"H.264, keyframes every 40, B-frames", FfmpegKind::H264Mp4, 40, 2, 1000, true},
    {"H.264 in AVI, B-frames", FfmpegKind::H264Avi, 40, 2, 1000, true},
    {"MPEG-4 in MP4, B-frames", FfmpegKind::Mp4, 40, 2, 1000, true},
    {"MPEG-4 in AVI, B-frames", FfmpegKind::Avi, 40, 2, 1000, true},
    {"MPEG-4 in AVI", FfmpegKind::Avi, 40, 0, 1000, true},
    {"MPEG-1, B-frames", FfmpegKind::Mpeg1, 12, 2, 50, true},
    {"WMV", FfmpegKind::Wmv, 40, 0, 1000, false},
};

class CatchUp : public VideoGraph {
protected:
    // frames at fps, frame n coloured number(n), of the coding; the graph.
    int Load(const Coding& coding, int frames, int fps, std::function<int(int)> number) {
        FfmpegClip clip;
        clip.kind = coding.kind;
        clip.keyEvery = coding.keyEvery;
        clip.bFrames = coding.bFrames;
        clip.frames = frames;
        clip.fps = fps;
        clip.number = std::move(number);
        EncodeWithFfmpeg(clip, dir_.path() + "/fast.movie");
        return LoadGraph("fast.movie");
    }
    static int64_t Decoded(int graph) { return GetMovieVideoStream(Movie(graph))->FramesDecoded(); }
    // Brings the graph's movie to the time and answers the frames decoded.
    int64_t UpdateAt(int graph, int64_t& clockMs, int64_t ms) {
        const int64_t before = Decoded(graph);
        clock_.AdvanceMilliseconds(ms - clockMs);
        clockMs = ms;
        ++Screen().frameCounter;  // a frame presented since the last update
        UpdateMovie(graph);
        return Decoded(graph) - before;
    }
};

// A thousand frames a second (MPEG-1: fifty), the colour changing every
// ten, drawn every 450 frames, looping: each update decodes a few of the
// 450 due, from the last keyframe before the frame due but for the B-frames
// among them, and shows the frame due; a pass that runs past the end decodes
// no more. MPEG-1, which is not sought in, decodes its I- and P-frames.
TEST_F(CatchUp, AnUpdateDecodesOnlyWhatTheFrameItShowsNeeds) {
    for (const Coding& coding : kCodings) {
        if (!coding.seeksClosely) continue;
        SCOPED_TRACE(coding.name);
        const int g = Load(coding, 1000, coding.fastest, [](int n) { return n / 10; });
        ASSERT_GE(g, 0);
        ASSERT_EQ(PlayMovieToGraph(g, 3), 0);
        const int64_t most = coding.kind == FfmpegKind::Mpeg1 ? 450 * 2 / 5 : coding.keyEvery / 2 + 6;
        int64_t now = 0;
        for (const int due : {455, 905, 1355, 1805, 2255, 2705}) {
            SCOPED_TRACE(testing::Message() << "frame " << due);
            EXPECT_LE(UpdateAt(g, now, int64_t(due) * 1000 / coding.fastest + 1), most) << "decoded of 450 due";
            EXPECT_EQ(Shown(g), due % 1000 / 10);
        }
        DeleteGraph(g, 0);
    }
}

// A hundred frames (MPEG-1: fifty) a second, each numbered by itself,
// brought to one frame after another by jumps of every size: the picture is
// always the frame due, right after a keyframe, a B-frame or one just
// before a keyframe, on the first pass and on the second, with the index
// read.
TEST_F(CatchUp, TheFrameShownIsTheFrameDue) {
    for (const Coding& coding : kCodings) {
        SCOPED_TRACE(coding.name);
        const int fps = std::min(100, coding.fastest);
        const int g = Load(coding, 100, fps, [](int n) { return n; });
        ASSERT_GE(g, 0);
        ASSERT_EQ(PlayMovieToGraph(g, 3), 0);
        int64_t now = 0;
        for (const int64_t due : {1, 3, 17, 18, 39, 40, 41, 42, 69, 80, 95, 99, 103, 117, 141, 142, 188, 199}) {
            UpdateAt(g, now, due * 1000 / fps + 3);
            EXPECT_EQ(Shown(g), due % 100) << "due " << due;
        }
        DeleteGraph(g, 0);
    }
}

// Paced by its sound: the update that finds 450 frames due decodes a few,
// shows the frame at the sound's time, and the sound plays on as it was.
TEST_F(SoundVideoGraph, ACatchUpLeavesTheSoundAlone) {
    FfmpegClip clip;
    clip.kind = FfmpegKind::H264Mp4;
    clip.fps = 1000;
    clip.frames = 1000;
    clip.number = [](int n) { return n / 10; };
    clip.soundMilliseconds = 1000;
    EncodeWithFfmpeg(clip, dir_.path() + "/fast.mp4");
    const int g = LoadGraph("fast.mp4");
    ASSERT_GE(g, 0);
    ASSERT_EQ(PlayMovieToGraph(g, 1), 0);
    ASSERT_NE(Movie(g)->soundHandle, -1);
    const video::MediaStream* stream = GetMovieVideoStream(Movie(g));
    for (const int step : {450, 300}) {
        SCOPED_TRACE(testing::Message() << step << " ms");
        EXPECT_GT(Play(step), kHeard);
        const int soundMs = SoundMs(g);
        const int64_t decoded = stream->FramesDecoded();
        UpdateMovie(g);
        EXPECT_LE(stream->FramesDecoded() - decoded, 7) << "of " << step << " due";
        EXPECT_EQ(Shown(g), soundMs / 10);
        EXPECT_EQ(SoundMs(g), soundMs) << "the update moved the sound";
        EXPECT_EQ(CheckSoundPlayingBody(Movie(g)->soundHandle), 1);
    }
    EXPECT_GT(PlayDrawn(g, 100), kHeard);
    EXPECT_NEAR(SoundMs(g), 850, 10);
    EXPECT_EQ(Shown(g), SoundMs(g) / 10);
    DeleteGraph(g, 0);
}

}  // namespace
}  // namespace vorn::test
