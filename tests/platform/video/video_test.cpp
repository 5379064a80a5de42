// The FFmpeg stand-in over MPEG-1 and WMV files of FFmpeg's own encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/video/video.h"
#include "tests/platform/video/sunk_lines.h"
#include "tests/support/file_watch.h"
#include "tests/support/http/http_server.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/movie/stated_movies.h"
#include "tests/support/temp_dir.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/version.h>
}

namespace vorn::test {
namespace {

int NumberOf(const std::vector<uint8_t>& pixels, int width, int height) {
    const uint8_t* p = &pixels[(static_cast<size_t>(height / 2) * width + width / 2) * 4];
    return FrameNumberOfRgb(p[2], p[1], p[0]);
}

struct Kind {
    const char* name;
    FfmpegKind kind;
    const char* file;
};
const Kind kKinds[] = {{"MPEG-1", FfmpegKind::Mpeg1, "clip.mpg"}, {"WMV", FfmpegKind::Wmv, "clip.wmv"}};

TEST(VideoStream, FramesComeInOrderUnderTheirNumbersAndRewind) {
    for (const Kind& k : kKinds) {
        TempDir dir;
        FfmpegClip clip;
        clip.kind = k.kind;
        clip.frames = 12;
        const std::string path = dir.path() + "/" + k.file;
        EncodeWithFfmpeg(clip, path);
        std::string error;
        auto stream = video::OpenMediaFile(path, &error);
        ASSERT_NE(stream, nullptr) << k.name << ": " << error;
        EXPECT_EQ(stream->Width(), 32) << k.name;
        EXPECT_EQ(stream->Height(), 32) << k.name;
        EXPECT_NEAR(stream->FrameRate(), 25.0, 0.01) << k.name;
        EXPECT_FALSE(stream->HasAudio()) << k.name;
        std::vector<uint8_t> pixels(32 * 32 * 4);
        for (int pass = 0; pass < 2; ++pass) {
            int frames = 0;
            int64_t index = -1;
            while (stream->NextFrame(pixels.data(), 32 * 4, &index)) {
                EXPECT_EQ(NumberOf(pixels, 32, 32), frames) << k.name << " pass " << pass;
                EXPECT_EQ(index, frames) << k.name;
                EXPECT_EQ(pixels[3], 255);
                ++frames;
            }
            EXPECT_EQ(frames, 12) << k.name << " pass " << pass;
            ASSERT_TRUE(stream->Rewind()) << k.name;
        }
    }
}

// Counts in a container are only claims, and FFmpeg reserves what they claim
// before it reads a byte of it: once a movie has been opened, FFmpeg takes
// no block beyond the largest frame at 8 bytes a pixel (8192 x 8192).
TEST(VideoStream, FfmpegTakesNoBlockBeyondTheLargestFrame) {
    TempDir dir;
    FfmpegClip clip;
    clip.frames = 2;
    const std::string path = dir.path() + "/clip.mpg";
    EncodeWithFfmpeg(clip, path);
    std::string error;
    ASSERT_NE(video::OpenMediaFile(path, &error), nullptr) << error;
    constexpr size_t kCap = size_t{8192} * 8192 * 8;
    void* beyond = av_malloc(kCap + 1);
    EXPECT_EQ(beyond, nullptr);
    av_free(beyond);
    void* within = av_malloc(size_t{1} << 20);
    EXPECT_NE(within, nullptr);
    av_free(within);
}

TEST(VideoStream, FilesWithoutVideoAreRefused) {
    TempDir dir;
    const struct {
        const char* name;
        std::string content;
    } cases[] = {{"text.mpg", std::string(500, 'Z')}, {"empty.wmv", std::string()}};
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.content);
        std::string error;
        EXPECT_EQ(video::OpenMediaFile(path, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_EQ(video::OpenMediaFile(dir.path() + "/missing.mpg", &error), nullptr);
}

// Why a file gave no stream: it did not open, it opened with no picture of
// any size, or its pictures are larger than the stand-in makes room for.
TEST(VideoStream, EachRefusalSaysItsKind) {
    TempDir dir;
    FfmpegClip soundOnly;
    soundOnly.withVideo = false;
    soundOnly.soundMilliseconds = 500;
    EncodeWithFfmpeg(soundOnly, dir.path() + "/sound.mpg");
    FfmpegClip raw;
    raw.kind = FfmpegKind::RawAvi;
    raw.frames = 2;
    EncodeWithFfmpeg(raw, dir.path() + "/raw.avi");
    EncodeWithFfmpeg(FfmpegClip{}, dir.path() + "/clip.mpg");
    dir.Write("size0.mpg", WithoutPictureSize(ReadFile(dir.path() + "/clip.mpg")));
    dir.Write("huge.avi", WithClaimedAviSize(ReadFile(dir.path() + "/raw.avi"), 9000, 9000));
    dir.Write("wide.avi", WithClaimedAviSize(ReadFile(dir.path() + "/raw.avi"), 32, 0));
    dir.Write("text.mpg", std::string(500, 'Z'));
    dir.Write("list.mpg", HlsPlaylist("clip.mpg"));
    using video::Refusal;
    const struct {
        const char* file;
        Refusal kind;
    } cases[] = {{"missing.mpg", Refusal::kNotOpened}, {"text.mpg", Refusal::kNotOpened},
                 {"list.mpg", Refusal::kNotOpened},    {"sound.mpg", Refusal::kNoPicture},
                 {"size0.mpg", Refusal::kNoPicture},   {"wide.avi", Refusal::kNoPicture},
                 {"huge.avi", Refusal::kTooLarge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        Refusal kind = Refusal::kNotOpened;
        if (c.kind == Refusal::kNotOpened) kind = Refusal::kTooLarge;  // so that it must be written
        EXPECT_EQ(video::OpenMediaFile(dir.path() + "/" + c.file, &error, &kind), nullptr);
        EXPECT_EQ(kind, c.kind) << error;
        EXPECT_FALSE(error.empty());
    }
    // The file the patched ones were made from opens, uncompressed too.
    for (const char* file : {"clip.mpg", "raw.avi"}) {
        std::string error;
        auto stream = video::OpenMediaFile(dir.path() + "/" + file, &error);
        ASSERT_NE(stream, nullptr) << file << ": " << error;
        EXPECT_EQ(stream->Width(), 32);
    }
}

// A header may state any size: a frame is taken up to 2048 x 2048 whatever
// the file holds, and beyond that by as many pixels as the file has bytes
// times 2048. A small file stating more in its container is refused as too
// large; one stating it in its stream alone (MPEG video, or frames larger
// than their container says) gives no frame of that size. An AVI tag that
// claims more than the file holds is not reserved: what is read of the
// header takes no block near the claim.
TEST(VideoStream, FramesLargerThanTheFileCouldCodeAreNeverMade) {
    TempDir dir;
    for (const StatedMovie& movie : MoviesStatingMoreThanTheirBytes()) {
        SCOPED_TRACE(movie.name);
        std::string error;
        video::Refusal kind = video::Refusal::kNotOpened;
        LargestAllocation largest;
        auto stream = video::OpenMediaFile(dir.Write(movie.name, movie.bytes), &error, &kind);
        if (movie.what == StatedMovie::kTag) {
            EXPECT_LT(largest.Largest(), size_t(1) << 20);
        } else if (movie.what == StatedMovie::kFrameByContainer) {
            EXPECT_EQ(stream, nullptr);
            EXPECT_EQ(kind, video::Refusal::kTooLarge) << error;
        }
        if (!stream) continue;
        ASSERT_EQ(stream->Width(), 32);
        ASSERT_EQ(stream->Height(), 32);
        std::vector<uint8_t> pixels(32 * 32 * 4);
        while (stream->NextFrame(pixels.data(), 32 * 4, nullptr)) {
        }
    }
    // MPEG-1 states its size in fields of their own: the file is as long at
    // any size, and the rows it may add to 2048 x 2048 are its bytes.
    const int64_t bytes = int64_t(StatedMpeg1Video(2048, 2048).size());
    const int edge = 2048 + int(bytes);
    ASSERT_EQ(int64_t(StatedMpeg1Video(2048, edge + 1).size()), bytes);
    std::string error;
    auto stream = video::OpenMediaFile(dir.Write("edge.m1v", StatedMpeg1Video(2048, edge)), &error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(stream->Height(), edge);
    EXPECT_EQ(video::OpenMediaFile(dir.Write("beyond.m1v", StatedMpeg1Video(2048, edge + 1)), &error), nullptr);
}

// A stream the player does not show or play is discarded before FFmpeg
// reads the file: a DVD subpicture whose packet claims 49 MB in a file of
// 1100 bytes, or 496 MB in 31 KB, is never parsed, and the movie beside it
// plays.
TEST(VideoStream, StreamsThePlayerDoesNotUseAreNeverRead) {
    TempDir dir;
    const struct {
        uint32_t claim;
        size_t bytes;
    } cases[] = {{49 << 20, 1100}, {0x1F000000, 31 << 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        LargestAllocation largest;
        std::string error;
        auto stream = video::OpenMediaFile(dir.Write("subpicture.mpg", ProgramClaimingSubtitle(c.claim, c.bytes)), &error);
        ASSERT_NE(stream, nullptr) << error;
        EXPECT_FALSE(stream->HasAudio());
        std::vector<uint8_t> pixels(32 * 32 * 4);
        int frames = 0;
        while (stream->NextFrame(pixels.data(), 32 * 4, nullptr)) ++frames;
        EXPECT_EQ(frames, 2);
        EXPECT_LT(largest.Largest(), size_t(1) << 20);
    }
}

// Real movies at and beyond 2048 x 2048 play every frame in order: 1080p
// H.264 with B-frames, and 4K H.264 of flat frames, about the fewest bytes a
// 4K movie takes (a few KB; the bound asks 2 KB).
TEST(VideoStream, HighDefinitionH264MoviesPlayEveryFrame) {
    const struct {
        int width, height;
    } cases[] = {{1920, 1080}, {3840, 2160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TempDir dir;
        FfmpegClip clip;
        clip.kind = FfmpegKind::H264Mp4;
        clip.width = c.width;
        clip.height = c.height;
        clip.frames = 8;
        clip.bFrames = 2;
        const std::string path = dir.path() + "/clip.mp4";
        EncodeWithFfmpeg(clip, path);
        std::string error;
        auto stream = video::OpenMediaFile(path, &error);
        ASSERT_NE(stream, nullptr) << error << ", " << ReadFile(path).size() << " bytes";
        ASSERT_EQ(stream->Width(), c.width);
        ASSERT_EQ(stream->Height(), c.height);
        std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4);
        int frames = 0;
        while (stream->NextFrame(pixels.data(), c.width * 4, nullptr)) {
            EXPECT_EQ(NumberOf(pixels, c.width, c.height), frames);
            ++frames;
        }
        EXPECT_EQ(frames, 8);
    }
}

// A whole sound track as 16-bit samples, channels interleaved.
struct AudioPcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

// The file's sound track read to its end, a second at a time; false with
// the reason when there is none or it gives no sample.
bool ReadWholeTrack(const std::string& path, AudioPcm* out, std::string* error) {
    auto audio = video::OpenMediaAudio(path, error);
    if (!audio) return false;
    out->rate = audio->Rate();
    out->channels = audio->Channels();
    out->samples.clear();
    const size_t step = size_t(out->rate) * size_t(out->channels);
    for (;;) {
        const size_t have = out->samples.size();
        out->samples.resize(have + step);
        const int got = audio->Read(out->samples.data() + have, out->rate);
        out->samples.resize(have + size_t(got) * size_t(out->channels));
        if (got < out->rate) break;
    }
    if (out->samples.empty()) *error = "no sound decoded";
    return !out->samples.empty();
}

// Sign changes of channel 0 over [from, to) seconds.
int ZeroCrossings(const AudioPcm& pcm, double from, double to) {
    const size_t first = size_t(from * pcm.rate), last = size_t(to * pcm.rate);
    int crossings = 0;
    for (size_t i = first + 1; i < last; ++i) {
        const int a = pcm.samples[(i - 1) * size_t(pcm.channels)], b = pcm.samples[i * size_t(pcm.channels)];
        if ((a < 0) != (b < 0)) ++crossings;
    }
    return crossings;
}

double Rms(const AudioPcm& pcm, double from, double to) {
    const size_t first = size_t(from * pcm.rate) * size_t(pcm.channels), last = size_t(to * pcm.rate) * size_t(pcm.channels);
    double sum = 0;
    for (size_t i = first; i < last; ++i) sum += double(pcm.samples[i]) * pcm.samples[i];
    return std::sqrt(sum / double(last - first));
}

// A second of the tone beside 25 frames, at dir/file.
std::string EncodeTone(const TempDir& dir, FfmpegKind kind, const char* file, int rate = 44100, int channels = 2) {
    FfmpegClip clip;
    clip.kind = kind;
    clip.frames = 25;
    clip.soundMilliseconds = 1000;
    clip.soundRate = rate;
    clip.soundChannels = channels;
    const std::string path = dir.path() + "/" + file;
    EncodeWithFfmpeg(clip, path);
    return path;
}

TEST(VideoStream, SoundTrackDecodesToTheToneAtItsRateAndChannels) {
    const struct {
        FfmpegKind kind;
        const char* file;
        int rate, channels;
    } cases[] = {{FfmpegKind::Mpeg1, "a.mpg", 44100, 2},
                 {FfmpegKind::Mpeg1, "b.mpg", 22050, 1},
                 {FfmpegKind::Wmv, "c.wmv", 44100, 2},
                 {FfmpegKind::Wmv, "d.wmv", 22050, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string path = EncodeTone(dir, c.kind, c.file, c.rate, c.channels);
        std::string error;
        auto stream = video::OpenMediaFile(path, &error);
        ASSERT_NE(stream, nullptr) << error;
        EXPECT_TRUE(stream->HasAudio());
        // The sound's packets between the frames do not disturb them.
        std::vector<uint8_t> pixels(32 * 32 * 4);
        int frames = 0;
        while (stream->NextFrame(pixels.data(), 32 * 4, nullptr)) {
            EXPECT_EQ(NumberOf(pixels, 32, 32), frames);
            ++frames;
        }
        EXPECT_EQ(frames, 25);

        AudioPcm pcm;
        ASSERT_TRUE(ReadWholeTrack(path, &pcm, &error)) << error;
        EXPECT_EQ(pcm.rate, c.rate);
        ASSERT_EQ(pcm.channels, c.channels);
        ASSERT_EQ(pcm.samples.size() % size_t(c.channels), 0u);
        const double seconds = double(pcm.samples.size() / size_t(c.channels)) / c.rate;
        EXPECT_GT(seconds, 0.95);
        EXPECT_LT(seconds, 1.2);
        // 441 Hz: 441 sign changes in half a second, at the tone's loudness.
        EXPECT_NEAR(ZeroCrossings(pcm, 0.25, 0.75), 441, 6);
        EXPECT_NEAR(Rms(pcm, 0.25, 0.75), kToneAmplitude * 32767 / std::sqrt(2.0), 1500);
        if (c.channels == 2) {
            int widest = 0;
            for (size_t i = 0; i < pcm.samples.size(); i += 2)
                widest = std::max(widest, std::abs(pcm.samples[i] - pcm.samples[i + 1]));
            EXPECT_LT(widest, 1000);
        }
    }
}

// A track read a few samples at a time is the same track whatever the
// sizes of the reads (a read may end inside a frame of the codec), ends
// with 0, and
// starts over from its first sample after a rewind.
TEST(VideoStream, SoundTrackReadInSmallReadsIsTheSameAndRewinds) {
    const struct {
        FfmpegKind kind;
        const char* file;
    } cases[] = {{FfmpegKind::Mpeg1, "a.mpg"}, {FfmpegKind::Wmv, "b.wmv"}, {FfmpegKind::Avi, "c.avi"},
                 {FfmpegKind::Mp4, "d.mp4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string path = EncodeTone(dir, c.kind, c.file);
        std::string error;
        AudioPcm whole;
        ASSERT_TRUE(ReadWholeTrack(path, &whole, &error)) << error;
        auto audio = video::OpenMediaAudio(path, &error);
        ASSERT_NE(audio, nullptr) << error;
        ASSERT_EQ(audio->Rate(), whole.rate);
        ASSERT_EQ(audio->Channels(), whole.channels);
        const size_t channels = size_t(whole.channels);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first read" : "after a rewind");
            std::vector<int16_t> read;
            const int sizes[] = {1, 7, 1000, 4096, 333};
            for (size_t i = 0;; ++i) {
                const int want = sizes[i % 5];
                std::vector<int16_t> chunk(size_t(want) * channels);
                const int got = audio->Read(chunk.data(), want);
                ASSERT_GE(got, 0);
                ASSERT_LE(got, want);
                read.insert(read.end(), chunk.begin(), chunk.begin() + ptrdiff_t(size_t(got) * channels));
                if (got < want) break;
            }
            EXPECT_TRUE(read == whole.samples) << read.size() << " samples, whole " << whole.samples.size();
            int16_t more[64];
            EXPECT_EQ(audio->Read(more, 32 / int(channels)), 0);
            ASSERT_TRUE(audio->Rewind());
        }
    }
}

TEST(VideoStream, FilesWithoutSoundDecodeNone) {
    TempDir dir;
    FfmpegClip clip;
    const std::string path = dir.path() + "/silent.mpg";
    EncodeWithFfmpeg(clip, path);
    AudioPcm pcm;
    std::string error;
    EXPECT_FALSE(ReadWholeTrack(path, &pcm, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(ReadWholeTrack(dir.Write("noise.wmv", std::string(300, 'Q')), &pcm, &error));
    EXPECT_FALSE(error.empty());
}

// A movie file is read through its own bytes alone: files that name others
// (playlists, concat lists, URLs) open nothing, and the movie beside the
// game folder that they name is never touched.
TEST(VideoStream, FilesNamingOtherFilesAreRefusedAndOpenNothing) {
    TempDir dir;
    FfmpegClip clip;
    clip.soundMilliseconds = 500;
    const std::string outside = dir.path() + "/outside.mpg";
    EncodeWithFfmpeg(clip, outside);
    EncodeWithFfmpeg(clip, dir.MakeDir("game/Data/Movie") + "/inside.mpg");
    HttpServer server;
    HttpResponse movie;
    movie.body = ReadFile(outside);
    server.Serve("/outside.mpg", movie);
    dir.Write("game/Data/Movie/inner.m3u8", HlsPlaylist("../../../outside.mpg"));
    const struct {
        const char* file;
        std::string content;
    } cases[] = {
        {"playlist.mpg", HlsPlaylist("../../../outside.mpg")},
        {"inside_playlist.mpg", HlsPlaylist("inside.mpg")},
        {"concat.mpg", ConcatList("../../../outside.mpg")},
        {"nested.mpg", ConcatList("inner.m3u8")},
        {"remote.mpg", HlsPlaylist(server.Url("/outside.mpg"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.Write(std::string("game/Data/Movie/") + c.file, c.content);
        FileAccessWatch watch(outside);
        ASSERT_TRUE(watch.ok());
        std::string error;
        EXPECT_EQ(video::OpenMediaFile(path, &error), nullptr);
        EXPECT_FALSE(error.empty());
        AudioPcm pcm;
        EXPECT_FALSE(ReadWholeTrack(path, &pcm, &error));
        EXPECT_FALSE(watch.Touched());
        EXPECT_TRUE(server.Requests().empty());
    }
}

// FFmpeg's own words go to the sink set, whole lines with their prefix, and
// none to standard error; without a sink FFmpeg prints them itself again.
TEST(VideoLog, FfmpegsLinesGoToTheSinkInsteadOfStandardError) {
    TempDir dir;
    const std::string list = dir.Write("list.mpg", HlsPlaylist("clip.mpg"));
    video::SetLogSink(Sink);
    EXPECT_TRUE(video::LogSinkSet());
    TakeSunk();
    testing::internal::CaptureStderr();
    EXPECT_EQ(video::OpenMediaFile(list, nullptr), nullptr);
    const std::string longText(3000, 'x');
    av_log(nullptr, AV_LOG_ERROR, "long %s end\n", longText.c_str());
    av_log(nullptr, AV_LOG_DEBUG, "below the level FFmpeg prints\n");
    // A line logged in two pieces has the prefix of its context once.
    static const AVClass kPiece = [] {
        AVClass c{};
        c.class_name = "piece";
        c.item_name = av_default_item_name;
        c.version = LIBAVUTIL_VERSION_INT;
        return c;
    }();
    const struct {
        const AVClass* avClass;
    } context{&kPiece};
    av_log(const_cast<void*>(static_cast<const void*>(&context)), AV_LOG_ERROR, "one, ");
    av_log(const_cast<void*>(static_cast<const void*>(&context)), AV_LOG_ERROR, "two\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string sunk = TakeSunk();
    EXPECT_NE(sunk.find("[hls @ "), std::string::npos) << sunk.substr(0, 200);
    EXPECT_NE(sunk.find("] Format not on whitelist 'mpeg,"), std::string::npos) << sunk.substr(0, 200);
    EXPECT_NE(sunk.find("long " + longText + " end\n"), std::string::npos) << "a long line comes whole";
    EXPECT_EQ(sunk.find("below the level"), std::string::npos);
    const size_t piece = sunk.find("[piece @ ");
    EXPECT_NE(piece, std::string::npos);
    EXPECT_EQ(sunk.find("] one, two\n", piece), sunk.find(']', piece)) << sunk.substr(piece);

    video::SetLogSink(nullptr);
    EXPECT_FALSE(video::LogSinkSet());
    testing::internal::CaptureStderr();
    EXPECT_EQ(video::OpenMediaFile(list, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not on whitelist"), std::string::npos);
    EXPECT_EQ(TakeSunk(), "");
}

}  // namespace
}  // namespace vorn::test
