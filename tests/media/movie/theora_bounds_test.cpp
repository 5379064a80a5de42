// What an Ogg Theora movie may make the player hold: loaded as a graph and
// played, a movie holds no more than its data could fill, and valid movies
// up to 4K play.
#include <gtest/gtest.h>

#include <string>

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
    if (!LargestAllocation::Available()) GTEST_SKIP() << "no sanitizer runtime in this build";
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

}  // namespace
}  // namespace vorn::test
