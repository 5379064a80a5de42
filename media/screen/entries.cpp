#include "media/screen/entries.h"

#include "media/base/lock.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"

namespace vorn {

int SetScreenMode(int width, int height, int colorBits, int refreshRate) {
    return Locked(SetScreenModeBody, width, height, colorBits, refreshRate);
}

int SetUseHardwareRenderFlag(int flag) {
    return Locked(SetUseHardwareRenderFlagBody, flag);
}

int SetUseDirectDrawFlag(int flag) {
    Screen().noDirectDraw = flag ? 0 : 1;
    if (flag) {
        LibraryLockScope lock;
        PublishScreenPlatform();
    } else {
        // The switch may rebuild a running screen, which needs the lock.
        LibraryLockScope lock;
        SetUseHardwareRenderFlagBody(0);
        if (Neighbours().setUse3D) Neighbours().setUse3D(0);
        if (Neighbours().setSystemMemGraphs) Neighbours().setSystemMemGraphs(0);
    }
    return 0;
}

const PixelFormatDesc* GetScreenPixelFormat() {
    return Locked(GetScreenPixelFormatBody);
}

uint32_t GetColorCode(int red, int green, int blue) {
    return Locked(GetColorCodeBody, red, green, blue);
}

}  // namespace vorn
