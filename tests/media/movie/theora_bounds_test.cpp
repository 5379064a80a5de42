// What an Ogg Theora movie may make the player hold: loaded as a graph and
// played, a movie holds no more than its data could fill, and valid movies
// up to 4K play.
#include <gtest/gtest.h>

#include <string>

#include "media/file/stream.h"
#include "media/movie/theora_internal.h"
#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/largest_allocation.h"

namespace vorn::test {
namespace {

class TheoraBounds : public VideoGraph {
protected:
    void Write(const char* name, const TheoraClip& clip) {
        const MovieBytes bytes = EncodeTheora(clip);
        dir_.Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

// A header may state any size, and a frame of one flat colour codes in a
// few bytes at any size. A frame larger than 2048 x 2048 plays only when
// the video's bytes could code it; and decoder, image and frame stock
// together stay within what one picture may take. Small files stating
// large frames in each layout reserve no block of 48 MB, whether refused
// or played, and a valid 4K movie at the edge of both bounds plays: a
// smooth gradient, the least a real picture codes in (some 4 KB at the
// encoder's lowest quality), with the frame stock of a 4K frame in 4:2:0.
TEST_F(TheoraBounds, StatedSizesReserveNothingNearTheirClaim) {
    constexpr size_t kFar = size_t(48) << 20;
    auto stating = [](Chroma chroma, int width, int height, int frames = 12) {
        TheoraClip clip;
        clip.chroma = chroma;
        clip.frames = frames;
        clip.claimedWidth = width;
        clip.claimedHeight = height;
        return clip;
    };
    TheoraClip gradient;
    gradient.width = 3840;
    gradient.height = 2160;
    gradient.frames = 2;
    gradient.quality = 0;
    gradient.picture = [](int, int x, int) { return Yuv{16 + x * 200 / 3840, 128, 128}; };
    constexpr const char* kTooLarge = "Theora ムービーのフレームレートまたはサイズが不正です";
    constexpr const char* kTooLittleData = "Theora ムービーのフレームの大きさに比べてデータが少なすぎます";
    const struct {
        const char* name;
        TheoraClip clip;
        const char* said;  // null: it plays
    } cases[] = {
        {"32 x 32 in 4:4:4", stating(Chroma::k444, 0, 0), nullptr},
        {"5424 x 5424 in 4:2:0", stating(Chroma::k420, 5424, 5424), kTooLarge},
        {"4688 x 4688 in 4:2:2", stating(Chroma::k422, 4688, 4688), kTooLarge},
        {"3824 x 3824 in 4:4:4", stating(Chroma::k444, 3824, 3824), kTooLarge},
        {"8192 x 8192 in 4:4:4", stating(Chroma::k444, 8192, 8192), kTooLarge},
        // Within the memory a picture may take, beyond what the data codes.
        {"2304 x 2304 in 4:2:0", stating(Chroma::k420, 2304, 2304), kTooLittleData},
        {"3840 x 2160 in 4:2:0", stating(Chroma::k420, 3840, 2160), kTooLittleData},
        {"2560 x 1920 in 4:4:4", stating(Chroma::k444, 2560, 1920), kTooLittleData},
        // Up to 2048 x 2048 the data need code nothing.
        {"2048 x 2048 in 4:4:4", stating(Chroma::k444, 2048, 2048), nullptr},
        {"2048 x 2048 in 4:2:2", stating(Chroma::k422, 2048, 2048), nullptr},
        {"a 4K gradient", gradient, nullptr},
        // A size that would fit, in a stream of headers alone.
        {"2048 x 2048 without frames", stating(Chroma::k420, 2048, 2048, 0), "Theora ムービーにフレームがありません"},
        // Thin frames of no more pixels than a square 2048 x 2048, whose
        // reference frames' borders are most of what the decoder reserves.
        {"65520 x 64 in 4:4:4", stating(Chroma::k444, 65520, 64), kTooLittleData},
        {"64 x 65520 in 4:4:4", stating(Chroma::k444, 64, 65520), kTooLittleData},
        {"65520 x 48 in 4:2:0", stating(Chroma::k420, 65520, 48), kTooLittleData},
        {"4096 x 1024 in 4:4:4", stating(Chroma::k444, 4096, 1024), nullptr},
        // Wider than any graph's side: refused before the decoder is made.
        {"180000 x 16 in 4:4:4", stating(Chroma::k444, 180000, 16), kTooLarge},
        {"262144 x 16 in 4:2:0", stating(Chroma::k420, 262144, 16), kTooLarge},
        {"279008 x 16 in 4:2:2", stating(Chroma::k422, 279008, 16), kTooLarge},
        {"16 x 350000 in 4:2:0", stating(Chroma::k420, 16, 350000), kTooLarge},
        {"65536 x 16 in 4:2:0", stating(Chroma::k420, 65536, 16), kTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("stated.ogv", c.clip);
        Lines().clear();
        LargestAllocation largest;
        const int g = LoadAndPlay("stated.ogv");
        EXPECT_LT(largest.Largest(), kFar);
        if (c.said) {
            EXPECT_EQ(g, -1);
            EXPECT_TRUE(Logged(c.said)) << Lines();
        } else {
            ASSERT_GE(g, 0);
            const int width = c.clip.claimedWidth ? c.clip.claimedWidth : c.clip.width;
            EXPECT_EQ(GetMovieData(GetGraphData(g)->MovieHandle)->width, width);
            DeleteGraph(g, 0);
        }
    }
}

// What libtheora's decoder reserves for its reference frames, as the
// opener weighs it, is the block it really takes: the largest of the open
// (the picture and the stock of frames are smaller), in each layout and in
// thin frames, where the border is most of it.
TEST(TheoraReferenceFrames, TheWeighedBlockIsTheOneTheDecoderTakes) {
    const struct {
        int width, height;
        Chroma chroma;
        int pixelFormat;  // libtheora's
    } cases[] = {{640, 480, Chroma::k420, TH_PF_420}, {640, 480, Chroma::k422, TH_PF_422},
                 {640, 480, Chroma::k444, TH_PF_444}, {2048, 16, Chroma::k444, TH_PF_444},
                 {16, 2048, Chroma::k420, TH_PF_420}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.pixelFormat);
        TheoraClip clip;
        clip.width = c.width;
        clip.height = c.height;
        clip.chroma = c.chroma;
        clip.frames = 2;
        MovieBytes bytes = EncodeTheora(clip);
        const StreamHandle stream = MemStreamOpen(bytes.data(), bytes.size());
        th_info info;
        th_info_init(&info);
        info.frame_width = uint32_t(c.width);
        info.frame_height = uint32_t(c.height);
        info.pixel_fmt = th_pixel_fmt(c.pixelFormat);
        const uint64_t weighed = TheoraReferenceBytes(info);
        th_info_clear(&info);
        LargestAllocation largest;
        TheoraMovie* movie = OpenTheoraMovie(*GetMemStreamOps(), stream, 10);
        ASSERT_NE(movie, nullptr);
        CloseTheoraMovie(movie);
        MemStreamClose(stream);
        EXPECT_GE(largest.Largest(), weighed);
        EXPECT_LE(largest.Largest(), weighed + 64) << "libtheora aligns the block to 16 bytes at most";
    }
}

}  // namespace
}  // namespace vorn::test
