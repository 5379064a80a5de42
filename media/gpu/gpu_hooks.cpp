#include "media/base/hooks.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_draw.h"
#include "media/graphics/graphics_platform.h"
#include "media/system/library.h"

namespace vorn {
namespace {

// A device that could not start with the library stays off for the run: the
// library then draws on memory surfaces, and a later screen-mode change
// keeps it that way instead of failing.
bool g_deviceRefused = false;

int StartDevice() {
    if (GetGraphicsPlatform().softwareRender) return 0;
    return InitDirect3D();
}

int StartDeviceWithLibrary() {
    g_deviceRefused = StartDevice() < 0;
    return g_deviceRefused ? -1 : 0;
}

void EndDevice() {
    EndDirect3D();
}

}  // namespace

int RestartDirect3D() {
    // During start-up the library starts the device itself once graphics run.
    if (GetLibraryInitializingFlag() || g_deviceRefused) return 0;
    return StartDevice();
}

void InstallGpuHooks() {
    g_deviceRefused = false;
    Hooks().initDirect3D = StartDeviceWithLibrary;
    Hooks().endDirect3D = EndDevice;
    InstallGpuStringHooks();
}

}  // namespace vorn
