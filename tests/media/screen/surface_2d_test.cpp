// The 2D-surface table: handles, shares of surface data, the live limit.
#include <gtest/gtest.h>

#include <vector>

#include "media/base/handle.h"
#include "media/screen/screen.h"
#include "media/screen/surface_2d.h"
#include "tests/media/graphics/graphics_fixture.h"

namespace vorn {
namespace {

// Exercises a process-wide table of 2D surfaces through its free functions. Each entry is reached
// by an integer handle and refers to a separately counted surface-data entry, which entries made
// as shares have in common. The fixture empties the table before and after each test, because the
// tests count live entries and rely on which slot comes next. The tests then follow an entry from
// creation through lending to deletion, and check that refused requests leave the counts as they
// were.
class Surfaces2D : public test::GraphicsTest {
  protected:
    void SetUp() override {
        ResetScreenState();
        GraphicsTest::SetUp();
        ClearSurface2DTable();
        // With this flag at 0 and no screen started, AddSurface2D refuses every request, as
        // WithoutAScreenNothingIsMade shows.
        Screen().noDirectDraw = 1;
    }
    void TearDown() override {
        ClearSurface2DTable();
        ResetScreenState();
        GraphicsTest::TearDown();
    }
    GraphCreateFlags flags;
};

TEST_F(Surfaces2D, HandlesAndShares) {
    // The fifth argument is the owning graph, the sixth the lending surface (-1 for none), and the
    // last two the position inside the lender.
    const int a = AddSurface2D(32, 16, 0, 0, 7, -1, 0, 0, flags);
    ASSERT_GE(a, 0);
    EXPECT_EQ(HandleTypeOf(a), kHandleSurface2D);
    const Surface2D* s = GetSurface2DData(a);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width, 32);
    EXPECT_EQ(s->OwnerGraph, 7);
    // A share of a share: the area positions add up.
    const int b = AddSurface2D(8, 8, 0, 0, 8, a, 4, 2, flags);
    ASSERT_GE(b, 0);
    const int c = AddSurface2D(4, 4, 0, 0, 9, b, 1, 1, flags);
    ASSERT_GE(c, 0);
    // b sits at (4, 2) in a and c at (1, 1) in b, so c starts at (5, 3) in the common pixels.
    EXPECT_EQ(GetSurface2DData(c)->AreaX, 5);
    EXPECT_EQ(GetSurface2DData(c)->AreaY, 3);
    // Kept in a local because s points at a's entry, which is deleted before the later checks.
    const int data = s->SurfaceData;
    EXPECT_EQ(GetSurface2DData(c)->SurfaceData, data);
    EXPECT_EQ(GetSurfaceData(data)->RefCount, 3);
    // The lender goes first; its pixels live on for the shares.
    int lost = 5;
    // The table keeps this pointer: it writes 0 now and 1 when a is deleted, so the variable must
    // outlive the surface.
    ASSERT_EQ(SetSurface2DLostFlag(a, &lost), 0);
    EXPECT_EQ(lost, 0);
    ASSERT_EQ(DeleteSurface2D(a), 0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(GetSurface2DData(a), nullptr);
    EXPECT_NE(GetSurfaceData(data), nullptr);
    // Only b belongs to graph 8; c, owned by 9, survives although b was its lender.
    ASSERT_EQ(DeleteGraphSurfaces2D(8), 0);
    EXPECT_EQ(GetSurface2DData(b), nullptr);
    EXPECT_NE(GetSurface2DData(c), nullptr);
    ASSERT_EQ(DeleteAllSurfaces2D(), 0);
    EXPECT_EQ(GetSurfaceData(data), nullptr) << "the last reference took the pixels";
    EXPECT_EQ(GetSurface2DNum(), 0);
    EXPECT_EQ(GetSurface2DHighWater(), 0);
}

TEST_F(Surfaces2D, StaleAndBadHandles) {
    const int a = AddSurface2D(4, 4, 0, 0, -1, -1, 0, 0, flags);
    ASSERT_GE(a, 0);
    ASSERT_EQ(DeleteSurface2D(a), 0);
    const int b = AddSurface2D(4, 4, 0, 0, -1, -1, 0, 0, flags);
    ASSERT_GE(b, 0);
    EXPECT_EQ(HandleSlotOf(a), HandleSlotOf(b));
    EXPECT_EQ(GetSurface2DData(a), nullptr) << "the check value moved on";
    EXPECT_EQ(DeleteSurface2D(a), -1);
    for (int bad : {-1, 0, b + 1, MakeHandle(kHandleGraph, 0, 0)})
        EXPECT_EQ(GetSurface2DData(bad), nullptr) << bad;
    // The check counter wraps at 2048.
    SetSurface2DNextCheck(2047);
    const int c = AddSurface2D(4, 4, 0, 0, -1, -1, 0, 0, flags);
    const int d = AddSurface2D(4, 4, 0, 0, -1, -1, 0, 0, flags);
    EXPECT_EQ(HandleCheckOf(c), 2047);
    EXPECT_EQ(HandleCheckOf(d), 0);
    // Sizes and positions the 16-bit fields cannot hold, and a bad lender.
    struct Case {
        // 70000 and 65536 both exceed 65535; only the last case names a live lender.
        int w, h, ax, ay, share;
    } refused[] = {{0, 4, 0, 0, -1}, {4, -1, 0, 0, -1}, {70000, 4, 0, 0, -1},
                   {4, 4, 0, 0, 12345}, {4, 4, 65536, 0, b}};
    const int live = GetSurface2DNum();
    for (const Case& r : refused) {
        // Without this, a message from an earlier case could satisfy the check.
        Lines().clear();
        EXPECT_EQ(AddSurface2D(r.w, r.h, 0, 0, -1, r.share, r.ax, r.ay, flags), -1);
        EXPECT_TRUE(Logged("メモリの確保に失敗しました in AddSurface2D"));
    }
    EXPECT_EQ(GetSurface2DNum(), live);
    EXPECT_EQ(GetSurfaceData(GetSurface2DData(b)->SurfaceData)->RefCount, 1)
        << "a refused share gives its reference back";
}

TEST_F(Surfaces2D, WithoutAScreenNothingIsMade) {
    Screen().noDirectDraw = 0;
    EXPECT_EQ(AddSurface2D(4, 4, 0, 0, -1, -1, 0, 0, flags), -1);
    EXPECT_TRUE(Logged("DEdizedが初期化されていません"));
}

TEST_F(Surfaces2D, TheLiveLimitHolds) {
    const int first = AddSurface2D(1, 1, 0, 0, -1, -1, 0, 0, flags);
    ASSERT_GE(first, 0);
    // Shares keep the surface-data table (which has its own limit) out of it.
    for (int i = 1; i < kSurface2DTableSize; ++i)
        ASSERT_GE(AddSurface2D(1, 1, 0, 0, -1, first, 0, 0, flags), 0) << i;
    EXPECT_EQ(AddSurface2D(1, 1, 0, 0, -1, first, 0, 0, flags), -1);
    EXPECT_TRUE(Logged("２Ｄグラフィックの量が許容量を越えました"));
    // A freed slot in the middle is taken again.
    const int middle = MakeHandle(kHandleSurface2D, 100, 100);
    ASSERT_NE(GetSurface2DData(middle), nullptr);
    ASSERT_EQ(DeleteSurface2D(middle), 0);
    const int again = AddSurface2D(1, 1, 0, 0, -1, first, 0, 0, flags);
    EXPECT_EQ(HandleSlotOf(again), 100);
    ASSERT_EQ(DeleteAllSurfaces2D(), 0);
    EXPECT_EQ(GetSurface2DNum(), 0);
}

}  // namespace
}  // namespace vorn
