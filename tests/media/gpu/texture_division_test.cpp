// Division of texture graphs into parts, the part table, derived parts and
// uploads, on the recording double.
#include <gtest/gtest.h>

#include "media/base/handle.h"
#include "media/image/base_image.h"
#include "tests/media/gpu/texture_graph_fixture.h"

namespace vorn::test {
namespace {

using Division = TextureGraphs;

TEST_F(Division, SizesCoverTheSideAsTheTableSays) {
    ASSERT_EQ(StartWide(), 0);
    struct Case {
        int size, whole;
        std::vector<int> sizes;
    } cases[] = {
        {640, 0, {512, 128}}, {480, 0, {512}},       {700, 0, {512, 128, 64}},
        {10, 0, {16}},        {32, 0, {32}},         {33, 0, {64}},
        {1000, 0, {1024}},    {1024, 0, {1024}},     {3000, 0, {1024, 1024, 1024}},
        {640, 1, {1024}},     {5000, 1, {2048, 2048, 1024}},
    };
    for (const Case& c : cases) {
        std::vector<int> got = ComputeTextureDivision(c.size, c.whole);
        EXPECT_EQ(got, c.sizes) << c.size << " whole " << c.whole;
        int sum = 0;
        for (int s : got) sum += s;
        EXPECT_GE(sum, c.size);
    }
}

TEST_F(Division, SmallestTextureFollowsTheDeviceMinimum) {
    adapter.options().devices[0].minTextureWidth = adapter.options().devices[0].minTextureHeight = 1;
    ASSERT_EQ(StartWide(), 0);
    EXPECT_EQ(ComputeTextureDivision(1, 0), std::vector<int>{1});
    EndDirect3D();
    // A device that reports no minimum counts as 32.
    adapter.options().devices[0].minTextureWidth = adapter.options().devices[0].minTextureHeight = 0;
    ASSERT_EQ(StartWide(), 0);
    EXPECT_EQ(ComputeTextureDivision(1, 0), std::vector<int>{32});
}

TEST_F(Division, ScreenSizedGraphBecomesTwoParts) {
    ASSERT_EQ(StartWide(), 0);
    const int g = Graph(640, 480);
    ASSERT_GE(g, 0);
    auto parts = Parts(g);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(DataOf(parts[0])->Width, 512);
    EXPECT_EQ(DataOf(parts[0])->Height, 512);
    EXPECT_EQ(DataOf(parts[1])->Width, 128);
    EXPECT_EQ(parts[1]->x, 512);
    EXPECT_EQ(parts[0]->height, 480);
    EXPECT_EQ(parts[1]->width, 128);
    // Prepared coordinates address pixel edges of the texture.
    EXPECT_FLOAT_EQ(parts[0]->vertices[3].x, 512.0f);
    EXPECT_FLOAT_EQ(parts[0]->vertices[3].v, 480.0f / 512.0f);
    EXPECT_EQ(DeleteGraphBody(g, 0), 0);
    EXPECT_EQ(GetSurface3DNum(), 0);
    EXPECT_EQ(GetSurface3DHighWater(), 0);
}

TEST_F(Division, SquareOnlyDevicesGetSquareParts) {
    adapter.options().devices[0].squareOnly = true;
    ASSERT_EQ(StartWide(), 0);
    const int g = Graph(512, 128);
    ASSERT_GE(g, 0);
    auto parts = Parts(g);
    ASSERT_EQ(parts.size(), 4u);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(DataOf(parts[i])->Width, 128);
        EXPECT_EQ(DataOf(parts[i])->Height, 128);
        EXPECT_EQ(parts[i]->x, int(i) * 128);
    }
}

TEST_F(Division, TooManyPartsAreRefused) {
    adapter.options().devices[0].maxTextureWidth = adapter.options().devices[0].maxTextureHeight = 64;
    ASSERT_EQ(StartWide(), 0);
    // 9 x 9 parts of at most 64 pixels.
    EXPECT_EQ(Graph(64 * 9, 64 * 9), -1);
    EXPECT_EQ(GetSurface3DNum(), 0);
    EXPECT_GE(Graph(64 * 8, 64 * 8), 0);
    EXPECT_EQ(GetSurface3DNum(), 64);
}

// Fails every surface made after the first few.
class FailingAdapter : public d3d::RecordingAdapter {
  public:
    int left = 1000;
    int CreateSurface(const d3d::SurfaceDesc& desc) override {
        if (left-- <= 0) return 0;
        return RecordingAdapter::CreateSurface(desc);
    }
};

TEST_F(Division, PartsMadeBeforeAFailureAreFreed) {
    FailingAdapter failing;
    GetGraphicsPlatform().requestedScreenBits = 32;
    d3d::Install(&failing);
    ASSERT_EQ(InitDirect3D(), 0);
    GetGraphicsPlatform().screenWidth = 640;
    const int before = GetSurfaceDataNum();
    failing.left = 1;
    EXPECT_EQ(Graph(2048, 600), -1);
    EXPECT_EQ(GetSurface3DNum(), 0);
    EXPECT_EQ(GetSurfaceDataNum(), before);
    EndDirect3D();
}

TEST_F(Division, TableCountersAndChecks) {
    ASSERT_EQ(StartWide(), 0);
    SetSurface3DNextCheck(2047);
    const int a = Graph(16, 16), b = Graph(16, 16), c = Graph(16, 16);
    ASSERT_GE(c, 0);
    const int ha = GetGraphData(a)->Parts[0].handle, hb = GetGraphData(b)->Parts[0].handle;
    EXPECT_EQ(HandleTypeOf(ha), kHandleSurface3D);
    EXPECT_EQ(HandleCheckOf(ha), 2047);
    EXPECT_EQ(HandleCheckOf(hb), 0);
    EXPECT_EQ(GetSurface3DHighWater(), 3);
    DeleteGraphBody(b, 0);
    EXPECT_EQ(GetSurface3D(hb), nullptr);
    EXPECT_EQ(GetSurface3DHighWater(), 3);
    DeleteGraphBody(c, 0);
    EXPECT_EQ(GetSurface3DHighWater(), 1);
    DeleteGraphBody(a, 0);
    EXPECT_EQ(GetSurface3DHighWater(), 0);
    EXPECT_EQ(GetSurface3D(ha), nullptr);
    EXPECT_EQ(GetSurface3D(-1), nullptr);
}

TEST_F(Division, DerivedPartsShareTheSourceTextures) {
    ASSERT_EQ(StartWide(), 0);
    const int g = Graph(640, 480);
    const int d = DerivationGraphBody(500, 10, 40, 20, g);
    ASSERT_GE(d, 0);
    auto src = Parts(g), parts = Parts(d);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->surfaceData, src[0]->surfaceData);
    EXPECT_EQ(parts[0]->width, 12);
    EXPECT_EQ(parts[0]->u, 500);
    EXPECT_EQ(parts[0]->v, 10);
    EXPECT_EQ(parts[1]->x, 12);
    EXPECT_EQ(parts[1]->u, 0);
    EXPECT_EQ(parts[1]->width, 28);
    // The source's textures outlive it while the derived graph uses them.
    DeleteGraphBody(g, 0);
    EXPECT_NE(DataOf(parts[0]), nullptr);
    DeleteGraphBody(d, 0);
    EXPECT_EQ(GetSurface3DNum(), 0);
}

TEST_F(Division, UploadReachesEveryPartAndIsCut) {
    ASSERT_EQ(StartWide(), 0);
    const int g = Graph(700, 4);
    ASSERT_GE(g, 0);
    std::vector<uint32_t> px(700 * 4);
    for (int i = 0; i < 700 * 4; ++i) px[size_t(i)] = uint32_t(i % 700) * 0x010203u & 0xFFFFFF;
    ASSERT_EQ(Write(g, px, 700, 4), 0);
    auto parts = Parts(g);
    ASSERT_EQ(parts.size(), 3u);
    // Pixel 520 of row 2 lands at texel 8 of the second part.
    uint32_t argb = 0;
    ASSERT_EQ(adapter.ReadBack(DataOf(parts[1])->SurfaceId, d3d::Rect{8, 2, 9, 3}, &argb), 0);
    EXPECT_EQ(argb & 0xFFFFFF, px[2 * 700 + 520]);
    // A rectangle reaching past the graph is refused or cut, never written outside.
    EXPECT_EQ(Write(g, px, 700, 4, 690, 2), -1);
}

// A graph 40000 pixels wide: its parts beyond x 32767 keep their place and
// vertices, an upload reaches them, and a graph derived from its far end
// shares their texture.
TEST_F(Division, PartsBeyondX32767KeepTheirPlace) {
    ASSERT_EQ(StartWide(), 0);
    const int w = 40000, h = 4;
    const int g = Graph(w, h);
    ASSERT_GE(g, 0);
    auto parts = Parts(g);
    ASSERT_EQ(parts.size(), 40u);  // 39 of 1024 pixels and one of 64
    int x = 0;
    for (const Surface3D* p : parts) {
        EXPECT_EQ(p->x, x);
        EXPECT_EQ(p->srcX, x);
        EXPECT_FLOAT_EQ(p->vertices[0].x, float(x));
        EXPECT_FLOAT_EQ(p->vertices[3].x, float(x + p->width));
        x += p->width;
    }
    EXPECT_EQ(x, w);
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) px[size_t(y * w + i)] = uint32_t(y) << 16 | uint32_t(i);
    ASSERT_EQ(Write(g, px, w, h), 0);
    // Pixel 39000 of row 1 lands at texel 88 of the part from 38912.
    uint32_t argb = 0;
    ASSERT_EQ(adapter.ReadBack(DataOf(parts[38])->SurfaceId, d3d::Rect{88, 1, 89, 2}, &argb), 0);
    EXPECT_EQ(argb & 0xFFFFFF, px[size_t(w) + 39000]);

    const int d = DerivationGraphBody(39990, 0, 10, h, g);
    ASSERT_GE(d, 0);
    auto derived = Parts(d);
    ASSERT_EQ(derived.size(), 1u);
    EXPECT_EQ(derived[0]->surfaceData, parts[39]->surfaceData);
    EXPECT_EQ(derived[0]->u, 39990 - 39936);
    EXPECT_EQ(derived[0]->srcX, 39990);
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// Both rectangles of a transfer are cut: the image's and the texture's.
TEST_F(Division, ImageTransfersAreCutToImageAndTexture) {
    ASSERT_EQ(StartWide(), 0);
    BaseImage image{};
    ASSERT_EQ(CreateXRGB32BaseImageBody(8, 8, &image), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(image.Pixels.get() + y * image.Pitch)[x] =
                0x010000u * uint32_t(x * 16 + 1) + 0x100u * uint32_t(y * 16 + 1) + 7;
    const int g = Graph(20, 20);
    ASSERT_EQ(TransferImageToGraph(&image, nullptr, 0, 0, nullptr, g), 0);
    const int part = GetGraphData(g)->Parts[0].handle;
    const int id = DataOf(GetSurface3D(part))->SurfaceId;
    auto texel = [&](int x, int y) {
        uint32_t argb = 0;
        EXPECT_EQ(adapter.ReadBack(id, d3d::Rect{x, y, x + 1, y + 1}, &argb), 0);
        return argb & 0xFFFFFF;
    };
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(image.Pixels.get() + y * image.Pitch)[x];
    };
    // Source reaching past the image's left and bottom, destination past the
    // 32-pixel texture's right: image columns 0 to 3 of rows 4 to 7 land at
    // texels 28 to 31.
    EXPECT_EQ(TransferImageToSurface3D(Rect{-2, 4, 30, 30}, 26, 2, part, image, nullptr, 0, 0), 0);
    EXPECT_EQ(texel(28, 2), pixel(0, 4));
    EXPECT_EQ(texel(31, 5), pixel(3, 7));
    EXPECT_EQ(texel(28, 6), 0u);
    EXPECT_EQ(texel(5, 6), pixel(5, 6));
    EXPECT_EQ(TransferImageToSurface3D(Rect{0, 0, 8, 8}, 0, 0, -1, image, nullptr, 0, 0), -1);
}

}  // namespace
}  // namespace vorn::test
