// The recording double: what the logic tests rely on.
#include "platform/d3d/recording_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorn::d3d {
namespace {

constexpr PixelFormat kRgb565{kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};

TEST(RecordingAdapter, RecordsDeviceCallsInOrderAndDropsNonFiniteDraws) {
    RecordingAdapter a;
    ASSERT_TRUE(a.Open(nullptr));
    int target = a.CreateSurface({8, 8, kRgb565, false, true});
    ASSERT_NE(target, 0);
    auto d = a.CreateDevice(kDeviceHal, target);
    ASSERT_TRUE(d);
    d->SetRenderState(kRsAlphaBlendEnable, 1);
    d->SetTextureStageState(2, kTssColorOp, kTopAdd);
    Vertex0 v[3] = {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}};
    EXPECT_EQ(d->DrawPrimitive(kTriangleList, 0, v, 3), 0);
    // A NaN in one coordinate of one vertex is enough to drop the whole draw. The call still
    // returns 0, so the result does not tell; the proof is that the list stays at three calls and
    // the draw count at 1.
    v[1].y = std::nanf("");
    EXPECT_EQ(d->DrawPrimitive(kTriangleList, 0, v, 3), 0);
    ASSERT_EQ(a.calls().size(), 3u);
    EXPECT_EQ(a.calls()[0].kind, RecordedCall::kRenderState);
    EXPECT_EQ(a.calls()[1].a, 2);
    EXPECT_EQ(a.calls()[1].b, kTssColorOp);
    EXPECT_EQ(a.calls()[2].count, 3);
    EXPECT_EQ(a.Count(RecordedCall::kDraw), 1);
    EXPECT_EQ(d->SetTextureStageState(4, kTssColorOp, 1), -1);
    EXPECT_EQ(d->SetRenderState(kRenderStateCount, 1), -1);
}

TEST(RecordingAdapter, DefaultFormatsOfferFiveSixFiveAndALossKillsDevices) {
    RecordingAdapter a;
    ASSERT_TRUE(a.Open(nullptr));
    auto formats = a.EnumTextureFormats();
    bool has565 = false;
    for (const auto& f : formats) has565 |= f == kRgb565;
    EXPECT_TRUE(has565);
    int tex = a.CreateSurface({2, 2, kRgb565, true, false});
    int target = a.CreateSurface({2, 2, kRgb565, false, true});
    // Full green is written before the loss, so that the read further down can show that the
    // pixels outlive it in this double.
    ASSERT_EQ(a.Fill(tex, nullptr, 0x07E0), 0);
    auto d = a.CreateDevice(kDeviceHal, target);
    EXPECT_FALSE(a.CreateDevice(kDeviceHal, tex)) << "not a render target";
    a.LoseDevice();
    EXPECT_TRUE(d->IsLost());
    EXPECT_EQ(d->BeginScene(), -1);
    EXPECT_TRUE(a.IsLost(tex));
    EXPECT_EQ(a.Restore(tex), 0);
    uint32_t px = 0;
    // The area is the single pixel at (1, 1), which fits the one word behind px. Green 63 of 63
    // widens to 255 and alpha comes back as 0xFF.
    ASSERT_EQ(a.ReadBack(tex, {1, 1, 2, 2}, &px), 0);
    EXPECT_EQ(px, 0xFF00FF00u);
    // Zero is the failure value for surface ids, which is why real ids are tested against it. An
    // empty side and one past kMaxSide both give it.
    EXPECT_EQ(a.CreateSurface({0, 2, kRgb565, true, false}), 0);
    EXPECT_EQ(a.CreateSurface({SurfaceStore::kMaxSide + 1, 2, kRgb565, true, false}), 0);
}

}  // namespace
}  // namespace vorn::d3d
