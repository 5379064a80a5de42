// The path's surfaces, and release and restore after the display device
// was lost.
#include "media/base/log.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw_inputs.h"

namespace vorn {

int CreateGpuSurface(const d3d::SurfaceDesc& desc) {
    Direct3DState& s = D3D();
    if (!s.object) return 0;
    int id = s.object->CreateSurface(desc);
    if (id) s.surfaces.insert(id);
    return id;
}

void ReleaseGpuSurface(int id) {
    Direct3DState& s = D3D();
    if (!s.surfaces.erase(id) || !s.object) return;
    // A device must not draw from a surface that is gone.
    for (int i = 0; i < kDeviceRecordCount; ++i) {
        Direct3DDeviceRecord* r = UsedDevice(i);
        if (!r) continue;
        if (r->stageTexture == id) SetDeviceStageTexture(i, 0);
        if (r->blendTexture == id) SetDeviceBlendTexture(i, -1, 0, -1);
        for (auto& stage : r->stages)
            if (stage.texture == id) {
                if (r->device) r->device->SetTexture(int(&stage - r->stages), 0);
                stage.texture = 0;
            }
    }
    s.object->ReleaseSurface(id);
}

void DeleteAllSurfaces3D() {
    Direct3DState& s = D3D();
    while (!s.surfaces.empty()) ReleaseGpuSurface(*s.surfaces.begin());
}

int ReleaseDirect3DObject() {
    Direct3DState& s = D3D();
    if (!s.initialised) return -1;
    DeleteDirect3DDevice(s.currentDevice);
    Log("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n");
    if (s.object) {
        // The adapter stays open: it holds the surfaces' pixels, as the
        // memory-surface layer does across the rebuild.
        s.object = nullptr;
        Log("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n");
    } else {
        Log("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n");
    }
    return 0;
}

int CreateDirect3DObject() {
    Direct3DState& s = D3D();
    if (!s.initialised) return 0;
    Log("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
    if (s.object) {
        Log("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されています\n");
        return 0;
    }
    d3d::Adapter& adapter = d3d::Current();
    if (!adapter.IsOpen()) {
        Log("Direct3Dオブジェクトの作成に失敗しました\n");
        return -1;
    }
    s.object = &adapter;
    Log("Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n");
    if (s.drawTarget && adapter.IsLost(s.drawTarget)) adapter.Restore(s.drawTarget);
    if (Direct3DDeviceRecord* r = UsedDevice(s.currentDevice)) {
        r->defaultTarget = s.drawTarget;
        r->currentTarget = s.drawTarget;
    }
    const int result = RestoreDirect3DDevice(s.currentDevice);
    // The screen made a new back surface: the device's picture reaches it
    // only through a mirror attached to it.
    AttachBackScreenMirror();
    return result;
}

int RestoreDirect3DDevice(int index) {
    Direct3DState& s = D3D();
    Direct3DDeviceRecord* r = UsedDevice(index);
    if (!s.object || !r) return -1;
    if (r->device && !r->device->IsLost()) return 0;
    r->device.reset();
    Log("３Ｄデバイスを作成します... ");
    if (s.object->IsLost(r->defaultTarget)) s.object->Restore(r->defaultTarget);
    r->device = s.object->CreateDevice(s.chosen.kind, r->defaultTarget);
    if (!r->device) {
        Log("３Ｄデバイスの作成に失敗しました\n");
        return -1;
    }
    r->device->SetRenderState(d3d::kRsDitherEnable, 0);
    Log("３Ｄデバイスの作成に成功しました\n");
    r->force = 1;
    if (r->currentTarget && r->currentTarget != r->defaultTarget) {
        if (s.object->IsLost(r->currentTarget)) s.object->Restore(r->currentTarget);
        SetDeviceRenderTarget(index, r->currentTarget);
    }
    r->stageTexture = 0;
    r->pendingCount = 0;
    r->blendDirty = 1;
    SetCullState(index, r->cull);
    SetDeviceFilter(index, r->filter);
    SetColorKeyEnableState(index, r->colorKeyEnable);
    const GpuDrawInputs& in = GetGpuDrawInputs();
    SetDirect3DViewport(in.areaLeft, in.areaTop, in.areaRight, in.areaBottom);
    ReapplyDeviceState(index);
    ApplyDeviceBlendState(index);
    // Every texture of the path comes back with its pixels and colour key.
    for (int id : s.surfaces)
        if (s.object->IsLost(id)) s.object->Restore(id);
    r->force = 0;
    return 0;
}

}  // namespace vorn
