// Picture and sound on the file's one time line: a sound that starts after
// its picture is silent until its time, however late; a picture that would
// start 10 s or more after its sound is taken for damaged stamps and starts
// with it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "platform/video/ffmpeg_track.h"
#include "platform/video/video.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

// The fixtures' tone is at half of full scale; codec noise stays far below.
constexpr int kLoud = 8000;

struct Heard {
    int rate = 0;
    int64_t firstLoud = -1;  // the first sample frame of the tone
    int64_t frames = 0;      // sample frames in all
};

Heard Listen(const std::string& path) {
    Heard heard;
    std::string error;
    auto audio = video::OpenMediaAudio(path, &error);
    EXPECT_NE(audio, nullptr) << error;
    if (!audio) return heard;
    heard.rate = audio->Rate();
    const int channels = audio->Channels();
    std::vector<int16_t> chunk(size_t(4096) * size_t(channels));
    for (int got = 4096; got == 4096;) {
        got = audio->Read(chunk.data(), 4096);
        for (int i = 0; i < got && heard.firstLoud < 0; ++i) {
            if (std::abs(chunk[size_t(i) * size_t(channels)]) > kLoud) heard.firstLoud = heard.frames + i;
        }
        heard.frames += got;
    }
    return heard;
}

// A picture of `frames` at 25 a second beside a tone of soundMs, one of
// them starting late; its path, in dir.
std::string EncodeLate(const TempDir& dir, FfmpegKind kind, int frames, int soundMs, int soundDelayMs,
                       int videoDelayMs) {
    FfmpegClip clip;
    clip.kind = kind;
    clip.frames = frames;
    clip.soundMilliseconds = soundMs;
    clip.soundDelayMs = soundDelayMs;
    clip.videoDelayMs = videoDelayMs;
    const std::string path = dir.path() + "/late.movie";
    EncodeWithFfmpeg(clip, path);
    return path;
}

// The numbers from their times of the picture's first frames, up to most.
std::vector<int64_t> FrameNumbers(const std::string& path, size_t most) {
    std::string error;
    auto stream = video::OpenMediaFile(path, &error);
    EXPECT_NE(stream, nullptr) << error;
    std::vector<int64_t> taken;
    for (int64_t index = 0; stream && taken.size() < most && stream->TakeFrame(&index);) taken.push_back(index);
    return taken;
}

TEST(VideoTimeLine, ASoundThatStartsAfterItsPictureKeepsItsTimeHoweverLate) {
    const struct {
        const char* name;
        FfmpegKind kind;
        int delayMs;
    } cases[] = {{"MP4, 1 s", FfmpegKind::Mp4, 1000},
                 {"MP4, 11 s", FfmpegKind::Mp4, 11000},
                 {"MP4, 60 s", FfmpegKind::Mp4, 60000},
                 {"MPEG-1, 11 s", FfmpegKind::Mpeg1, 11000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = EncodeLate(dir, c.kind, 50, 3000, c.delayMs, 0);
        // Every frame of the 2 s from the first, at its time: none passed
        // over to where the sound starts.
        std::vector<int64_t> expected(50);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(FrameNumbers(path, 51), expected);
        const Heard heard = Listen(path);
        ASSERT_GT(heard.rate, 0);
        const double perMs = heard.rate / 1000.0;
        EXPECT_NEAR(double(heard.firstLoud), c.delayMs * perMs, 20 * perMs) << "silent until its time";
        EXPECT_NEAR(double(heard.frames), (c.delayMs + 3000) * perMs, 100 * perMs);
    }
}

// The rule on stated starts: a sound keeps any lead up to where a sound's
// time stops counting; a picture 10 s or more after its sound is taken for
// damaged stamps and starts with it, as one that starts first does.
TEST(VideoTimeLine, OnlyAPictureTenSecondsLateIsTakenAsDamage) {
    constexpr double kSoundTimeEnds = INT_MAX / 1000.0;
    const struct {
        AVMediaType late;
        double lead, kept;
    } cases[] = {{AVMEDIA_TYPE_AUDIO, 0.5, 0.5},  {AVMEDIA_TYPE_AUDIO, 10, 10},
                 {AVMEDIA_TYPE_AUDIO, 11, 11},    {AVMEDIA_TYPE_AUDIO, 86400, 86400},
                 {AVMEDIA_TYPE_AUDIO, 1e9, kSoundTimeEnds}, {AVMEDIA_TYPE_AUDIO, -3, 0},
                 {AVMEDIA_TYPE_VIDEO, 0.5, 0.5},  {AVMEDIA_TYPE_VIDEO, 9.999, 9.999},
                 {AVMEDIA_TYPE_VIDEO, 10, 0},     {AVMEDIA_TYPE_VIDEO, 60, 0},
                 {AVMEDIA_TYPE_VIDEO, -3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.late == AVMEDIA_TYPE_AUDIO ? "sound " : "picture ") << c.lead << " s");
        video::FfmpegTrack track;
        track.format.reset(avformat_alloc_context());
        ASSERT_NE(track.format, nullptr);
        const AVMediaType types[] = {c.late, c.late == AVMEDIA_TYPE_AUDIO ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO};
        for (const AVMediaType type : types) {
            AVStream* st = avformat_new_stream(track.format.get(), nullptr);
            ASSERT_NE(st, nullptr);
            st->codecpar->codec_type = type;
            st->time_base = AVRational{1, 1000};
            st->start_time = 0;
        }
        track.format->streams[0]->start_time = std::llround(c.lead * 1000);
        EXPECT_NEAR(track.LeadSeconds(0, 1), c.kept, 1e-9);
        if (c.lead > 0) {
            EXPECT_EQ(track.LeadSeconds(1, 0), 0) << "the other starts first";
        }
        EXPECT_EQ(track.LeadSeconds(0, -1), 0) << "without the other";
    }
}

// In files: a picture up to 10 s after its sound, past the 5 s FFmpeg's
// analysis reads by default, opens and keeps its time; one later starts
// with its sound. An AVI keeps its picture's time in the empty chunks before
// its first frame; the ASF muxer puts a WMV's picture 46 ms later than asked
// (its sound encoder's first block).
TEST(VideoTimeLine, APictureStartsAtItsTimeUpToTenSecondsAfterItsSound) {
    const struct {
        const char* name;
        FfmpegKind kind;
        int delayMs;
        int64_t firstFrame;
    } cases[] = {{"MP4, 6 s", FfmpegKind::Mp4, 6000, 150},
                 {"MP4, 9.9 s", FfmpegKind::Mp4, 9900, 248},
                 {"MPEG-1, 9 s", FfmpegKind::Mpeg1, 9000, 225},
                 {"AVI, 4 s", FfmpegKind::Avi, 4000, 100},
                 {"WMV, 6 s", FfmpegKind::Wmv, 6000, 151},
                 {"MP4, 12 s", FfmpegKind::Mp4, 12000, 0},
                 {"MPEG-1, 30 s", FfmpegKind::Mpeg1, 30000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = EncodeLate(dir, c.kind, 5, c.delayMs + 1000, 0, c.delayMs);
        EXPECT_EQ(FrameNumbers(path, 1), std::vector<int64_t>{c.firstFrame});
    }
}

// An AVI holds its frames in the order they decode, without times: each
// frame, B-frames or not, is numbered where it shows, up to the end of the
// last one, in MPEG-4 and in H.264 (whose B-frames are held back two frames).
TEST(VideoTimeLine, AnAviNumbersItsFramesWhereTheyShow) {
    const struct {
        const char* name;
        FfmpegKind kind;
        int bFrames;
    } cases[] = {{"MPEG-4", FfmpegKind::Avi, 0},
                 {"MPEG-4, B-frames", FfmpegKind::Avi, 2},
                 {"H.264, B-frames", FfmpegKind::H264Avi, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const FfmpegClip clip{.kind = c.kind, .frames = 24, .bFrames = c.bFrames, .keyEvery = 12, .number = {}};
        EncodeWithFfmpeg(clip, dir.path() + "/b.avi");
        std::string error;
        auto stream = video::OpenMediaFile(dir.path() + "/b.avi", &error);
        ASSERT_NE(stream, nullptr) << error;
        const int w = stream->Width();
        std::vector<uint8_t> pixels(size_t(w) * size_t(stream->Height()) * 4);
        int64_t index = 0;
        for (int n = 0; n < clip.frames; ++n) {
            ASSERT_TRUE(stream->NextFrame(pixels.data(), w * 4, &index)) << "frame " << n;
            const uint8_t* p = pixels.data() + (size_t(w) * 16 + 16) * 4;
            EXPECT_EQ(FrameNumberOfRgb(p[2], p[1], p[0]), n);
            EXPECT_EQ(index, n);
        }
        EXPECT_FALSE(stream->PeekFrame(&index));
        EXPECT_EQ(index, clip.frames) << "where the last frame ends";
    }
}

}  // namespace
}  // namespace vorn::test
