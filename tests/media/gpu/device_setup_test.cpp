// Device set-up, the texture format table, render target, viewport and
// restore, on the recording double.
#include <gtest/gtest.h>

#include "media/graphics/graph_flags.h"
#include "tests/media/gpu/gpu_fixture.h"
#include "tests/media/gpu/pixel_formats.h"

namespace vorn::test {
namespace {

using d3d::PixelFormat;
using d3d::RecordedCall;

// The last four values are the red, green, blue and alpha masks. k555 and k1555 share their colour
// masks and differ only in the alpha flag and the 0x8000 alpha bit, so a match has to look at more
// than colour.
constexpr PixelFormat k565{d3d::kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
constexpr PixelFormat k555{d3d::kPfRgb, 0, 16, 0x7C00, 0x03E0, 0x001F, 0};
constexpr PixelFormat k4444{
    d3d::kPfRgb | d3d::kPfAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr PixelFormat k1555{
    d3d::kPfRgb | d3d::kPfAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};

using DeviceSetup = RecordingGpu;

// Walks one full life of the device: a second start is refused while the first is running, and a
// second end is refused once it is closed.
TEST_F(DeviceSetup, StartsOnceFillsTheTableAndEnds) {
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(GetGraphicsPlatform().direct3D);
    EXPECT_EQ(D3D().initialised, 1);
    EXPECT_EQ(Start(), -1) << "already running";
    // Entry of each index, by the default offers (no 32-bit plain first
    // when the screen is 32-bit: X8R8G8B8 is taken for entry 1).
    const PixelFormat expected[9] = {k565, kX888, k4444, k8888, k1555, k8888, k565, kX888, k8888};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*GetTextureFormatEntry(i), expected[i]) << i;
    // The table has indices 0 to 8. An index outside it, on either side, gives null rather than a
    // neighbouring entry.
    EXPECT_EQ(GetTextureFormatEntry(9), nullptr);
    EXPECT_EQ(GetTextureColorFormat(-1), nullptr);
    EXPECT_EQ(D3D().maxTextureSize, 2048);
    EXPECT_EQ(D3D().minTextureSize, 1);
    EXPECT_EQ(GetZBufferPixelFormat()->bits, 16);
    EXPECT_EQ(EndDirect3D(), 0);
    EXPECT_FALSE(GetGraphicsPlatform().direct3D);
    EXPECT_EQ(EndDirect3D(), -1);
    EXPECT_FALSE(adapter.IsOpen());
}

// The alpha channel flag wins over the alpha test flag, so 1, 1 at 16 bits gives 2 and not 4. With
// DrawValid set, either alpha flag leads to entry 8 whatever the depth, and without alpha the
// depth picks 6 or 7. A depth of 0 lands on the 32-bit entry here.
TEST_F(DeviceSetup, FormatIndexRule) {
    struct Case {
        int alphaCh, alphaTest, bits, drawValid, index;
    } cases[] = {
        {0, 0, 16, 0, 0}, {0, 0, 32, 0, 1}, {1, 0, 16, 0, 2}, {1, 0, 32, 0, 3},
        {0, 1, 16, 0, 4}, {0, 1, 32, 0, 5}, {1, 1, 16, 0, 2}, {0, 0, 16, 1, 6},
        {0, 0, 32, 1, 7}, {1, 0, 16, 1, 8}, {0, 1, 32, 1, 8}, {0, 0, 0, 0, 1},
    };
    ASSERT_EQ(Start(), 0);
    for (const Case& c : cases) {
        GraphCreateFlags f;
        f.AlphaChFlag = uint8_t(c.alphaCh);
        f.AlphaTestFlag = uint8_t(c.alphaTest);
        f.ColorBitDepth = uint8_t(c.bits);
        f.DrawValid = uint8_t(c.drawValid);
        EXPECT_EQ(GetTextureFormatIndex(f), c.index)
            << c.alphaCh << c.alphaTest << c.bits << c.drawValid;
        EXPECT_EQ(GetTextureColorFormatForFlags(f), GetTextureColorFormat(c.index));
    }
    // The third argument is a flag and not a bit depth: 1 picks the 32-bit entry 3, 0 picks the
    // 16-bit entry 6.
    EXPECT_EQ(GetTextureFormatByFlags(1, 0, 1, 0), GetTextureColorFormat(3));
    EXPECT_EQ(GetTextureFormatByFlags(0, 0, 0, 1), GetTextureColorFormat(6));
}

// What the enumeration offers decides the start and the table.
TEST_F(DeviceSetup, EnumerationCases) {
    d3d::DeviceDesc hal, tnl, rgb, only16;
    hal.kind = d3d::kDeviceHal;
    // The sides differ on purpose: the usable maximum is the smaller one, 512, so that a square
    // texture of that size fits both ways.
    hal.maxTextureWidth = 512;
    hal.maxTextureHeight = 1024;
    tnl.kind = d3d::kDeviceTnLHal;
    tnl.maxTextureWidth = tnl.maxTextureHeight = 4096;
    rgb.kind = d3d::kDeviceRgb;
    only16.kind = d3d::kDeviceHal;
    only16.renderDepths = d3d::kDepth16;
    only16.minTextureWidth = only16.minTextureHeight = 0;
    only16.maxTextureWidth = only16.maxTextureHeight = 0;
    struct Case {
        const char* name;
        std::vector<d3d::DeviceDesc> devices;
        std::vector<PixelFormat> formats;
        int bits;
        int result;
        int maxSize;  // of the chosen device
    } cases[] = {
        {"HAL then T&L takes T&L", {hal, tnl}, {k565}, 32, 0, 4096},
        {"T&L first stops there", {tnl, hal}, {k565}, 32, 0, 4096},
        {"a software device is never taken", {rgb}, {k565}, 32, -1, 0},
        {"24 bits finds no device", {hal, tnl}, {k565}, 24, -1, 0},
        {"a 16-bit device on a 32-bit screen", {only16}, {k565}, 32, -1, 0},
        {"a 16-bit device on a 16-bit screen, sizes 0", {only16}, {k565}, 16, 0, 256},
        {"only alpha formats", {hal}, {k4444, k8888}, 32, -1, 0},
        {"only 32-bit plain formats", {hal}, {kX888}, 32, -1, 0},
        {"sides differ: the smaller", {hal}, {k565}, 32, 0, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The offers must be in place before Start, which does the enumeration and builds the
        // format table from them.
        adapter.options().devices = c.devices;
        adapter.options().textureFormats = c.formats;
        EXPECT_EQ(Start(c.bits), c.result);
        EXPECT_EQ(D3D().object != nullptr, c.result == 0);
        EXPECT_EQ(adapter.IsOpen(), c.result == 0) << "a failed start closes what it opened";
        if (c.result == 0) {
            EXPECT_EQ(D3D().maxTextureSize, c.maxSize);
        }
        // The one row that starts at 16 bits is the device reporting sizes of 0, so this checks
        // the fallback minimum.
        if (c.bits == 16 && c.result == 0) {
            EXPECT_EQ(D3D().minTextureSize, 32);
        }
        // The result is ignored because rows with a failed start have nothing to end. Rows that
        // did start must be closed, or the next Start would answer -1 for already running.
        EndDirect3D();
    }
}

// A missing format is not an error as long as a plain 16-bit one exists.
TEST_F(DeviceSetup, MissingAlphaFormatsLeaveTheirEntriesEmpty) {
    adapter.options().textureFormats = {k555, k565};
    ASSERT_EQ(Start(16), 0);
    // An empty entry is still a valid pointer. Its ColorBitDepth of 0 is what marks it, so a
    // caller has to test the depth and not only for null.
    for (int i : {2, 3, 4, 5, 8}) EXPECT_EQ(GetTextureColorFormat(i)->ColorBitDepth, 0) << i;
    // The screen's own format wins entry 0 over the first offer.
    EXPECT_EQ(*GetTextureFormatEntry(0), k565);
    EXPECT_EQ(*GetTextureFormatEntry(1), k565) << "no 32-bit plain format: a copy of 0";
}

TEST_F(DeviceSetup, NoSixteenBitZBufferFails) {
    // The only offer is 24 bits deep, so the search for a 16-bit depth buffer comes up empty and
    // the whole start fails, closing the adapter again.
    adapter.options().zFormats = {PixelFormat{d3d::kPfZBuffer, 0, 24, 0, 0, 0, 0}};
    EXPECT_EQ(Start(), -1);
    EXPECT_FALSE(adapter.IsOpen());
}

// Start already holds record 0, so the loop fills 1 to 3 and the next request finds no free
// record. Deleting an index outside the table is refused.
TEST_F(DeviceSetup, FourRecordsAtMost) {
    ASSERT_EQ(Start(), 0);
    int target = D3D().drawTarget;
    for (int i = 1; i < 4; ++i) EXPECT_EQ(CreateDirect3DDevice(target), i);
    EXPECT_EQ(CreateDirect3DDevice(target), -1);
    EXPECT_EQ(DeleteDirect3DDevice(2), 0);
    EXPECT_EQ(DeleteDirect3DDevice(7), -1);
}

TEST_F(DeviceSetup, RenderTargetAndViewportWriteOnlyChanges) {
    ASSERT_EQ(Start(), 0);
    size_t mark = Calls().size();
    // The target is already the current one, so the call succeeds without reaching the device. The
    // count below covers the whole log and therefore still shows the single write from Start.
    EXPECT_EQ(SetDeviceRenderTarget(Index(), D3D().drawTarget), 0);
    EXPECT_EQ(adapter.Count(RecordedCall::kRenderTarget), 1) << "only the start-up's";
    // The origin shifts the viewport but not its size: left 1 + 5 = 6, width 11 - 1 = 10, height
    // 22 - 2 = 20. Right and bottom are exclusive, which makes 5 to 5 an empty width.
    GetGpuDrawInputs().originX = 5;
    EXPECT_EQ(SetDirect3DViewport(1, 2, 11, 22), 0);
    EXPECT_EQ(SetDirect3DViewport(1, 2, 11, 22), 0);
    int viewports = 0;
    for (size_t i = mark; i < Calls().size(); ++i)
        viewports += Calls()[i].kind == RecordedCall::kViewport;
    EXPECT_EQ(viewports, 1);
    EXPECT_EQ(Record().viewport, (d3d::Viewport{6, 2, 10, 20, 0.0f, 1.0f}));
    EXPECT_EQ(SetDirect3DViewport(5, 5, 5, 9), -1) << "empty width";
    // While drawing is suspended the call reports success but leaves the record as it was, so 0
    // does not prove that the viewport changed.
    D3D().drawingSuspended = 1;
    EXPECT_EQ(SetDirect3DViewport(0, 0, 3, 3), 0);
    EXPECT_EQ(Record().viewport.width, 10) << "suspended: unchanged";
}

// Begin and flush can both be repeated without harm: the second begin opens nothing, and a flush
// with no open scene returns 0 without another end call.
TEST_F(DeviceSetup, ScenesOpenOnceAndCloseWithAFlush) {
    ASSERT_EQ(Start(), 0);
    BeginDirect3DScene();
    BeginDirect3DScene();
    EXPECT_EQ(adapter.Count(RecordedCall::kBeginScene), 1);
    ApplyDirect3DDrawState(nullptr, 0);
    ASSERT_EQ(AppendQuad(), 0);
    // The quad is only queued at this point. The flush has to draw it before it closes the scene,
    // as a draw belongs between begin and end.
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(FlushDirect3DScene(), 0);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(adapter.Count(RecordedCall::kEndScene), 1);
    EXPECT_EQ(FlushDirect3DScene(), 0);
    EXPECT_EQ(adapter.Count(RecordedCall::kEndScene), 1);
}

TEST_F(DeviceSetup, TransformsPassThrough) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(SetDeviceWorldMatrix(m, 0), -1) << "not running";
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(SetDeviceWorldMatrix(m, 2), 0);
    // Index 9 is answered with 0 but sends nothing: the log below holds one world matrix, from
    // index 2, written as kTransformWorld1 + 1.
    EXPECT_EQ(SetDeviceWorldMatrix(m, 9), 0);
    EXPECT_EQ(SetDeviceViewMatrix(m), 0);
    EXPECT_EQ(SetDeviceProjectionMatrix(m), 0);
    std::vector<int> kinds;
    for (const auto& c : Calls())
        if (c.kind == RecordedCall::kTransform) kinds.push_back(c.a);
    EXPECT_EQ(kinds, (std::vector<int>{d3d::kTransformWorld1 + 1, d3d::kTransformView,
                                       d3d::kTransformProjection}));
}

// A loss, then release and re-creation: the device is made again, every
// state goes out again and every texture of the path is back.
TEST_F(DeviceSetup, ReleaseAndRestoreAfterALoss) {
    ASSERT_EQ(Start(), 0);
    int a = Texture(), b = Texture(k565);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    // The known colour is put in before the loss so that the read-back can tell restored pixels
    // from a merely re-created surface.
    ASSERT_EQ(adapter.Fill(b, nullptr, 0x001F), 0);
    GpuDrawInputs& in = GetGpuDrawInputs();
    in.areaRight = 32;
    in.areaBottom = 16;
    SetDirect3DViewport(in.areaLeft, in.areaTop, in.areaRight, in.areaBottom);
    GpuDrawPart part{a, 0, 0};
    // Mode 2 gives the source alpha and one factors, which are looked for again after the restore.
    GetGpuDrawInputs().blendMode = 2;
    GetGpuDrawInputs().blendParam = 100;
    ASSERT_EQ(ApplyDirect3DDrawState(&part, kApplyTrans), 0);

    adapter.LoseDevice();
    EXPECT_TRUE(Record().device->IsLost());
    ASSERT_EQ(ReleaseDirect3DObject(), 0);
    EXPECT_EQ(D3D().object, nullptr);
    EXPECT_EQ(Record().device, nullptr);
    // Release drops the device but keeps the record in use. Its cached states and its index
    // survive, and re-creation fills the same record.
    EXPECT_EQ(Record().inUse, 1);
    // Taken after the release, so the counts below see only what re-creation sends.
    size_t mark = Calls().size();
    ASSERT_EQ(CreateDirect3DObject(), 0);
    ASSERT_TRUE(Record().device);
    EXPECT_EQ(adapter.devicesMade(), 2);
    for (int id : {a, b, D3D().drawTarget}) EXPECT_FALSE(adapter.IsLost(id)) << id;
    uint32_t px = 0;
    ASSERT_EQ(adapter.ReadBack(b, {0, 0, 1, 1}, &px), 0);
    // The 565 value 0x001F is full blue; five set bits widen to 0xFF, and alpha reads as opaque.
    EXPECT_EQ(px, 0xFF0000FFu) << "texture pixels are back";
    // Every cached state went out again.
    for (int state : {d3d::kRsAlphaBlendEnable, d3d::kRsSrcBlend, d3d::kRsDestBlend,
                      d3d::kRsZEnable, d3d::kRsColorKeyEnable, d3d::kRsShadeMode})
        EXPECT_GE(Writes(state, mark), 1) << state;
    EXPECT_EQ(LastWritten(d3d::kRsSrcBlend), d3d::kBlendSrcAlpha);
    EXPECT_EQ(LastWritten(d3d::kRsDestBlend), d3d::kBlendOne);
    bool viewport = false;
    // The width of 32 comes from the drawing area set before the loss, so the old viewport is put
    // back and not a default one.
    for (size_t i = mark; i < Calls().size(); ++i)
        viewport |= Calls()[i].kind == RecordedCall::kViewport && Calls()[i].viewport.width == 32;
    EXPECT_TRUE(viewport);
    // The force flag makes setters write even unchanged values. Left set, it would defeat the
    // caching for every later draw.
    EXPECT_EQ(Record().force, 0);
    EXPECT_EQ(CreateDirect3DObject(), 0) << "already there";
}

// The three calls differ when nothing is running: release and restore answer -1, while creation
// answers 0.
TEST_F(DeviceSetup, ReleaseBeforeStartIsRefused) {
    EXPECT_EQ(ReleaseDirect3DObject(), -1);
    EXPECT_EQ(CreateDirect3DObject(), 0);
    EXPECT_EQ(RestoreDirect3DDevice(0), -1);
}

}  // namespace
}  // namespace vorn::test
