// The FFmpeg stand-in over MPEG-1 and WMV files of FFmpeg's own encoders.
#include <gtest/gtest.h>

#include <vector>

#include "platform/video/video.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/temp_dir.h"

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
        FfmpegSpec spec;
        spec.kind = k.kind;
        spec.frames = 12;
        const std::string path = dir.path() + "/" + k.file;
        EncodeWithFfmpeg(spec, path);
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

}  // namespace
}  // namespace vorn::test
