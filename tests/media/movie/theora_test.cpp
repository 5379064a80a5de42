// The Theora decoder over files of libtheora's encoder whose frames are
// numbered by their colour.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "media/file/stream.h"
#include "media/movie/theora_movie.h"
#include "media/movie/yuv_simd.h"
#include "media/movie/yuv_tables.h"
#include "tests/support/movie/movie_fixtures.h"

namespace vorn {
namespace {

using test::MovieBytes;
using test::TheoraClip;

struct MovieCloser {
    void operator()(TheoraMovie* m) const { CloseTheoraMovie(m); }
};

// A decoder over bytes kept alive with their stream.
struct OpenMovie {
    MovieBytes bytes;
    StreamHandle stream = 0;
    std::unique_ptr<TheoraMovie, MovieCloser> movie;

    explicit OpenMovie(MovieBytes b, int stock = 10) : bytes(std::move(b)) {
        stream = MemStreamOpen(bytes.data(), bytes.size());
        movie.reset(OpenTheoraMovie(*GetMemStreamOps(), stream, stock));
    }
    ~OpenMovie() {
        movie.reset();
        if (stream) MemStreamClose(stream);
    }
    // The number that the shown picture's colour stands for.
    int Shown() {
        ConvertTheoraMovieFrame(movie.get(), 1, 0);
        const BaseImage* image = GetTheoraMovieImage(movie.get());
        int r = 0, g = 0, b = 0;
        GetBaseImagePixel(image, image->Width / 2, image->Height / 2, &r, &g, &b, nullptr);
        return test::FrameNumberOfRgb(r, g, b);
    }
};

TEST(YuvTables, TablesGiveTheirColours) {
    BuildYuvToRgbTables();
    struct Case {
        uint8_t y, u, v;
        uint8_t red, green, blue;
    };
    const Case cases[] = {{128, 128, 128, 130, 130, 130}, {16, 128, 128, 0, 0, 0}, {235, 128, 128, 254, 254, 254},
                          // Sums past either end clamp.
                          {255, 128, 255, 255, 174, 255}, {0, 0, 128, 0, 31, 0}};
    for (const Case& c : cases) {
        uint8_t yp[4] = {c.y, c.y, c.y, c.y}, up[1] = {c.u}, vp[1] = {c.v};
        const YuvPlanes planes{yp, up, vp, 2, 2, 2, 1, 1, 1};
        uint8_t out[16] = {};
        ConvertYuvToXrgb(planes, out, 2, 2, 8);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(out[p * 4 + 0], c.blue) << int(c.y);
            EXPECT_EQ(out[p * 4 + 1], c.green) << int(c.y);
            EXPECT_EQ(out[p * 4 + 2], c.red) << int(c.y);
            EXPECT_EQ(out[p * 4 + 3], 255);
        }
    }
}

// The wide loop must give every byte the plain loop gives, on widths that
// leave tails, an odd last column and an odd last row, with bytes at both ends
// so that sums clamp and negative sums truncate toward zero.
TEST(YuvTables, WideLoopMatchesThePlainLoop) {
    std::mt19937 random(7);
    const int sizes[][2] = {{1, 1}, {7, 3}, {8, 2}, {16, 16}, {17, 5}, {33, 9}, {640, 4}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1], cw = (w + 1) / 2, ch = (h + 1) / 2;
        std::vector<uint8_t> y(size_t(w) * h), u(size_t(cw) * ch), v(size_t(cw) * ch);
        for (auto* plane : {&y, &u, &v}) {
            for (auto& b : *plane) {
                const unsigned r = random();
                b = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : uint8_t(r >> 8);
            }
        }
        // 4:2:0 needs even plane sizes; odd pictures are cut from them.
        const int pw = cw * 2, ph = ch * 2;
        std::vector<uint8_t> yFull(size_t(pw) * ph);
        for (int row = 0; row < h; ++row) std::memcpy(&yFull[size_t(row) * pw], &y[size_t(row) * w], size_t(w));
        const YuvPlanes planes{yFull.data(), u.data(), v.data(), pw, ph, pw, cw, ch, cw};
        std::vector<uint8_t> plain(size_t(w) * h * 4), wide(size_t(w) * h * 4);
        SetYuvSimdOverride(0);
        ConvertYuvToXrgb(planes, plain.data(), w, h, w * 4);
        SetYuvSimdOverride(-1);
        ConvertYuvToXrgb(planes, wide.data(), w, h, w * 4);
        EXPECT_EQ(plain, wide) << w << "x" << h;
    }
}

// Blue, green, red of the pixel at byte offset i.
std::vector<int> Bgr(const uint8_t* out, int i) {
    return {out[i], out[i + 1], out[i + 2]};
}

TEST(YuvTables, OtherLayoutsUseTheFormulaAtTheirOwnSubsampling) {
    // 4:4:4: every pixel has its own chroma sample.
    uint8_t yp[4] = {16, 235, 128, 128}, up[4] = {128, 128, 128, 128}, vp[4] = {128, 200, 128, 128};
    const YuvPlanes full{yp, up, vp, 2, 2, 2, 2, 2, 2};
    uint8_t out[16] = {};
    ConvertYuvToXrgb(full, out, 2, 2, 8);
    EXPECT_EQ(Bgr(out, 0), (std::vector<int>{0, 0, 0}));
    // trunc(1.164 x 219) and trunc(1.164 x 219 - 0.813 x 72); red clamps.
    EXPECT_EQ(Bgr(out, 4), (std::vector<int>{254, 196, 255}));
    EXPECT_EQ(Bgr(out, 8), (std::vector<int>{130, 130, 130}));
    EXPECT_EQ(out[15], 255);
    // 4:2:2: the two pixels of a row share a sample, each row has its own.
    uint8_t grey[4] = {128, 128, 128, 128}, u2[2] = {128, 128}, v2[2] = {128, 200};
    const YuvPlanes halfWidth{grey, u2, v2, 2, 2, 2, 1, 2, 1};
    ConvertYuvToXrgb(halfWidth, out, 2, 2, 8);
    for (const int i : {0, 4}) EXPECT_EQ(Bgr(out, i), (std::vector<int>{130, 130, 130})) << i;
    for (const int i : {8, 12}) EXPECT_EQ(Bgr(out, i), (std::vector<int>{130, 71, 245})) << i;
}

TEST(TheoraOpen, InfoAndIndex) {
    TheoraClip clip;
    clip.frames = 13;
    clip.fpsNumerator = 30000;
    clip.fpsDenominator = 1001;
    OpenMovie m(test::EncodeTheora(clip));
    ASSERT_NE(m.movie, nullptr);
    TheoraMovieInfo info{};
    EXPECT_EQ(GetTheoraMovieInfo(m.movie.get(), &info), 0);
    EXPECT_NEAR(info.fps, 29.97, 0.001);
    EXPECT_EQ(info.frameCount, 13);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(GetTheoraMovieFrame(m.movie.get()), 0);
    EXPECT_EQ(m.Shown(), 0);
    EXPECT_EQ(GetTheoraMovieOverlay(m.movie.get()), nullptr);
}

MovieBytes Patched(MovieBytes bytes, const char* what) {
    if (std::strcmp(what, "not ogg") == 0) bytes[0] = 'X';
    if (std::strcmp(what, "truncated headers") == 0) bytes.resize(60);
    return bytes;
}

TEST(TheoraOpen, RefusesWhatItCannotPlay) {
    const MovieBytes good = test::EncodeTheora(TheoraClip{});
    TheoraClip noFrames;
    noFrames.frames = 0;
    TheoraClip zeroRate;
    zeroRate.fpsNumerator = 0;
    struct Case {
        const char* name;
        MovieBytes bytes;
    };
    const Case cases[] = {
        {"not ogg", Patched(good, "not ogg")},
        {"truncated headers", Patched(good, "truncated headers")},
        {"empty", MovieBytes{}},
        {"headers without a frame", test::EncodeTheora(noFrames)},
        {"zero frame rate", test::EncodeTheora(zeroRate)},
    };
    for (const Case& c : cases) {
        OpenMovie m(c.bytes);
        EXPECT_EQ(m.movie, nullptr) << c.name;
    }
}

TEST(TheoraSeek, LandsOnTheFrameItNames) {
    TheoraClip clip;
    clip.frames = 40;
    clip.keyEvery = 8;
    OpenMovie m(test::EncodeTheora(clip));
    ASSERT_NE(m.movie, nullptr);
    // Forward, back, onto key frames and between them, past both ends.
    const struct {
        int target, expected;
    } cases[] = {{17, 17}, {3, 3}, {39, 39}, {8, 8}, {31, 31}, {0, 0}, {-5, 0}, {200, 39}, {24, 24}};
    for (const auto& c : cases) {
        SeekTheoraMovieFrame(m.movie.get(), c.target);
        EXPECT_EQ(GetTheoraMovieFrame(m.movie.get()), c.expected) << c.target;
        EXPECT_EQ(m.Shown(), c.expected) << c.target;
    }
}

// Bytes that are no page (a damaged copy, a bad join) lie between pages: the
// index must place every later page where it really starts.
TEST(TheoraSeek, JunkBetweenPagesKeepsEverySeekOnItsFrame) {
    TheoraClip clip;
    clip.frames = 60;
    clip.keyEvery = 8;
    MovieBytes bytes = test::EncodeTheora(clip);
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "OggS", 4) == 0) pages.push_back(i);
    ASSERT_GE(pages.size(), 8u);
    // Junk before a page near the start and before one in the middle.
    for (const size_t at : {pages[pages.size() / 2], pages[4]})
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 3000, 0xA5);
    OpenMovie m(std::move(bytes));
    ASSERT_NE(m.movie, nullptr);
    TheoraMovieInfo info{};
    GetTheoraMovieInfo(m.movie.get(), &info);
    EXPECT_EQ(info.frameCount, 60);
    for (const int target : {50, 40, 23, 59, 9, 1, 33}) {
        SeekTheoraMovieFrame(m.movie.get(), target);
        EXPECT_EQ(m.Shown(), target) << target;
    }
}

TEST(TheoraAdvance, LoopsThroughEveryFrameAndWraps) {
    TheoraClip clip;
    clip.frames = 100;
    clip.keyEvery = 16;
    clip.width = 16;
    clip.height = 16;
    OpenMovie m(test::EncodeTheora(clip));
    ASSERT_NE(m.movie, nullptr);
    for (int step = 1; step <= 103; ++step) {
        AdvanceTheoraMovieFrame(m.movie.get(), 1);
        ASSERT_EQ(GetTheoraMovieFrame(m.movie.get()), step % 100);
        ASSERT_EQ(m.Shown(), step % 100) << step;
    }
}

TEST(TheoraAdvance, StepsAndTheirWrap) {
    TheoraClip clip;
    clip.frames = 100;
    clip.keyEvery = 10;
    clip.width = 16;
    clip.height = 16;
    OpenMovie m(test::EncodeTheora(clip));
    ASSERT_NE(m.movie, nullptr);
    SeekTheoraMovieFrame(m.movie.get(), 98);
    AdvanceTheoraMovieFrame(m.movie.get(), 0);
    AdvanceTheoraMovieFrame(m.movie.get(), -4);
    EXPECT_EQ(GetTheoraMovieFrame(m.movie.get()), 98);
    EXPECT_EQ(m.Shown(), 98);
    AdvanceTheoraMovieFrame(m.movie.get(), 5);
    EXPECT_EQ(GetTheoraMovieFrame(m.movie.get()), 3);
    EXPECT_EQ(m.Shown(), 3);
    AdvanceTheoraMovieFrame(m.movie.get(), 40);  // a jump ahead of the stock
    EXPECT_EQ(m.Shown(), 43);
    AdvanceTheoraMovieFrame(m.movie.get(), 250);  // longer than the movie
    EXPECT_EQ(GetTheoraMovieFrame(m.movie.get()), 93);
    EXPECT_EQ(m.Shown(), 93);
}

TEST(TheoraConvert, NewPictureOnlyWhenTheFrameChanged) {
    OpenMovie m(test::EncodeTheora(TheoraClip{}));
    ASSERT_NE(m.movie, nullptr);
    EXPECT_EQ(ConvertTheoraMovieFrame(m.movie.get(), 1, 0), 0);  // open already showed frame 0
    EXPECT_EQ(ConvertTheoraMovieFrame(m.movie.get(), 0, 1), 0);  // no surface here
    AdvanceTheoraMovieFrame(m.movie.get(), 2);
    EXPECT_EQ(ConvertTheoraMovieFrame(m.movie.get(), 1, 0), 1);
    EXPECT_EQ(m.Shown(), 2);
}

TEST(TheoraConvert, FourFourFourFramesConvertToo) {
    TheoraClip clip;
    clip.chroma = test::Chroma::k444;
    clip.frames = 6;
    OpenMovie m(test::EncodeTheora(clip));
    ASSERT_NE(m.movie, nullptr);
    SeekTheoraMovieFrame(m.movie.get(), 5);
    EXPECT_EQ(m.Shown(), 5);
}

// Every layout takes the chroma of the pixel's own place: a picture red on
// one side and blue on the other shows both, split either way.
TEST(TheoraConvert, EachLayoutTakesTheChromaOfItsOwnPlace) {
    const struct {
        const char* name;
        test::Chroma chroma;
    } layouts[] = {{"4:2:0", test::Chroma::k420}, {"4:2:2", test::Chroma::k422}, {"4:4:4", test::Chroma::k444}};
    for (const auto& layout : layouts) {
        for (const bool acrossWidth : {true, false}) {
            SCOPED_TRACE(std::string(layout.name) + (acrossWidth ? ", left red, right blue" : ", top red, bottom blue"));
            TheoraClip clip;
            clip.width = clip.height = 64;
            clip.frames = 1;
            clip.chroma = layout.chroma;
            clip.picture = [acrossWidth](int, int x, int y) {
                return (acrossWidth ? x : y) < 32 ? test::kRedYuv : test::kBlueYuv;
            };
            OpenMovie m(test::EncodeTheora(clip));
            ASSERT_NE(m.movie, nullptr);
            const BaseImage* image = GetTheoraMovieImage(m.movie.get());
            for (const int at : {8, 24, 40, 56}) {
                int r = 0, g = 0, b = 0;
                GetBaseImagePixel(image, acrossWidth ? at : 32, acrossWidth ? 32 : at, &r, &g, &b, nullptr);
                const bool red = at < 32;
                EXPECT_NEAR(r, red ? 255 : 0, 24) << at;
                EXPECT_NEAR(g, 0, 24) << at;
                EXPECT_NEAR(b, red ? 0 : 255, 24) << at;
            }
        }
    }
}

TEST(TheoraThread, ManyOpensAndClosesEndEveryThread) {
    const MovieBytes bytes = test::EncodeTheora(TheoraClip{});
    for (int i = 0; i < 100; ++i) {
        OpenMovie m(bytes, 3);
        ASSERT_NE(m.movie, nullptr);
        // Close at different moments of the thread's work.
        if (i % 3 == 1) AdvanceTheoraMovieFrame(m.movie.get(), i % 11);
        if (i % 3 == 2) SeekTheoraMovieFrame(m.movie.get(), i % 12);
    }
}

}  // namespace
}  // namespace vorn
