#include "media/base/hooks.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/graphics/graphics_platform.h"

namespace vorn {
namespace {

int StartDevice() {
    if (GetGraphicsPlatform().softwareRender) return 0;
    return InitDirect3D();
}

void EndDevice() {
    EndDirect3D();
}

}  // namespace

void InstallGpuHooks() {
    Hooks().initDirect3D = StartDevice;
    Hooks().endDirect3D = EndDevice;
    InstallGpuStringHooks();
}

}  // namespace vorn
