// Opening, playing and rewinding a valid movie makes FFmpeg say nothing:
// its warnings and errors are kept for files that earn them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/video/video.h"
#include "tests/platform/video/sunk_lines.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/temp_dir.h"

extern "C" {
#include <libavutil/log.h>
}

namespace vorn::test {
namespace {

// FFmpeg's warnings and errors alone reach the sink.
class QuietSetup : public testing::Test {
protected:
    // The log level belongs to the whole process, so the old one is kept for TearDown to put back.
    // The last TakeSunk throws away lines left from before, so a test reads only what it caused
    // itself.
    void SetUp() override {
        level_ = av_log_get_level();
        av_log_set_level(AV_LOG_WARNING);
        video::SetLogSink(Sink);
        TakeSunk();
    }
    void TearDown() override {
        // The sink goes before the level is restored, so lines that a more talkative level lets
        // through don't reach it.
        video::SetLogSink(nullptr);
        av_log_set_level(level_);
    }
    int level_ = AV_LOG_INFO;
};

// The picture to its end, rewound and taken again; the sound read to its
// end and rewound.
void PlayThrough(const std::string& path) {
    // A failed ASSERT here returns from this function alone; the calling test still goes on to
    // check the sink.
    std::string error;
    auto stream = video::OpenMediaFile(path, &error);
    ASSERT_NE(stream, nullptr) << error;
    std::vector<uint8_t> pixels(size_t(stream->Width()) * size_t(stream->Height()) * 4);
    // The second pass shows that Rewind truly leads back to pictures: a stream still at its end
    // would give 0 frames and fail.
    for (int pass = 0; pass < 2; ++pass) {
        int frames = 0;
        while (stream->NextFrame(pixels.data(), stream->Width() * 4, nullptr)) ++frames;
        EXPECT_GT(frames, 0);
        EXPECT_TRUE(stream->Rewind());
    }
    if (!stream->HasAudio()) return;
    auto audio = video::OpenMediaAudio(path, &error);
    ASSERT_NE(audio, nullptr) << error;
    // Read counts samples per channel, so a stereo buffer holds 4096 * 2 values.
    std::vector<int16_t> samples(size_t(4096) * size_t(audio->Channels()));
    for (int pass = 0; pass < 2; ++pass) {
        int64_t read = 0;
        // Starting got at 4096 lets the loop in; the first short read ends it, after being added.
        // A sound of 10000 samples reads 4096, 4096 and 1808.
        for (int got = 4096; got == 4096; read += got) got = audio->Read(samples.data(), 4096);
        EXPECT_GT(read, 0);
        EXPECT_TRUE(audio->Rewind());
    }
}

TEST_F(QuietSetup, AValidMovieOfEveryKindMakesNoFfmpegLine) {
    const struct {
        const char* name;
        FfmpegKind kind;
        int soundTracks;
        const char* soundCodec;
    } cases[] = {
        {"MP4 with AAC", FfmpegKind::Mp4, 1, nullptr},
        {"MP4 with three sound tracks", FfmpegKind::Mp4, 3, nullptr},
        {"MP4 with MP3", FfmpegKind::Mp4, 1, "libmp3lame"},
        {"H.264 MP4", FfmpegKind::H264Mp4, 1, nullptr},
        {"fragmented MP4", FfmpegKind::FragmentedMp4, 1, nullptr},
        {"AVI with PCM", FfmpegKind::Avi, 1, nullptr},
        {"AVI with two sound tracks", FfmpegKind::Avi, 2, nullptr},
        {"AVI with MP3", FfmpegKind::Avi, 1, "libmp3lame"},
        {"uncompressed AVI", FfmpegKind::RawAvi, 1, nullptr},
        {"MPEG-1 with MP2", FfmpegKind::Mpeg1, 1, nullptr},
        {"MPEG-1 with two sound tracks", FfmpegKind::Mpeg1, 2, nullptr},
        {"WMV", FfmpegKind::Wmv, 1, nullptr},
        {"MP4 without sound", FfmpegKind::Mp4, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FfmpegClip clip;
        clip.kind = c.kind;
        clip.frames = 30;
        clip.soundMilliseconds = c.soundTracks > 0 ? 1200 : 0;
        clip.soundTracks = c.soundTracks;
        clip.soundCodec = c.soundCodec;
        // Every kind gets the same extension, which names no container, so the format must be told
        // from the bytes.
        const std::string path = dir.path() + "/clip.movie";
        EncodeWithFfmpeg(clip, path);
        TakeSunk();  // the encoder's own words
        PlayThrough(path);
        // Both streams are destroyed when PlayThrough returns, so lines logged while closing count
        // too.
        EXPECT_EQ(TakeSunk(), "");
    }
}

// A file FFmpeg finds damaged still has its words.
TEST_F(QuietSetup, ADamagedFileIsStillNamed) {
    TempDir dir;
    FfmpegClip clip;
    clip.kind = FfmpegKind::Mp4;
    const std::string path = dir.path() + "/clip.mp4";
    EncodeWithFfmpeg(clip, path);
    std::string bytes = ReadFile(path);
    bytes.resize(bytes.size() / 2);
    const std::string cut = dir.Write("cut.mp4", bytes);
    // Without this, a line from the encoder could satisfy the last check even if the open said
    // nothing.
    TakeSunk();
    EXPECT_EQ(video::OpenMediaFile(cut, nullptr), nullptr);
    EXPECT_NE(TakeSunk(), "");
}

}  // namespace
}  // namespace vorn::test
