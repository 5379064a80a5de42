/*
 * Wraps the screen layer's Body functions for outside callers by running each under the library
 * lock through Locked. SetUseDirectDrawFlag differs: it writes the screen state itself, then takes
 * the lock in one of two branches.
 */
#include "media/screen/entries.h"

#include "media/base/lock.h"
#include "media/screen/draw_2d.h"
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
        // Turning DirectDraw off also switches to software rendering. Turning it on makes no
        // matching call, so hardware rendering has to be asked for through
        // SetUseHardwareRenderFlag.
        SetUseHardwareRenderFlagBody(0);
    }
    return 0;
}

const PixelFormatDesc* GetScreenPixelFormat() {
    return Locked(GetScreenPixelFormatBody);
}

uint32_t GetColorCode(int red, int green, int blue) {
    return Locked(GetColorCodeBody, red, green, blue);
}

int FlipScreen() {
    return Locked(FlipScreenBody);
}

int TransferBackScreenToWindow() {
    return Locked(TransferBackScreenToWindowBody);
}

int SaveDrawScreenToFile(int x1, int y1, int x2, int y2, const char* fileName, int option) {
    // PNG at zlib's default level; the quality is JPEG's alone.
    return Locked(SaveDrawScreenToFileBody, x1, y1, x2, y2, fileName, 2, 80, option, -1);
}

}  // namespace vorn
