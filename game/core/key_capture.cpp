/*
 * Turns the first key or pad button found down into a code, reading the devices afresh on each
 * call. Both scans go upward and pass their find to Captured, which compares it with the caller's
 * memory to hold back a press already reported. The memory holds a bare scan code for keys and the
 * 301-based code for pads.
 */
#include "game/core/key_capture.h"

#include "game/core/input_devices.h"
#include "game/core/input_state.h"

namespace vorn {
namespace {

bool Ignored(int scan) {
    switch (scan) {
        case kScanReturn:
        case kScanEscape:
        case kScanLeftShift:
        case kScanRightShift:
        case kScanBackspace:
        case kScanSpace:
            return true;
        default:
            return false;
    }
}

// A found key or button: 0 when the memory says it is the same press.
int Captured(int remembered, int result, bool firstPress, int& memory) {
    // For scan 30, a firstPress call returns 130 and stores 30; hold calls then give 0 while 30 is
    // still the first key found.
    if (memory == remembered) return 0;
    memory = firstPress ? remembered : 0;
    return result;
}

}  // namespace

int CaptureKeyboardKey(bool firstPress, bool hold, int& memory) {
    if (firstPress) memory = 0;
    KeyBuffer keys{};
    CurrentInputDevices().ReadKeys(keys);
    for (int scan = 2; scan <= 124; ++scan) {
        if (!keys[scan] || Ignored(scan)) continue;
        if (!firstPress && !hold) return scan + 100;
        return Captured(scan, scan + 100, firstPress, memory);
    }
    if (keys[kScanRightCtrl]) return 157;
    memory = 0;
    return 0;
}

int CapturePadButton(bool firstPress, bool hold, int& memory) {
    if (!firstPress && !hold) memory = 0;
    const int pad = CurrentInputDevices().Pad();
    for (int button = 0; button < 15; ++button) {
        if (!(pad & (0x10 << button))) continue;
        const int code = 301 + button;
        return Captured(code, code, firstPress, memory);
    }
    memory = 0;
    return 0;
}

}  // namespace vorn
