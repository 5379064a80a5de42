// The sound tracks of movies other than Theora: heard through the manual
// mixer, read as they play, pausing and starting again with the movie, and
// pacing its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/movie/timed_movies.h"

namespace vorn::test {
namespace {

struct Kind {
    const char* name;
    FfmpegKind kind;
    const char* file;
    // Frames the picture starts after the sound: FFmpeg's ASF muxer stamps
    // the video the WMA encoder's delay (46 ms) after the sound.
    int lateFrames = 0;
};
const Kind kKinds[] = {{"MPEG-1", FfmpegKind::Mpeg1, "tone.mpg"}, {"WMV", FfmpegKind::Wmv, "tone.wmv", 1},
                        {"AVI", FfmpegKind::Avi, "tone.avi"}, {"MP4", FfmpegKind::Mp4, "tone.mp4"}};
// The frame of 40 ms shown at a time of the sound.
int Due(const Kind& k, int ms) { return std::max(0, ms / 40 - k.lateFrames); }

TEST_F(SoundVideoGraph, SoundIsHeardAndPacesTheFramesNotTheClock) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Encode(k.kind, k.file, 25, 1000);
        const int g = LoadGraph(k.file);
        ASSERT_GE(g, 0);
        EXPECT_LT(Play(100), kHeard);  // not started yet
        PlayMovieToGraph(g, 1);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        clock_.AdvanceMilliseconds(5000);  // the clock alone would be past the end
        EXPECT_GT(Play(410), kHeard);
        UpdateMovie(g);
        const int ms = SoundMs(g);
        EXPECT_GE(ms, 400);
        EXPECT_LE(ms, 420);
        EXPECT_EQ(Shown(g), Due(k, ms));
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
        EXPECT_EQ(frame, Due(k, ms));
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
        EXPECT_EQ(Shown(g), Due(k, SoundMs(g)));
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
        // Drawn as a game draws it, every frame: the update at the end of
        // the longer of picture and sound starts both over.
        PlayDrawn(g, 800);
        EXPECT_GE(Shown(g), 19 - k.lateFrames);
        // The sound wraps somewhat after its 1000 ms (the codec's padding).
        EXPECT_GT(PlayDrawn(g, 500), kHeard);
        const int ms = SoundMs(g);
        EXPECT_LT(ms, 400);
        EXPECT_EQ(Shown(g), Due(k, ms));
        EXPECT_EQ(Movie(g)->stopped, 0);
        EXPECT_GT(PlayDrawn(g, 200), kHeard);
        EXPECT_EQ(Shown(g), Due(k, SoundMs(g)));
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
    PlayMovieToGraph(g, 1);
    const int sound = Movie(g)->soundHandle;
    ASSERT_NE(sound, -1);
    Play(300);
    UpdateMovie(g);
    ReleaseAllMovieSurfacesBody();
    ASSERT_EQ(RestoreAllMovieSurfacesBody(), 0);
    EXPECT_EQ(Movie(g)->soundHandle, sound);
    Play(200);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), Due(kKinds[1], SoundMs(g)));
    EXPECT_GE(Shown(g), 11);
}

// Each container plays with the sounds it comes with, each sound heard and
// pacing the picture, and FFmpeg says nothing of any of them in the log.
TEST_F(SoundVideoGraph, EachContainerPlaysWithTheSoundsItComesWith) {
    const struct {
        const char* name;
        FfmpegKind kind;
        const char* codec;  // null: the container's own (MP2, PCM, WMA 2, AAC)
        int rate;
    } cases[] = {
        {"MPEG-1 with MP2", FfmpegKind::Mpeg1, nullptr, 44100},
        {"MPEG-1 with MP3", FfmpegKind::Mpeg1, "libmp3lame", 44100},
        {"MPEG-1 with AC-3", FfmpegKind::Mpeg1, "ac3", 48000},
        {"AVI with PCM", FfmpegKind::Avi, nullptr, 44100},
        {"AVI with 8-bit PCM", FfmpegKind::Avi, "pcm_u8", 22050},
        {"AVI with A-law", FfmpegKind::Avi, "pcm_alaw", 8000},
        {"AVI with MS ADPCM", FfmpegKind::Avi, "adpcm_ms", 22050},
        {"AVI with IMA ADPCM", FfmpegKind::Avi, "adpcm_ima_wav", 22050},
        {"AVI with MP3", FfmpegKind::Avi, "libmp3lame", 44100},
        {"AVI with MP2", FfmpegKind::Avi, "mp2", 48000},
        {"AVI with AC-3", FfmpegKind::Avi, "ac3", 48000},
        {"uncompressed AVI with PCM", FfmpegKind::RawAvi, nullptr, 44100},
        {"WMV with WMA 2", FfmpegKind::Wmv, nullptr, 44100},
        {"WMV with WMA 1", FfmpegKind::Wmv, "wmav1", 22050},
        {"WMV with MP3", FfmpegKind::Wmv, "libmp3lame", 44100},
        {"MP4 with AAC", FfmpegKind::Mp4, nullptr, 44100},
        {"MP4 with MP3", FfmpegKind::Mp4, "libmp3lame", 44100},
        {"MP4 with AC-3", FfmpegKind::Mp4, "ac3", 48000},
        {"MP4 with ALAC", FfmpegKind::Mp4, "alac", 44100},
        {"MP4 with Opus", FfmpegKind::Mp4, "libopus", 48000},
        {"fragmented MP4 with AAC", FfmpegKind::FragmentedMp4, nullptr, 44100},
        {"H.264 MP4 with AAC", FfmpegKind::H264Mp4, nullptr, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FfmpegClip clip;
        clip.kind = c.kind;
        clip.frames = 25;
        clip.soundMilliseconds = 1000;
        clip.soundCodec = c.codec;
        clip.soundRate = c.rate;
        EncodeWithFfmpeg(clip, dir_.path() + "/made.movie");
        Lines().clear();
        const int g = LoadGraph("made.movie");
        ASSERT_GE(g, 0);
        PlayMovieToGraph(g, 1);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        EXPECT_GT(Play(500), kHeard);
        UpdateMovie(g);
        EXPECT_EQ(Lines(), "") << "FFmpeg says nothing of a valid movie";
        EXPECT_GE(SoundMs(g), 450);
        EXPECT_LE(SoundMs(g), 520);
        // By the frames' own times: some muxers start the second frame a
        // little late (an AVI beside MP3, a fragmented MP4).
        EXPECT_NEAR(Shown(g), SoundMs(g) / 40, 1);
        DeleteGraph(g, 0);
    }
}

// Opening a movie reads none of its sound, and a playing sound holds a few
// seconds of it in its play buffer, not the whole track: thirty seconds of
// 44.1 kHz stereo are 5.3 MB.
TEST_F(SoundVideoGraph, SoundIsReadAsTheMoviePlaysNotWhenItOpens) {
    constexpr size_t kOpening = size_t(1) << 20;
    constexpr size_t kPlaying = size_t(2) << 20;  // the play buffer: six seconds, 1 MB
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Encode(k.kind, k.file, 750, 30000);
        LargestAllocation largest;
        const int g = LoadGraph(k.file);
        ASSERT_GE(g, 0);
        EXPECT_LT(largest.Largest(), kOpening);
        PlayMovieToGraph(g, 1);
        EXPECT_GT(Play(2000), kHeard);
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), Due(k, SoundMs(g)));
        EXPECT_LT(largest.Largest(), kPlaying);
        DeleteGraph(g, 0);
    }
}

// A sound of any length plays with its picture: 200 seconds of 192 kHz
// stereo (77 million samples, 295 MB as 16-bit samples) in an MP4 of a few
// KB, its ALS frames of 65536 samples 6 bytes each. The picture, a frame
// every 10 seconds, follows the sound to its end; the sound holds its play
// buffer of six seconds and no more (where a sanitizer runtime counts it).
TEST_F(SoundVideoGraph, SoundOfAnyLengthPlaysWithItsPicture) {
    TimedClip clip;
    clip.ticksPerSecond = 1;
    for (int n = 0; n < 21; ++n) clip.frames.push_back({n, 10 * n});
    clip.soundSeconds = 200;
    clip.soundRate = 192000;
    EncodeTimedMovie(clip, dir_.path() + "/long.mp4");
    LargestAllocation largest;
    const int g = LoadGraph("long.mp4");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 1);
    ASSERT_NE(Movie(g)->soundHandle, -1);
    clock_.AdvanceMilliseconds(60000);  // the clock alone would be ahead
    for (int step = 1; step <= 13; ++step) {
        SCOPED_TRACE(testing::Message() << step * 15 << " s");
        EXPECT_GT(Play(15000), kHeard);
        UpdateMovie(g);
        EXPECT_EQ(Shown(g), SoundMs(g) / 10000);
        EXPECT_EQ(Movie(g)->stopped, 0);
    }
    EXPECT_GE(SoundMs(g), 194000);
    EXPECT_LT(largest.Largest(), size_t(8) << 20);
}

// A sound track that cannot be read is named on standard error when the
// movie first plays, and the movie plays without it, by the clock.
TEST_F(SoundVideoGraph, SoundThatCannotBeReadIsNamedAndTheMoviePlaysSilently) {
    std::string avi = ReadFile(Encode(FfmpegKind::Avi, "made.avi", 25, 1000));
    // The sound's format tag (PCM, 1) becomes one no decoder takes.
    const size_t strf = avi.find("strf", avi.find("auds"));
    ASSERT_NE(strf, std::string::npos);
    avi[strf + 8] = char(0x34);
    avi[strf + 9] = char(0x12);
    dir_.Write("mute.avi", avi);
    const int g = LoadGraph("mute.avi");
    ASSERT_GE(g, 0);
    testing::internal::CaptureStderr();
    PlayMovieToGraph(g, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorn: movie \"mute.avi\": its sound could not be read (no decoder for its codec), so it plays "
              "silently\n");
    EXPECT_EQ(Movie(g)->soundHandle, -1);
    EXPECT_EQ(Play(400), 0);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 10);
    // Once: a pause and a new play say nothing more.
    PauseMovieToGraph(g);
    testing::internal::CaptureStderr();
    PlayMovieToGraph(g, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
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
