// The box entries through a stand-in of the graphics layer: software mode on
// its image, and the surface-draw bracket of the 2D-surface mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/softrender/box_line.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn {
namespace {

using test::DestImage;

// Records the bracket calls; in surface mode its image stands for the
// surface-draw image (addressed in target coordinates).
class FakeTarget : public BoxDrawTarget {
  public:
    explicit FakeTarget(bool software) : software_(software) {}
    bool CanDraw() override { return canDraw; }
    MemImg* SoftwareImage() override { return software_ ? image.Image() : nullptr; }
    MemImg* BeginSurfaceDraw(const Rect& target, bool fill, uint32_t* colour) override {
        begun.push_back(target);
        fills.push_back(fill);
        if (!refuse && colour) *colour = *colour | 0x00010000;  // "converted"
        return refuse ? nullptr : image.Image();
    }
    void EndSurfaceDraw() override { ++ended; }
    // Graphs are not drawn by the box entries.
    MemImg* BeginGraphSurfaceDraw(int, const Rect&, const Rect&, const MemImg** image) override {
        ADD_FAILURE() << "a box asked for a graph's pixels";
        *image = nullptr;
        return nullptr;
    }
    const MemImg* BlendGraphImage() override { return nullptr; }

    bool canDraw = true, refuse = false;
    DestImage image{12, 10};
    std::vector<Rect> begun;
    std::vector<bool> fills;
    int ended = 0;

  private:
    bool software_;
};

// Installs a target and a draw state for one test; restores both after.
class BoxEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = SoftRenderDrawState();
        SoftRenderDrawState() = SoftDrawState();
        SoftRenderDrawState().DrawArea = {0, 0, 12, 10};
    }
    void TearDown() override {
        SetBoxDrawTarget(nullptr);
        SoftRenderDrawState() = saved_;
    }
    // The set pixels of the image as rows of '#' and '.'.
    static std::vector<std::string> Picture(FakeTarget& t, int w, int h) {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) row += t.image.Get(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

  private:
    SoftDrawState saved_;
};

TEST_F(BoxEntries, OutlineCornersAsGiven) {
    FakeTarget t(true);
    SetBoxDrawTarget(&t);
    EXPECT_EQ(DrawBoxSoftware(2, 2, 5, 5, 1), 0);
    EXPECT_EQ(Picture(t, 7, 7),
              (std::vector<std::string>{".......", ".......", "..###..", "..#.#..", "..###..",
                                        ".......", "......."}));
    t.image.Fill(0);
    EXPECT_EQ(DrawBoxSoftware(5, 5, 2, 2, 1), 0);
    EXPECT_EQ(Picture(t, 7, 7),
              (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#...#.", ".#...#.",
                                        ".#####.", "......."}));
    t.image.Fill(0);
    EXPECT_EQ(DrawBoxSoftware(3, 3, 4, 4, 1), 0);  // 1 x 1: every side empty
    EXPECT_EQ(Picture(t, 7, 7), std::vector<std::string>(7, "......."));
}

TEST_F(BoxEntries, EachCornerBlendedOnceAndThinSidesTwice) {
    FakeTarget t(true);
    SetBoxDrawTarget(&t);
    SoftRenderDrawState().BlendMode = kBlendAdd;
    SoftRenderDrawState().BlendParam = 255;
    EXPECT_EQ(DrawBoxSoftware(1, 1, 4, 4, 10), 0);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x)
            EXPECT_EQ(t.image.Get(x, y) & 0xFF, (x == 2 && y == 2) ? 0u : 10u);
    t.image.Fill(0);
    EXPECT_EQ(DrawBoxSoftware(6, 1, 7, 5, 10), 0);  // one pixel wide
    EXPECT_EQ(t.image.Get(6, 1) & 0xFF, 10u);
    EXPECT_EQ(t.image.Get(6, 2) & 0xFF, 20u);
    EXPECT_EQ(t.image.Get(6, 3) & 0xFF, 20u);
    EXPECT_EQ(t.image.Get(6, 4) & 0xFF, 10u);
}

TEST_F(BoxEntries, SoftwareFill) {
    FakeTarget t(true);
    SetBoxDrawTarget(&t);
    EXPECT_EQ(DrawFillBoxSoftware(4, 3, 1, 1, 7), 0);  // reversed corners
    EXPECT_EQ(Picture(t, 5, 4), (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
    EXPECT_EQ(DrawFillBoxSoftware(50, 50, 60, 60, 7), 0);  // outside the area
    SoftRenderDrawState().BlendMode = 5;
    EXPECT_EQ(DrawFillBoxSoftware(0, 0, 12, 10, 7), 0);
    EXPECT_EQ(t.image.Get(0, 0), 0u);
    EXPECT_TRUE(t.begun.empty());
}

TEST_F(BoxEntries, SurfaceBracket) {
    FakeTarget t(false);
    SetBoxDrawTarget(&t);
    // The colour as the bracket converted it; reversed corners ordered for it.
    EXPECT_EQ(DrawFillBoxSoftware(3, 2, 1, 1, 0x5), 0);
    ASSERT_EQ(t.begun.size(), 1u);
    EXPECT_EQ(t.begun[0], (Rect{1, 1, 3, 2}));
    EXPECT_TRUE(t.fills[0]);
    EXPECT_EQ(t.ended, 1);
    EXPECT_EQ(t.image.Get(1, 1), 0x00010005u);
    EXPECT_EQ(t.image.Get(3, 1), 0u);
    // The lines' bounding rectangle, right and bottom one past the largest.
    EXPECT_EQ(DrawBoxSoftware(2, 3, 6, 8, 1), 0);
    ASSERT_EQ(t.begun.size(), 2u);
    EXPECT_EQ(t.begun[1], (Rect{2, 3, 6, 8}));
    EXPECT_FALSE(t.fills[1]);
    EXPECT_EQ(t.ended, 2);
    EXPECT_EQ(t.image.Get(5, 7), 1u);
    // A refused bracket: -1, nothing drawn, no end.
    t.refuse = true;
    EXPECT_EQ(DrawFillBoxSoftware(50, 50, 60, 60, 7), -1);
    EXPECT_EQ(DrawBoxSoftware(0, 0, 3, 3, 9), -1);
    EXPECT_EQ(t.ended, 2);
    EXPECT_EQ(t.image.Get(0, 0), 0u);
}

TEST_F(BoxEntries, NothingToDrawOn) {
    EXPECT_EQ(DrawBoxSoftware(0, 0, 3, 3, 1), -1);
    EXPECT_EQ(DrawFillBoxSoftware(0, 0, 3, 3, 1), -1);
    FakeTarget t(true);
    t.canDraw = false;
    SetBoxDrawTarget(&t);
    EXPECT_EQ(DrawBoxSoftware(0, 0, 3, 3, 1), -1);
    EXPECT_EQ(DrawFillBoxSoftware(0, 0, 3, 3, 1), -1);
    EXPECT_EQ(t.image.Get(0, 0), 0u);
}

}  // namespace
}  // namespace vorn
