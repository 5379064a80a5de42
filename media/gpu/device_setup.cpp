// Device set-up and end, the texture format table, device records, render
// target, viewport, scenes, and release and restore after a device loss.
#include <cstring>
#include <string>

#include "media/base/log.h"
#include "media/gpu/blend_values_texture.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"
#include "media/gpu/surface3d.h"
#include "media/graphics/graph_flags.h"
#include "media/graphics/graphics_platform.h"
#include "media/system/window.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

using d3d::PixelFormat;

constexpr PixelFormat k565{d3d::kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
constexpr PixelFormat kX888{d3d::kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};

// A depth other than 16 counts as 32 here, while ChooseDevice accepts exactly 16 or 32, so at a
// depth of 24 start-up ends before the target is made.
int ScreenBits() {
    return GetGraphicsPlatform().ScreenDepth() == 16 ? 16 : 32;
}

ColorFormat ColorFormatOf(const PixelFormat& f) {
    ColorFormat c{};
    CreateColorFormatFromMaskBody(&c, f.bits, f.red, f.green, f.blue,
                                  (f.flags & d3d::kPfAlphaPixels) ? f.alpha : 0);
    return c;
}

// The device the screen depth allows; a T&L device is taken at once, a
// HAL device only until a T&L device comes.
bool ChooseDevice(const std::vector<d3d::DeviceDesc>& devices, d3d::DeviceDesc* chosen) {
    bool found = false;
    int bits = GetGraphicsPlatform().ScreenDepth();
    for (const auto& d : devices) {
        if (d.kind != d3d::kDeviceTnLHal && d.kind != d3d::kDeviceHal) continue;
        bool depthOk = (bits == 16 && (d.renderDepths & d3d::kDepth16)) ||
                       (bits == 32 && (d.renderDepths & d3d::kDepth32));
        if (!depthOk) continue;
        // A later HAL device overwrites an earlier one, so without a T&L device the last fitting
        // HAL device wins. With no match chosen is left as it was.
        found = true;
        *chosen = d;
        if (d.kind == d3d::kDeviceTnLHal) {
            Log("ハードウエアＴ＆Ｌデバイスを発見しました\n");
            break;
        }
        Log("ＨＡＬデバイスを発見しました\n");
    }
    return found;
}

bool SkippedFormat(const PixelFormat& f) {
    return (f.flags & (d3d::kPfLuminance | d3d::kPfBumpLuminance | d3d::kPfBumpDuDv |
                       d3d::kPfFourCC | d3d::kPfAlpha)) != 0;
}

bool ChooseZBuffer(const std::vector<PixelFormat>& formats, PixelFormat* chosen) {
    for (const auto& f : formats) {
        if (SkippedFormat(f)) continue;
        // The flags must equal the Z flag exactly, so a format with a further flag, such as one
        // for stencil bits, does not match.
        if (f.flags == d3d::kPfZBuffer && f.bits == 16) {
            *chosen = f;
            return true;
        }
    }
    return false;
}

// Fills the format table from the offered formats; true when a 16-bit
// format without alpha was found.
bool FillTextureFormats(const std::vector<PixelFormat>& offered,
                        std::array<TextureFormatEntry, kTextureFormatCount>& table) {
    bool found = false;
    ColorFormat screen = ColorFormatOf(ScreenBits() == 16 ? k565 : kX888);
    auto store = [&](int i, const PixelFormat& f, const ColorFormat& c) {
        table[size_t(i)].pixelFormat = f;
        table[size_t(i)].colorFormat = c;
    };
    for (const auto& f : offered) {
        if (SkippedFormat(f)) continue;
        ColorFormat c = ColorFormatOf(f);
        if ((f.flags & d3d::kPfAlphaPixels) && f.alpha) {
            // Formats with alpha are sorted by mask alone: 0xF000 goes to entry 2, 0xFF000000 to 3
            // and 5, 0x8000 to 4. A later format with the same mask replaces an earlier one, and
            // other alpha masks are dropped.
            if (f.alpha == 0xF000)
                store(2, f, c);
            else if (f.alpha == 0xFF000000)
                store(3, f, c), store(5, f, c);
            else if (f.alpha == 0x8000)
                store(4, f, c);
            continue;
        }
        int entry = f.bits == 16 ? 0 : f.bits == 32 ? 1 : -1;
        if (entry < 0) continue;
        auto& e = table[size_t(entry)];
        // The first format of a depth fills the empty entry; after that only one with the screen's
        // layout may replace it. On a 16-bit screen a 555 format offered first gives way to 565,
        // but offered after 565 it changes nothing.
        if (e.colorFormat.ColorBitDepth == 0 || IsSameColorFormat(&c, &screen)) {
            store(entry, f, c);
            // Entry 0 decides the result since it has no neighbour to borrow from, while an empty
            // entry 1 is filled from it below.
            if (entry == 0) found = true;
        }
    }
    // Empty entries borrow from their neighbours, in this order.
    static const int kCopies[][2] = {{1, 0}, {3, 2}, {4, 2}, {5, 3}, {6, 0}, {7, 1}, {8, 3}};
    for (const auto& c : kCopies) {
        // The loop above does not fill entries 6 to 8, so they are copied without a test. The
        // order lets a copy pass through: if 0xF000 is the one alpha format offered, 3 takes entry
        // 2, and then 5 and 8 take 3.
        bool always = c[0] >= 6;
        if (always || table[size_t(c[0])].colorFormat.ColorBitDepth == 0)
            table[size_t(c[0])] = table[size_t(c[1])];
    }
    return found;
}

void LogCaps() {
    Direct3DState& s = D3D();
    LogTabAdd();
    LogFmtAdd(text::Sjis("テクスチャ最大幅:%u 最小幅:%u "), unsigned(s.maxTextureSize),
              unsigned(s.minTextureSize));
    LogFmtAdd(
        text::Sjis("描画制限: D_D3DPTEXTURECAPS_POW2 = %d  D_D3DPTEXTURECAPS_SQUAREONLY = %d "),
        s.chosen.pow2 ? 1 : 0, s.chosen.squareOnly ? 1 : 0);
    LogFmtAdd(text::Sjis("最大テクスチャステージ数 = %d   最大テクスチャブレンド数 = %d "),
              s.chosen.maxBlendStages, s.chosen.maxSimultaneousTextures);
    if (s.chosen.maxBlendStages < 4)
        Log("使用可能テクスチャステージが 4 以下なので DrawBlendGraph "
            "は正常に機能しない可能性があります\n");
    Log("テクスチャピクセルフォーマット\n");
    Log("\t通常グラフィック用\n");
    for (int i : {0, 1}) {
        const ColorFormat& c = s.formats[size_t(i)].colorFormat;
        LogFmtAdd("\t\t BIT:%u  RED:%u  GREEN:%u  BLUE:%u ", unsigned(c.ColorBitDepth),
                  unsigned(c.RedWidth), unsigned(c.GreenWidth), unsigned(c.BlueWidth));
        LogFmtAdd("\t\t RED:%06x GREEN:%06x BLUE:%06x ", c.RedMask, c.GreenMask, c.BlueMask);
    }
    Log("\tアルファチャンネル付きグラフィック用\n");
    for (int i : {2, 3}) {
        const ColorFormat& c = s.formats[size_t(i)].colorFormat;
        LogFmtAdd("\t\t BIT:%u  ALPHA:%u  RED:%u  GREEN:%u  BLUE:%u ", unsigned(c.ColorBitDepth),
                  unsigned(c.AlphaWidth), unsigned(c.RedWidth), unsigned(c.GreenWidth),
                  unsigned(c.BlueWidth));
        LogFmtAdd("\t\t ALPHA:%08x RED:%08x GREEN:%08x BLUE:%08x ", c.AlphaMask, c.RedMask,
                  c.GreenMask, c.BlueMask);
    }
    LogTabSub();
}

// Undoes a start-up that failed half way.
int FailInit() {
    // Devices go before the draw target they render to, and the adapter closes last because it
    // releases that surface. InitDirect3D refuses to run while object is set, so clearing it
    // allows another try.
    Direct3DState& s = D3D();
    DeleteAllDirect3DDevices();
    if (s.object) {
        if (s.drawTarget) s.object->ReleaseSurface(s.drawTarget);
        s.object->Close();
    }
    s.drawTarget = 0;
    s.object = nullptr;
    return -1;
}

void SetAllStages(d3d::Device* dev, int state, uint32_t value) {
    for (int stage = 0; stage < 4; ++stage) dev->SetTextureStageState(stage, state, value);
}

// Sends cached fields with no comparison or flush. Culling and dithering get fixed values instead,
// so ReapplyDeviceState has to send the cached cull mode again afterwards.
void ResetDeviceStageDefaults(Direct3DDeviceRecord& r) {
    d3d::Device* dev = r.device.get();
    if (!dev) return;
    // Stages 1 and 2 read the second coordinate set. That fits ApplyDeviceBlendState, which binds
    // a blend graph to stage 0 and moves the drawn graph to stage 1 or 2.
    static const uint32_t kCoordSet[4] = {0, 1, 1, 0};
    for (int stage = 0; stage < 4; ++stage) {
        dev->SetTextureStageState(stage, d3d::kTssAddress, uint32_t(r.addressMode));
        dev->SetTextureStageState(stage, d3d::kTssTexCoordIndex, kCoordSet[stage]);
    }
    dev->SetRenderState(d3d::kRsTexturePerspective, uint32_t(r.texturePerspective));
    dev->SetRenderState(d3d::kRsShadeMode, uint32_t(r.shadeMode));
    dev->SetRenderState(d3d::kRsColorKeyEnable, uint32_t(r.colorKeyEnable));
    dev->SetRenderState(d3d::kRsLighting, uint32_t(r.lighting));
    dev->SetRenderState(d3d::kRsCullMode, d3d::kCullNone);
    dev->SetRenderState(d3d::kRsDitherEnable, 0);
}

}  // namespace

Direct3DState& D3D() {
    static Direct3DState state;
    return state;
}

// The pointer leads into the shared record table. A record in use may still hold no device, as
// after DeleteDirect3DDevice, so callers test r->device as well.
Direct3DDeviceRecord* UsedDevice(int index) {
    if (index < 0 || index >= kDeviceRecordCount) return nullptr;
    Direct3DDeviceRecord& r = D3D().devices[size_t(index)];
    return r.inUse ? &r : nullptr;
}

// A set object means that Direct3D is running; a second call then returns -1 and changes nothing.
// Once the adapter is held, failures go through FailInit, and each step may rely on those before
// it: the chosen device, for example, feeds CreateDirect3DDevice.
int InitDirect3D() {
    if (D3D().object) return -1;
    Log("Direct3D 関連の初期化を行います\n");
    D3D() = Direct3DState{};
    Direct3DState& s = D3D();
    Log("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
    d3d::Adapter& adapter = d3d::Current();
    if (!adapter.IsOpen() && !adapter.Open(GetMainWindowHandle())) {
        Log("Direct3Dオブジェクトの作成に失敗しました\n");
        return -1;
    }
    s.object = &adapter;
    // The adapter may have been open already with a count above zero, so EndDirect3D subtracts
    // this value: 12 now and 15 at the end are reported as 3.
    s.readBacksAtStart = adapter.ReadBacks();
    Log("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n");

    if (!ChooseDevice(adapter.EnumDevices(), &s.chosen)) {
        Log("現在の画面モードで使用できる描画デバイスが見つかりませんでした\n");
        return FailInit();
    }
    if (!ChooseZBuffer(adapter.EnumZBufferFormats(), &s.zFormat)) {
        Log("使用可能なＺバッファが見つかりませんでした\n");
        return FailInit();
    }
    const GraphicsPlatform& platform = GetGraphicsPlatform();
    d3d::SurfaceDesc target{platform.screenWidth, platform.screenHeight,
                            ScreenBits() == 16 ? k565 : kX888, false, true};
    s.drawTarget = adapter.CreateSurface(target);
    int index = s.drawTarget ? CreateDirect3DDevice(s.drawTarget) : -1;
    if (index < 0) return FailInit();
    s.currentDevice = index;
    // CreateDirect3DDevice notes the surface as the default target but does not make it the
    // current one, and SetDeviceViewport refuses to work without a current target.
    SetDeviceRenderTarget(index, s.drawTarget);

    GpuDrawInputs& inputs = GetGpuDrawInputs();
    if (inputs.textureAddressMode == 0) inputs.textureAddressMode = d3d::kAddressClamp;
    d3d::Device* dev = s.devices[size_t(index)].device.get();
    int stageZero = 0;
    // Running from stage 3 down to 0 leaves the result of stage 0 in stageZero, so a refusal by a
    // higher stage does not stop start-up.
    for (int stage = 3; stage >= 0; --stage)
        stageZero =
            dev->SetTextureStageState(stage, d3d::kTssAddress, uint32_t(inputs.textureAddressMode));
    if (stageZero != 0) return FailInit();

    s.formats = {};
    if (!FillTextureFormats(adapter.EnumTextureFormats(), s.formats)) {
        Log("使用可能なテクスチャフォーマットが見つかりませんでした\n");
        return FailInit();
    }
    s.endSceneAfterDraw = 1;
    // A reported 0 is taken as unknown, and 32 or 256 stands in. The largest size takes the
    // smaller side, so a square of that size fits both ways: 2048 by 1024 gives 1024.
    int minSide = std::min(s.chosen.minTextureWidth, s.chosen.minTextureHeight);
    int maxSide = std::min(s.chosen.maxTextureWidth, s.chosen.maxTextureHeight);
    s.minTextureSize = minSide ? minSide : 32;
    s.maxTextureSize = maxSide ? maxSide : 256;
    s.captureMethod[0] = s.captureMethod[1] = -1;
    s.drawingSuspended = 0;
    LogCaps();
    Log("Direct3D 関連の初期化は正常に終了しました\n");
    s.initialised = 1;
    InstallTextureGraphs();
    AttachBackScreenMirror();
    GetGraphicsPlatform().direct3D = true;
    GetGraphicsPlatform().direct3DSuspended = false;
    // The state was reset above, so the stored colour is worked out again from the draw inputs,
    // which live outside it and kept their values.
    UpdateDrawDiffuseColor();
    return 0;
}

// The order follows what depends on what: the open scene first, then textures and surfaces, then
// the devices, the draw target and at last the adapter that releases it. Once object is null, the
// functions that test it refuse to work.
int EndDirect3D() {
    Direct3DState& s = D3D();
    if (!s.object) return -1;
    Log("Direct3D 関連の終了処理を行います\n");
    DetachBackScreenMirror();
    // Each read-back stalls the device; a normal frame has none.
    LogAdd((text::Utf8ToCp932("描画デバイスの画像の読み戻し ") +
            std::to_string(s.object->ReadBacks() - s.readBacksAtStart) + text::Sjis(" 回\n"))
               .c_str());
    EndDirect3DScene(s.currentDevice);
    s.endSceneAfterDraw = 0;
    // The same steps as SetDeviceStageTexture with 0, so that the record no longer names a graph
    // whose surface is about to go.
    if (Direct3DDeviceRecord* r = UsedDevice(s.currentDevice); r && (r->stageTexture || r->force)) {
        FlushDeviceVertices(s.currentDevice);
        r->textureChanged = 1;
        if (r->stageTexture) r->blendDirty = 1;
        r->stageTexture = 0;
    }
    ReleaseBlendValuesTexture();
    DeleteAllSurface3DRecords();
    DeleteAllSurfaces3D();
    DeleteAllDirect3DDevices();
    if (s.drawTarget) s.object->ReleaseSurface(s.drawTarget);
    s.drawTarget = 0;
    s.object->Close();
    s.object = nullptr;
    Log("Direct3D 関連の終了処理は正常に終了しました\n");
    s.initialised = 0;
    GetGraphicsPlatform().direct3D = false;
    GetGraphicsPlatform().direct3DSuspended = false;
    return 0;
}

// Takes the first free record and returns its index, or -1. After a failure the record stays free,
// since inUse is set near the end.
int CreateDirect3DDevice(int surface) {
    Direct3DState& s = D3D();
    if (!s.object) return -1;
    int index = -1;
    for (int i = 0; i < kDeviceRecordCount && index < 0; ++i)
        if (!s.devices[size_t(i)].inUse) index = i;
    if (index < 0) return -1;
    Direct3DDeviceRecord& r = s.devices[size_t(index)];
    r = Direct3DDeviceRecord{};
    Log("３Ｄデバイスを作成します... ");
    r.device = s.object->CreateDevice(s.chosen.kind, surface);
    if (!r.device) {
        Log("３Ｄデバイスの作成に失敗しました\n");
        return -1;
    }
    // Each vertex type gets one zeroed buffer of full capacity, in which the constant fields are
    // then written. With a stride of b bytes, vertex v starts at v * b; its rhw sits at byte 12,
    // and type 2 also has a specular colour at byte 20.
    for (int type = 0; type < 3; ++type) {
        auto& buffer = r.buffers[type];
        int bytes = d3d::kVertexBytes[type];
        buffer.assign(size_t(kVertexCapacity[type]) * size_t(bytes), 0);
        const float rhw = 1.0f;
        const uint32_t specular = 0xFFFFFFFF;
        for (int v = 0; v < kVertexCapacity[type]; ++v) {
            uint8_t* p = buffer.data() + size_t(v) * size_t(bytes);
            std::memcpy(p + 12, &rhw, 4);
            if (type == 2) std::memcpy(p + 20, &specular, 4);
        }
    }
    GpuDrawInputs& inputs = GetGpuDrawInputs();
    if (inputs.textureAddressMode == 0) inputs.textureAddressMode = d3d::kAddressClamp;
    d3d::Device* dev = r.device.get();
    SetAllStages(dev, d3d::kTssAddress, uint32_t(inputs.textureAddressMode));
    SetAllStages(dev, d3d::kTssMagFilter, d3d::kFilterPoint);
    SetAllStages(dev, d3d::kTssMinFilter, d3d::kFilterPoint);
    dev->SetRenderState(d3d::kRsColorKeyBlendEnable, 0);
    dev->SetRenderState(d3d::kRsCullMode, d3d::kCullNone);
    dev->SetRenderState(d3d::kRsLighting, 0);
    dev->SetRenderState(d3d::kRsTexturePerspective, 0);
    dev->SetRenderState(d3d::kRsShadeMode, d3d::kShadeFlat);
    dev->SetRenderState(d3d::kRsColorKeyEnable, 0);
    dev->SetRenderState(d3d::kRsDitherEnable, 0);
    // The stage caches start from fixed values; the device is told them, so
    // that a programme which leaves a state alone reads what the cache says.
    static const int kStageStates[6] = {d3d::kTssAlphaArg1, d3d::kTssAlphaArg2, d3d::kTssAlphaOp,
                                        d3d::kTssColorArg1, d3d::kTssColorArg2, d3d::kTssColorOp};
    for (int stage = 0; stage < 4; ++stage)
        for (int w = 0; w < 6; ++w)
            dev->SetTextureStageState(stage, kStageStates[w], uint32_t(r.stages[stage].state[w]));
    r.blendDirty = 1;
    // This must come before ReapplyDeviceState, because that function and its setters find the
    // record through UsedDevice and would do nothing for a free one.
    r.inUse = 1;
    r.defaultTarget = surface;
    r.zEnable = 1;
    ReapplyDeviceState(index);
    Log("３Ｄデバイスの作成に成功しました\n");
    return index;
}

// Sends the whole cached state to the device. The usual setters are called with the values the
// record already holds, and force makes them write in spite of that. The old force value is put
// back at the end.
void ReapplyDeviceState(int index) {
    Direct3DDeviceRecord* r = UsedDevice(index);
    if (!r || !r->device) return;
    int wasForced = r->force;
    r->force = 1;
    if (r->currentTarget) SetDeviceViewport(index, r->viewport);
    SetColorKeyEnableState(index, r->colorKeyEnable);
    // This turns culling off on the device, so it has to come before SetCullState.
    ResetDeviceStageDefaults(*r);
    SetDeviceFilter(index, r->filter);
    ApplyDeviceBlendState(index);
    SetZEnableState(index, r->zEnable);
    SetZWriteState(index, r->zWrite);
    SetZFuncState(index, r->zFunc);
    SetCullState(index, r->cull);
    SetTexturePerspectiveState(index, r->texturePerspective);
    SetShadeState(index, r->shadeMode);
    r->force = wasForced;
}

// The record stays in use with its cached state, so its slot is not handed out again and setters
// can go on updating the cache. DeleteAllDirect3DDevices is what frees slots.
int DeleteDirect3DDevice(int index) {
    Direct3DDeviceRecord* r = UsedDevice(index);
    if (!r) return -1;
    r->device.reset();
    Log("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n");
    return 0;
}

int DeleteAllDirect3DDevices() {
    for (auto& r : D3D().devices) {
        if (!r.inUse) continue;
        r = Direct3DDeviceRecord{};
        Log("３Ｄデバイスの削除は正常に終了しました\n");
    }
    return 0;
}

// Surface 0 stands for the default target. Queued vertices belong to the old target, so they are
// flushed before the switch; later they would land on the new surface.
int SetDeviceRenderTarget(int index, int surface) {
    Direct3DDeviceRecord* r = UsedDevice(index);
    if (!D3D().object || !r) return -1;
    if (surface == r->currentTarget && !r->force) return 0;
    if (surface == 0) {
        // With no current target the device still has the surface it was created on, which is the
        // default one, so it need not be told.
        if (r->currentTarget != 0) {
            FlushDeviceVertices(index);
            if (r->device) r->device->SetRenderTarget(r->defaultTarget);
        }
        r->currentTarget = r->defaultTarget;
        return 0;
    }
    FlushDeviceVertices(index);
    // After a refusal the cache keeps the old target, so a repeated call tries again instead of
    // returning early.
    if (r->device && r->device->SetRenderTarget(surface) != 0) return -1;
    r->currentTarget = surface;
    return 0;
}

int SetDeviceViewport(int index, const d3d::Viewport& v) {
    Direct3DDeviceRecord* r = UsedDevice(index);
    if (!D3D().object || !r || !r->currentTarget) return -1;
    const d3d::Viewport& c = r->viewport;
    if (!r->force && v.x == c.x && v.y == c.y && v.width == c.width && v.height == c.height)
        return 0;
    // EndDirect3DScene flushes only when a scene is open, so this call covers vertices queued
    // without one. They were meant for the old viewport.
    FlushDeviceVertices(index);
    EndDirect3DScene(index);
    int result = r->device ? r->device->SetViewport(v) : -1;
    if (result != 0) {
        LogFmtAdd(text::Sjis("ビューポートのセットに失敗しました ErrorCode %x"), unsigned(result));
        return -1;
    }
    r->viewport = v;
    return 0;
}

// Right and bottom are exclusive, and the origin shifts the rectangle without resizing it: 0, 0,
// 640, 480 with an origin of 10, 20 gives x 10, y 20, width 640, height 480. While drawing is
// suspended the call returns 0 but stores nothing.
int SetDirect3DViewport(int left, int top, int right, int bottom) {
    Direct3DState& s = D3D();
    if (!s.object) return -1;
    if (s.drawingSuspended) return 0;
    if (right - left <= 0 || bottom - top <= 0) return -1;
    const GpuDrawInputs& in = GetGpuDrawInputs();
    d3d::Viewport v{left + in.originX, top + in.originY, right - left, bottom - top, 0.0f, 1.0f};
    return SetDeviceViewport(s.currentDevice, v);
}

// An open scene makes this return at once, so it may be called before each draw.
void BeginDirect3DScene() {
    Direct3DDeviceRecord* r = D3D().object ? UsedDevice(D3D().currentDevice) : nullptr;
    if (!r || r->sceneOpen || !r->device) return;
    SyncBackScreenToTarget(true);
    r->device->BeginScene();
    r->sceneOpen = 1;
}

int EndDirect3DScene(int index) {
    Direct3DDeviceRecord* r = UsedDevice(index);
    if (!D3D().object || !r) return -1;
    if (!r->sceneOpen) return 0;
    // Direct3D draws between BeginScene and EndScene, so queued vertices must go out before the
    // scene closes.
    FlushDeviceVertices(index);
    if (r->device) r->device->EndScene();
    r->sceneOpen = 0;
    return 0;
}

int FlushDirect3DScene() {
    return EndDirect3DScene(D3D().currentDevice);
}

d3d::Device* GetDirect3DDevice() {
    Direct3DDeviceRecord* r = D3D().object ? UsedDevice(D3D().currentDevice) : nullptr;
    return r ? r->device.get() : nullptr;
}

namespace {

int SendTransform(int kind, const float matrix[16]) {
    d3d::Device* dev = GetDirect3DDevice();
    if (!dev || !matrix) return -1;
    dev->SetTransform(kind, matrix);
    return 0;
}

}  // namespace

// Kinds 1 to 3 map to consecutive transforms: kind 3 becomes kTransformWorld1 + 2. Other kinds are
// ignored with 0.
int SetDeviceWorldMatrix(const float matrix[16], int kind) {
    if (!GetDirect3DDevice()) return -1;
    if (kind < 0 || kind > 3) return 0;
    return SendTransform(kind == 0 ? d3d::kTransformWorld : d3d::kTransformWorld1 + kind - 1,
                         matrix);
}

int SetDeviceViewMatrix(const float matrix[16]) {
    return SendTransform(d3d::kTransformView, matrix);
}

int SetDeviceProjectionMatrix(const float matrix[16]) {
    return SendTransform(d3d::kTransformProjection, matrix);
}

// Picks the format table entry: 0 and 1 plain, 2 and 3 alpha channel, 4 and 5 alpha test, 6 to 8
// for DrawValid. A 32-bit graph with both alpha flags gives 3, as the channel is tested first;
// with DrawValid and an alpha flag of 1 it is 8 at either depth.
int GetTextureFormatIndex(const GraphCreateFlags& f) {
    bool is16 = f.ColorBitDepth == 16;
    if (f.DrawValid) return (f.AlphaChFlag == 1 || f.AlphaTestFlag == 1) ? 8 : is16 ? 6 : 7;
    if (f.AlphaChFlag) return is16 ? 2 : 3;
    if (f.AlphaTestFlag) return is16 ? 4 : 5;
    return is16 ? 0 : 1;
}

const ColorFormat* GetTextureColorFormatForFlags(const GraphCreateFlags& flags) {
    return GetTextureColorFormat(GetTextureFormatIndex(flags));
}

const ColorFormat* GetTextureFormatByFlags(int alphaChannel, int alphaTest, int is32Bit,
                                           int drawValid) {
    GraphCreateFlags f;
    // The flags are reduced to 0 or 1 because GetTextureFormatIndex compares the alpha flags with
    // exactly 1 for DrawValid graphs; a raw 2 would miss entry 8.
    f.AlphaChFlag = uint8_t(alphaChannel != 0);
    f.AlphaTestFlag = uint8_t(alphaTest != 0);
    f.ColorBitDepth = is32Bit ? 32 : 16;
    f.DrawValid = uint8_t(drawValid != 0);
    return GetTextureColorFormatForFlags(f);
}

const PixelFormat* GetTextureFormatEntry(int index) {
    if (index < 0 || index >= kTextureFormatCount) return nullptr;
    return &D3D().formats[size_t(index)].pixelFormat;
}

const ColorFormat* GetTextureColorFormat(int index) {
    if (index < 0 || index >= kTextureFormatCount) return nullptr;
    return &D3D().formats[size_t(index)].colorFormat;
}

// Never null, so the result does not tell whether a Z format has been chosen.
const PixelFormat* GetZBufferPixelFormat() {
    return &D3D().zFormat;
}

int ReturnZeroStub() {
    return 0;
}

}  // namespace vorn
