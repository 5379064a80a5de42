// What a movie's sound makes the player hold: its decoder has the room its
// own channels and blocks need, weighed against the file as a frame is,
// never the room of the picture's frame; opening a movie opens no sound
// decoder, and no decoder is opened for a stream the player discards.
#include <gtest/gtest.h>

#include <string>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/movie/als_movies.h"

namespace vorn::test {
namespace {

constexpr size_t kMB = size_t(1) << 20;
// What a sound may add to what the same movie holds without it: its
// decoder, its play buffer of six seconds and a frame decoded.
constexpr size_t kSoundHolds = 4 * kMB;

// Two 32 x 32 frames of H.264 in an MP4 that states frames of side x side,
// beside two frames of ALS sound of `channels` (none for 0) at 65536 samples
// a frame, padded to `bytes`.
std::string AlsBesideStatedPicture(const TempDir& dir, int channels, uint16_t side, size_t bytes) {
    const std::string path = dir.path() + "/made.mp4";
    EncodeAlsBesideH264(channels, 2, side, path);
    return PaddedMp4(ReadFile(path), bytes);
}

struct Held {
    size_t opening = 0, playing = 0;
};

class SoundBounds : public SoundVideoGraph {
protected:
    // What loading the file as a graph holds, and then playing it for a
    // third of a second; whether its sound was heard.
    Held LoadAndHear(const char* file, bool* heard) {
        LargestAllocation largest;
        Held held;
        const int g = LoadGraph(file);
        EXPECT_GE(g, 0) << file;
        if (g < 0) return held;
        held.opening = largest.PeakHeld();
        PlayMovieToGraph(g, 1);
        *heard = Play(300) > kHeard;
        UpdateMovie(g);
        held.playing = largest.PeakHeld();
        DeleteGraph(g, 0);
        return held;
    }
    // A second of the tone beside 25 frames in an MP4.
    static FfmpegClip Mp4Tone() {
        FfmpegClip clip;
        clip.kind = FfmpegKind::Mp4;
        clip.frames = 25;
        clip.soundMilliseconds = 1000;
        return clip;
    }
    // Plays the movie from its start: what standard error was told.
    static std::string PlayTelling(int graph) {
        testing::internal::CaptureStderr();
        PlayMovieToGraph(graph, 1);
        return testing::internal::GetCapturedStderr();
    }
};

// A file stating a large picture beside an ALS sound of many channels (the
// picture's room at 8 bytes a pixel would hold the sound's decoder): the
// analysis at open opens no sound decoder, and at its first play the sound
// is refused for what its channels and blocks would take, named, while the
// movie plays silently. The same movie without sound is what it holds.
TEST_F(SoundBounds, ASoundHasNoRoomOfThePicturesFrame) {
    const struct {
        int channels;
        uint16_t side;
        size_t bytes;
    } cases[] = {{196, 2579, 4 << 10}, {512, 8192, 31 << 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels beside " << c.side << " x " << c.side);
        dir_.Write("mute.mp4", AlsBesideStatedPicture(dir_, 0, c.side, c.bytes));
        dir_.Write("als.mp4", AlsBesideStatedPicture(dir_, c.channels, c.side, c.bytes));
        bool heard = false;
        const Held mute = LoadAndHear("mute.mp4", &heard);
        testing::internal::CaptureStderr();
        const Held als = LoadAndHear("als.mp4", &heard);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "vorn: movie \"als.mp4\": its sound could not be read (a decoder of " + std::to_string(c.channels) +
                      " channels of 65536 samples, more than its data could code), so it plays silently\n");
        EXPECT_FALSE(heard);
        EXPECT_LT(als.opening, mute.opening + kSoundHolds) << als.opening << " bytes, without sound " << mute.opening;
        EXPECT_LT(als.playing, mute.playing + kSoundHolds) << als.playing << " bytes, without sound " << mute.playing;
    }
}

// The other side: a valid 5.1 FLAC of FFmpeg's largest block, 65535
// samples, whose decoder takes 1.6 MB, more than the records of a file of
// its size, plays with its sound; and a sound of as many channels and
// blocks as a file's bytes allow plays, more channels than FFmpeg names a
// layout of mixed to the two sides, while one more channel is refused.
TEST_F(SoundBounds, ASoundGetsWhatItsOwnChannelsAndBlocksNeed) {
    FfmpegClip clip = Mp4Tone();
    clip.soundCodec = "flac";
    clip.soundChannels = 6;
    clip.soundBlock = 65535;
    EncodeWithFfmpeg(clip, dir_.path() + "/flac.mp4");
    bool heard = false;
    LoadAndHear("flac.mp4", &heard);
    EXPECT_TRUE(heard);

    // 16 channels of 65536 samples whatever the file holds, 256 more for
    // each byte: 32 channels in 4 KB.
    for (const int channels : {32, 33}) {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        dir_.Write("edge.mp4", AlsBesideStatedPicture(dir_, channels, 32, 4 << 10));
        const int g = LoadGraph("edge.mp4");
        ASSERT_GE(g, 0);
        const std::string said = PlayTelling(g);
        EXPECT_EQ(Movie(g)->soundHandle != -1, channels == 32) << said;
        EXPECT_EQ(Play(300) > kHeard, channels == 32);
        DeleteGraph(g, 0);
    }
}

// FFmpeg's analysis opens no decoder for the sound tracks the player does
// not play: an MP4 of 64 AAC tracks holds what the same movie of one does.
TEST_F(SoundBounds, TracksThePlayerDiscardsGetNoDecoder) {
    Held held[2];
    const int tracks[] = {1, 64};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << tracks[i] << " tracks");
        FfmpegClip clip = Mp4Tone();
        clip.soundTracks = tracks[i];
        EncodeWithFfmpeg(clip, dir_.path() + "/tracks.mp4");
        bool heard = false;
        held[i] = LoadAndHear("tracks.mp4", &heard);
        EXPECT_TRUE(heard);
    }
    EXPECT_LT(held[1].opening, held[0].opening + kSoundHolds) << held[1].opening << " bytes, one track " << held[0].opening;
    EXPECT_LT(held[1].playing, held[0].playing + kSoundHolds) << held[1].playing << " bytes, one track " << held[0].playing;
}

// A decoder that asks for more than its stream's stated channels and blocks
// need meets the bound, and the sound is named for it: an ALAC track whose
// configuration claims frames of a million samples (4 MB a channel).
TEST_F(SoundBounds, ADecoderThatMeetsItsBoundIsNamedForIt) {
    FfmpegClip clip = Mp4Tone();
    clip.soundCodec = "alac";
    EncodeWithFfmpeg(clip, dir_.path() + "/made.mp4");
    dir_.Write("alac.mp4", WithClaimedAlacFrame(ReadFile(dir_.path() + "/made.mp4"), 1 << 20));
    const int g = LoadGraph("alac.mp4");
    ASSERT_GE(g, 0);
    EXPECT_EQ(PlayTelling(g),
              "vorn: movie \"alac.mp4\": its sound could not be read (its decoder asked for more than the 1 MB a block "
              "of 2 channels of 44100 samples may take), so it plays silently\n");
    EXPECT_EQ(Movie(g)->soundHandle, -1);
    EXPECT_EQ(Play(200), 0);
}

}  // namespace
}  // namespace vorn::test
