// The sound tracks of MPEG-1 and WMV movies: heard through the manual mixer,
// pausing and starting again with the movie, and pacing its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {
namespace {

class SoundVideoGraph : public VideoGraph {
protected:
    void SetUp() override {
        VideoGraph::SetUp();
        auto device = std::make_unique<audio::ManualAudioDevice>();
        manual_ = device.get();
        ASSERT_EQ(StartSoundDevice(std::move(device)), 0);
    }
    void TearDown() override {
        ResetMovieTable();
        DeleteAllSoundsBody(0);
        EndSoundDevice();
        VideoGraph::TearDown();
    }
    // Mixes ms milliseconds of output, the clock going with it, and answers
    // its loudest sample.
    int Play(int ms) {
        int loudest = 0;
        for (int i = 0; i < ms / 10; ++i) {
            for (int16_t s : manual_->Advance(441)) loudest = std::max(loudest, std::abs(int(s)));
            clock_.AdvanceMilliseconds(10);
        }
        return loudest;
    }
    static int SoundMs(int graph) { return GetSoundCurrentTimeBody(Movie(graph)->soundHandle); }

    audio::ManualAudioDevice* manual_ = nullptr;
};

struct Kind {
    const char* name;
    FfmpegKind kind;
    const char* file;
};
const Kind kKinds[] = {{"MPEG-1", FfmpegKind::Mpeg1, "tone.mpg"}, {"WMV", FfmpegKind::Wmv, "tone.wmv"},
                        {"AVI", FfmpegKind::Avi, "tone.avi"}, {"MP4", FfmpegKind::Mp4, "tone.mp4"}};
// Loud enough to be the tone and not codec noise.
constexpr int kHeard = 4000;

TEST_F(SoundVideoGraph, SoundIsHeardAndPacesTheFramesNotTheClock) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Encode(k.kind, k.file, 25, 1000);
        const int g = LoadGraph(k.file);
        ASSERT_GE(g, 0);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        EXPECT_LT(Play(100), kHeard);  // not started yet
        PlayMovieToGraph(g, 1);
        clock_.AdvanceMilliseconds(5000);  // the clock alone would be past the end
        EXPECT_GT(Play(410), kHeard);
        UpdateMovie(g);
        const int ms = SoundMs(g);
        EXPECT_GE(ms, 400);
        EXPECT_LE(ms, 420);
        EXPECT_EQ(Shown(g), ms / 40);
        EXPECT_EQ(Movie(g)->stopped, 0);
        DeleteGraph(g, 0);
    }
}

TEST_F(SoundVideoGraph, PauseSilencesTheSoundAndHoldsTheFrameUntilPlayedAgain) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Encode(k.kind, k.file, 25, 1000);
        const int g = LoadGraph(k.file);
        ASSERT_GE(g, 0);
        PlayMovieToGraph(g, 1);
        Play(300);
        UpdateMovie(g);
        const int frame = Shown(g);
        const int ms = SoundMs(g);
        EXPECT_EQ(frame, ms / 40);
        PauseMovieToGraph(g);
        EXPECT_EQ(Play(300), 0);
        clock_.AdvanceMilliseconds(300);
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), frame);
        EXPECT_EQ(SoundMs(g), ms);
        // Playing again goes on from the same place in sound and picture.
        PlayMovieToGraph(g, 1);
        EXPECT_GT(Play(200), kHeard);
        UpdateMovie(g);
        EXPECT_GE(SoundMs(g), ms + 190);
        EXPECT_LE(SoundMs(g), ms + 210);
        EXPECT_EQ(Shown(g), SoundMs(g) / 40);
        DeleteGraph(g, 0);
    }
}

TEST_F(SoundVideoGraph, LoopingMovieStartsOverWithItsSound) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Encode(k.kind, k.file, 25, 1000);
        const int g = LoadGraph(k.file);
        ASSERT_GE(g, 0);
        PlayMovieToGraph(g, 3);
        Play(800);
        UpdateMovie(g);
        EXPECT_GE(Shown(g), 19);
        // The sound wraps somewhat after its 1000 ms (the codec's padding).
        EXPECT_GT(Play(500), kHeard);
        UpdateMovie(g);
        const int ms = SoundMs(g);
        EXPECT_LT(ms, 400);
        EXPECT_EQ(Shown(g), ms / 40);
        EXPECT_EQ(Movie(g)->stopped, 0);
        EXPECT_GT(Play(200), kHeard);
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), SoundMs(g) / 40);
        DeleteGraph(g, 0);
    }
}

TEST_F(SoundVideoGraph, MovieThatDoesNotLoopEndsAfterItsSoundAndPlaysAgainFromTheTop) {
    Encode(FfmpegKind::Mpeg1, "short.mpg", 25, 600);  // the sound ends at frame 15
    const int g = LoadGraph("short.mpg");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    Play(900);
    UpdateMovie(g);
    // The sound has ended: the rest of the frames go by the clock from here.
    EXPECT_EQ(CheckSoundPlayingBody(Movie(g)->soundHandle), 0);
    EXPECT_EQ(Movie(g)->stopped, 0);
    const int held = Shown(g);
    EXPECT_GE(held, 14);
    EXPECT_LE(held, 17);
    clock_.AdvanceMilliseconds(200);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), held + 5);
    // Paused and resumed now, it goes on from that frame without sound.
    PauseMovieToGraph(g);
    clock_.AdvanceMilliseconds(500);
    PlayMovieToGraph(g, 1);
    EXPECT_LT(Play(40), kHeard);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), held + 6);
    clock_.AdvanceMilliseconds(1000);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 24);
    EXPECT_EQ(Movie(g)->stopped, 1);
    EXPECT_EQ(Movie(g)->playing, 0);
    // Played again it starts over, picture and sound.
    PlayMovieToGraph(g, 1);
    EXPECT_GT(Play(100), kHeard);
    UpdateMovie(g);
    EXPECT_LE(SoundMs(g), 110);
    EXPECT_EQ(Shown(g), SoundMs(g) / 40);
}

TEST_F(SoundVideoGraph, SoundKeepsItsPlaceOverADisplayChange) {
    Encode(FfmpegKind::Wmv, "keep.wmv", 25, 1000);
    const int g = LoadGraph("keep.wmv");
    ASSERT_GE(g, 0);
    const int sound = Movie(g)->soundHandle;
    PlayMovieToGraph(g, 1);
    Play(300);
    UpdateMovie(g);
    ReleaseAllMovieSurfacesBody();
    ASSERT_EQ(RestoreAllMovieSurfacesBody(), 0);
    EXPECT_EQ(Movie(g)->soundHandle, sound);
    Play(200);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), SoundMs(g) / 40);
    EXPECT_GE(Shown(g), 12);
}

TEST_F(SoundVideoGraph, MovieWithoutSoundHasNone) {
    Encode(FfmpegKind::Mpeg1, "mute.mpg", 10);
    const int g = LoadGraph("mute.mpg");
    ASSERT_GE(g, 0);
    EXPECT_EQ(Movie(g)->soundHandle, -1);
    PlayMovieToGraph(g, 1);
    EXPECT_EQ(Play(200), 0);
}

}  // namespace
}  // namespace vorn::test
