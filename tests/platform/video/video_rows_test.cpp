// What a decoded frame writes into the caller's pixels: every pixel of its
// rows, and nothing beside them, whatever the frame's width.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/video.h"
#include "tests/support/movie/movie_fixtures.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

constexpr uint8_t kUntouched = 0xA5;
// Bytes past the last row that must stay as they were: more than a row of
// 16 pixels, the widest step FFmpeg's converters take.
constexpr size_t kGuardBytes = 128;

struct RowsCase {
    FfmpegKind kind;
    int width, height;
    int pitchPixels;  // 0: the width, rows packed tight
};

// Widths on both sides of the 8 and 16 pixel steps of FFmpeg's converters,
// rows packed tight and wider, in even heights (FFmpeg's fastest path from
// 4:2:0 takes only those).
const RowsCase kRowsCases[] = {
    {FfmpegKind::Avi, 2, 2, 0},     {FfmpegKind::Avi, 6, 4, 0},     {FfmpegKind::Avi, 8, 2, 0},
    {FfmpegKind::Avi, 10, 6, 0},    {FfmpegKind::Avi, 12, 2, 0},    {FfmpegKind::Avi, 18, 4, 0},
    {FfmpegKind::Avi, 24, 8, 0},    {FfmpegKind::Avi, 30, 4, 0},    {FfmpegKind::Avi, 40, 10, 0},
    {FfmpegKind::Avi, 32, 32, 0},   {FfmpegKind::Avi, 8, 4, 10},    {FfmpegKind::Avi, 24, 2, 28},
    {FfmpegKind::Avi, 18, 2, 20},   {FfmpegKind::RawAvi, 8, 2, 0},  {FfmpegKind::RawAvi, 14, 6, 16},
    {FfmpegKind::Mpeg1, 40, 16, 0}, {FfmpegKind::Wmv, 24, 16, 0},
};

TEST(VideoRows, FramesFillTheirRowsAndWriteNothingBeside) {
    for (const RowsCase& c : kRowsCases) {
        const std::string name = std::to_string(int(c.kind)) + ": " + std::to_string(c.width) + " x " +
                                 std::to_string(c.height) + " pitch " + std::to_string(c.pitchPixels);
        TempDir dir;
        FfmpegClip clip;
        clip.kind = c.kind;
        clip.width = c.width;
        clip.height = c.height;
        clip.frames = 3;
        const std::string path = dir.path() + "/clip";
        EncodeWithFfmpeg(clip, path);
        std::string error;
        auto stream = video::OpenMediaFile(path, &error);
        ASSERT_NE(stream, nullptr) << name << ": " << error;
        ASSERT_EQ(stream->Width(), c.width) << name;
        ASSERT_EQ(stream->Height(), c.height) << name;
        const size_t pitch = size_t(c.pitchPixels ? c.pitchPixels : c.width) * 4;
        const size_t rowBytes = size_t(c.width) * 4;
        std::vector<uint8_t> pixels(pitch * size_t(c.height) + kGuardBytes);
        for (int frame = 0; frame < clip.frames; ++frame) {
            std::fill(pixels.begin(), pixels.end(), kUntouched);
            ASSERT_TRUE(stream->NextFrame(pixels.data(), int(pitch), nullptr)) << name << " frame " << frame;
            int wrong = 0, spilled = 0;
            for (size_t at = 0; at < pixels.size(); ++at) {
                const size_t row = at / pitch, column = at % pitch;
                if (row < size_t(c.height) && column < rowBytes) {
                    // Every pixel the frame's colour, its alpha byte 255.
                    if (column % 4 == 0) {
                        const uint8_t* p = &pixels[at];
                        wrong += p[3] != 255 || FrameNumberOfRgb(p[2], p[1], p[0]) != frame;
                    }
                } else {
                    spilled += pixels[at] != kUntouched;
                }
            }
            EXPECT_EQ(wrong, 0) << name << " frame " << frame << ": pixels not of the frame";
            EXPECT_EQ(spilled, 0) << name << " frame " << frame << ": bytes written beside the rows";
        }
    }
}

}  // namespace
}  // namespace vorn::test
