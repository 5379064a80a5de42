// Rotated drawing of large sources: 4096 rows and more, 8192 pixels a side
// and more, 40000 pixels wide, and centres far from the origin, against the
// double-precision model on clean angles. Each case says whether its
// positions fit the 32-bit fixed point or are drawn in 64 bits by tiles, so
// that both ways are reached. Then large sources shown small, where a few
// pixels span thousands of texels, and pictures shown so small that one
// pixel does.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/softrender/transform.h"
#include "tests/media/softrender/blit_images.h"
#include "tests/media/softrender/rota_model.h"

namespace vorn {
namespace {

using test::DestImage;
using test::InitMemImg;
using test::kPi;
using test::kUntouched;
using test::Labelled;
using test::ModelRota;
using test::ModelRotaPosition;

constexpr int kDestW = 64, kDestH = 48;

struct LargeCase {
    const char* what;
    int w, h, cx, cy;
    double angle, cosine, sine;
    float scale;
    bool wide;
    // A texel the drawing must show somewhere: the far end the case is about.
    int farU, farV;
};

// Every case scale is exact in binary or keeps each position far from a
// texel's edge, so the fixed point shows what the model does.
const LargeCase kLargeCases[] = {
    // A quarter turn puts row v at column 4105 - v: rows 4095 down to 4042
    // fill columns 10 to 63.
    {"4096 rows, a quarter turn", 64, 4096, 2057, 20, kPi / 2, 0, 1, 1.0f, false, 40, 4095},
    // Upright: row v on line v - 4048, rows 4048 to 4095.
    {"4096 rows, upright", 8, 4096, 30, -2000, 0, 1, 0, 1.0f, false, 4, 4095},
    // Column u at x u - 32740: 32740 to 32803, across x 32767 and the tile
    // edge at 32768.
    {"40000 wide, across x 32768", 40000, 3, -12740, 20, 0, 1, 0, 1.0f, true, 32768, 2},
    // Columns 39950 to 39999 at x 0 to 49; from x 50 on nothing.
    {"40000 wide, its right end", 40000, 3, -19950, 20, 0, 1, 0, 1.0f, true, 39999, 0},
    // Doubled and turned a quarter: column u on line 2 u - 40940, 20470 to
    // 20493, across the tile edge at 20480.
    {"40000 wide, doubled, a quarter turn", 40000, 3, 30, -940, kPi / 2, 0, 1, 2.0f, true, 20480,
     1},
    // A half turn of 9000 rows: row v on line 8200 - v, rows 8153 to 8200,
    // across the tile edge at 8192.
    {"9000 rows, a half turn", 3, 9000, 30, 3700, kPi, -1, 0, 1.0f, true, 1, 8192},
    // Quartered: 4 texels a pixel, columns 3968 to 4220 across the tile
    // edge at the centre, 4096.
    {"8192 wide, quartered", 8192, 5, 32, 24, 0, 1, 0, 0.25f, true, 4096, 2},
    // A 16-pixel source scaled by 2000 reaches the screen from a centre at
    // 8192: texel 3 (u 3.904 to 3.936), row 8 from the centre line down.
    {"centre beyond 8191", 16, 16, 8192, 0, 0, 1, 0, 2000.0f, true, 3, 8},
};

TEST(RotaLarge, LargeSourcesMatchTheModel) {
    for (const LargeCase& c : kLargeCases) {
        SCOPED_TRACE(c.what);
        Labelled source(c.w, c.h);
        DestImage dest(kDestW, kDestH);
        dest.Fill(kUntouched);
        SoftDrawState state;
        state.DrawArea = {0, 0, kDestW, kDestH};
        RotaGeometry g;
        ASSERT_TRUE(RotaSetup(state.DrawArea, c.w, c.h, c.cx, c.cy, float(c.angle), c.scale, &g));
        EXPECT_EQ(g.wide, c.wide);
        ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.image.Image(), c.cx, c.cy,
                                 float(c.angle), c.scale, 0, 0, nullptr),
                  kDrawDone);
        int drawn = 0, mismatched = 0;
        bool farShown = false;
        for (int y = 0; y < kDestH; ++y)
            for (int x = 0; x < kDestW; ++x) {
                const auto want = ModelRota(x, y, c.cx, c.cy, c.cosine, c.sine, c.scale, c.w, c.h);
                const uint32_t got = dest.Get(x, y);
                if (got != want.value_or(kUntouched) && ++mismatched <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": got " << got
                                  << " want " << want.value_or(kUntouched);
                drawn += want.has_value();
                farShown = farShown || got == Labelled::Label(c.farU, c.farV);
            }
        EXPECT_EQ(mismatched, 0);
        EXPECT_GT(drawn, 0);
        EXPECT_TRUE(farShown) << "texel " << c.farU << "," << c.farV;
        EXPECT_TRUE(dest.Pixels().GuardIntact());
    }
}

// A 32-bit source of any size whose texels are all 0 but those a test
// labels: anonymous memory, so that only the pages it writes are held.
class SparseSource {
  public:
    SparseSource(int w, int h) : bytes_(size_t(w) * size_t(h) * 4) {
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        pixels_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
        if (pixels_) InitMemImg(&image_, pixels_, w, h, w * 4, kMemImgXrgb32, false, false, 0);
    }
    ~SparseSource() {
        if (pixels_) munmap(pixels_, bytes_);
    }
    SparseSource(const SparseSource&) = delete;
    SparseSource& operator=(const SparseSource&) = delete;

    bool ok() const { return pixels_ != nullptr; }
    MemImg* Image() { return &image_; }
    void Set(int x, int y, uint32_t v) {
        std::memcpy(pixels_ + (size_t(y) * size_t(image_.Width) + size_t(x)) * 4, &v, 4);
    }

  private:
    size_t bytes_;
    uint8_t* pixels_ = nullptr;
    MemImg image_{};
};

struct SmallCase {
    int w, h;
    float scale, degrees;
    // -1: the picture whole in the middle of the destination; else the
    // corner of the source (0 top-left, 1 top-right, 2 bottom-left, 3
    // bottom-right) put there, for pictures larger than the destination.
    int corner;
};

// Sources of 4096 to 8191 a side at a two-hundredth to a tenth of their
// size. Once the box around a picture spans 8192 texels (about 90 pixels at
// a hundredth), its positions leave 32 bits. Every pixel the model puts
// inside the picture shows it, at the texel the model names where the pixel
// is one of those labelled; none outside.
TEST(RotaLarge, LargeSourcesShownSmallMatchTheModel) {
    constexpr int kW = 240, kH = 200, kLabelStep = 4;
    const SmallCase cases[] = {
        {4096, 4096, 0.005f, 30, -1},  {6000, 6000, 0.01f, 0.1f, -1},  {7000, 7000, 0.01f, 30, -1},
        {8191, 8191, 0.01f, 0.1f, -1}, {8191, 8191, 0.01f, 89.8f, -1}, {8191, 8191, 0.005f, 300, -1},
        {8191, 4096, 0.02f, 90.3f, -1}, {5000, 8191, 0.01f, 200, -1},  {4096, 7000, 0.02f, 135, 3},
        {8191, 8191, 0.05f, 45, 3},    {6000, 8191, 0.1f, -30, 1},
    };
    for (const SmallCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " +
                     std::to_string(c.scale) + ", " + std::to_string(c.degrees) + " degrees");
        const float radians = c.degrees * float(kPi) / 180.0f;
        // The model turns by the drawing's own fixed-point cosine and sine
        // (units of 2^-18), whose error would otherwise grow with the
        // inverse scale; what is left (the steps' truncation, single
        // precision) stays below a fiftieth of a texel. Pixels whose
        // position lies nearer a texel's edge than that are not compared.
        const double cosine = double(int32_t(std::cos(-radians) * 262144.0f)) / 262144.0;
        const double sine = -double(int32_t(std::sin(-radians) * 262144.0f)) / 262144.0;
        constexpr double kNear = 0.05;
        auto edgeNear = [](double p) { return std::abs(p - std::round(p)) < kNear; };
        const double ou = c.corner < 0 ? 0 : (c.corner & 1 ? c.w : 0) - (c.w >> 1);
        const double ov = c.corner < 0 ? 0 : (c.corner & 2 ? c.h : 0) - (c.h >> 1);
        const int cx = int(std::lround(kW / 2 - c.scale * (ou * cosine - ov * sine)));
        const int cy = int(std::lround(kH / 2 - c.scale * (ou * sine + ov * cosine)));
        auto at = [&](int x, int y) { return ModelRotaPosition(x, y, cx, cy, cosine, sine, c.scale, c.w, c.h); };
        auto inPicture = [&](double u, double v) { return u >= 0 && v >= 0 && u < c.w && v < c.h; };

        SparseSource source(c.w, c.h);
        ASSERT_TRUE(source.ok());
        for (int y = 0; y < kH; y += kLabelStep)
            for (int x = 0; x < kW; x += kLabelStep)
                if (const auto [u, v] = at(x, y); inPicture(u, v))
                    source.Set(int(u), int(v), Labelled::Label(int(u), int(v)));
        DestImage dest(kW, kH);
        dest.Fill(kUntouched);
        SoftDrawState state;
        state.DrawArea = {0, 0, kW, kH};
        ASSERT_EQ(DrawMemImgRota(state, dest.Image(), source.Image(), cx, cy, radians, c.scale, 0,
                                 0, nullptr),
                  kDrawDone);
        int inside = 0, compared = 0, mismatched = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto [u, v] = at(x, y);
                const bool in = inPicture(u, v);
                inside += in;
                if (edgeNear(u) || edgeNear(v)) continue;
                ++compared;
                const bool labelled = x % kLabelStep == 0 && y % kLabelStep == 0;
                const uint32_t want = !in ? kUntouched : labelled ? Labelled::Label(int(u), int(v)) : 0;
                if (dest.Get(x, y) != want && ++mismatched <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": got " << dest.Get(x, y)
                                  << " want " << want;
            }
        EXPECT_EQ(mismatched, 0) << "of " << compared << " pixels compared, " << inside << " inside";
        EXPECT_GT(inside, 300);
        EXPECT_GT(compared, kW * kH / 2);
        EXPECT_TRUE(dest.Pixels().GuardIntact());
    }
}

// Pictures turned and shown smaller than 1/8192 of their size step more
// than 8192 texels a pixel, beyond 32 bits: such a picture is a few pixels
// or one, each showing the texel the model names (they drew nothing; 65535
// x 1024 at 0.0001 is the 7 pixels of its middle row). The least scale
// drawn is 1/65536, as for stretches: a picture of 65535 pixels in one;
// below it nothing is drawn.
TEST(RotaLarge, PicturesShownTinyShowTheTexelsTheirPixelsName) {
    constexpr int kW = 64, kH = 48;
    const struct {
        int w, h;
        float scale, degrees;
        int inside;  // the pixels the model puts inside the picture
    } cases[] = {
        {65535, 1024, 0.0001f, 0, 7},      {65535, 1024, 0.00011f, 0.5f, 7}, {1024, 65535, 0.00013f, 90, 9},
        {65535, 1024, 0.0001f, 180, 7},    {8191, 8191, 0.0004f, 45, 13},    {65535, 4096, 0.00003f, 200, 1},
        {65535, 1024, 1.0f / 65536, 0, 1}, {65535, 1024, 1.0f / 70000, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.scale) + ", " +
                     std::to_string(c.degrees) + " degrees");
        const float radians = c.degrees * float(kPi) / 180.0f;
        // As in the test above, the drawing's own cosine and sine; a
        // position within a twentieth of a texel's edge may name the texel
        // on either side (these scales put many on an edge).
        const double cosine = double(int32_t(std::cos(-radians) * 262144.0f)) / 262144.0;
        const double sine = -double(int32_t(std::sin(-radians) * 262144.0f)) / 262144.0;
        const int cx = kW / 2, cy = kH / 2;
        auto texels = [](double p) {
            return std::array<int64_t, 2>{int64_t(std::floor(p - 0.05)), int64_t(std::floor(p + 0.05))};
        };
        struct Candidates {
            std::vector<uint32_t> labels;
            bool mayMiss = false;  // a candidate lies outside the picture
        };
        auto candidates = [&](int x, int y) {
            const auto [u, v] = ModelRotaPosition(x, y, cx, cy, cosine, sine, c.scale, c.w, c.h);
            Candidates out;
            for (const int64_t tu : texels(u))
                for (const int64_t tv : texels(v)) {
                    if (tu < 0 || tv < 0 || tu >= c.w || tv >= c.h)
                        out.mayMiss = true;
                    else
                        out.labels.push_back(Labelled::Label(int(tu), int(tv)));
                }
            return out;
        };
        SparseSource source(c.w, c.h);
        ASSERT_TRUE(source.ok());
        int inside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto [u, v] = ModelRotaPosition(x, y, cx, cy, cosine, sine, c.scale, c.w, c.h);
                inside += u >= 0 && v >= 0 && u < c.w && v < c.h;
                for (const int64_t tu : texels(u))
                    for (const int64_t tv : texels(v))
                        if (tu >= 0 && tv >= 0 && tu < c.w && tv < c.h)
                            source.Set(int(tu), int(tv), Labelled::Label(int(tu), int(tv)));
            }
        EXPECT_EQ(inside, c.inside);
        DestImage dest(kW, kH);
        dest.Fill(kUntouched);
        SoftDrawState state;
        state.DrawArea = {0, 0, kW, kH};
        const bool drawn = c.scale >= kLeastRotaScale;
        EXPECT_EQ(DrawMemImgRota(state, dest.Image(), source.Image(), cx, cy, radians, c.scale, 0, 0, nullptr),
                  drawn ? kDrawDone : kDrawRefused);
        int shown = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t got = dest.Get(x, y);
                shown += got != kUntouched;
                const Candidates want = candidates(x, y);
                const bool named = std::find(want.labels.begin(), want.labels.end(), got) != want.labels.end();
                const bool missed = got == kUntouched && (want.mayMiss || want.labels.empty());
                const bool right = drawn ? named || missed : got == kUntouched;
                EXPECT_TRUE(right) << "at " << x << "," << y << std::hex << ": got " << got;
            }
        EXPECT_EQ(shown, drawn ? c.inside : 0);
        EXPECT_TRUE(dest.Pixels().GuardIntact());
    }
}

}  // namespace
}  // namespace vorn
