/*
 * Forwards the game's keyboard, mouse, pad and key-string calls to their bodies through Locked,
 * handing arguments and results on unchanged. The bodies hold the range checks and the input
 * state; nothing is kept here. WaitKey has no body: it polls through the public entries, so the
 * lock is taken anew for each CheckHitKeyAll.
 */
#include "media/input/entries.h"

#include "media/base/lock.h"
#include "media/input/input.h"
#include "media/input/key_input.h"
#include "media/input/key_input_draw.h"
#include "media/system/entries.h"
#include "platform/clock/clock.h"

namespace vorn {

int GetMouseInput() { return Locked(GetMouseInputBody); }
int CheckHitKeyAll(int flags) { return Locked(CheckHitKeyAllBody, flags); }
int CheckHitKey(int keyCode) { return Locked(CheckHitKeyBody, keyCode); }
int GetHitKeyStateAll(char* buffer) { return Locked(GetHitKeyStateAllBody, buffer); }
int GetJoypadInputState(int inputType) { return Locked(GetJoypadInputStateBody, inputType); }
int SetJoypadInputToKeyInput(int inputType, int input, int key1, int key2, int key3, int key4) {
    return Locked(SetJoypadInputToKeyInputBody, inputType, input, key1, key2, key3, key4);
}

// Holds no lock while it sleeps, so the message thread keeps running.
int WaitKey() {
    while (ProcessMessage() == 0 && CheckHitKeyAll(7) != 0) clock::SleepMilliseconds(1);
    // The first loop has let held keys go, so the press that ended an earlier wait cannot end this
    // one. A nonzero ProcessMessage leaves either loop, and leaving this one that way gives 0.
    while (ProcessMessage() == 0) {
        int r = CheckHitKeyAll(7);
        if (r != 0) return r;
        clock::SleepMilliseconds(1);
    }
    return 0;
}

int SetKeyInputStringColor(uint64_t c1, uint64_t c2, uint64_t c3, uint64_t c4, uint64_t c5,
                           uint64_t c6, uint64_t c7, uint64_t c8, uint64_t c9, uint64_t c10,
                           uint64_t c11, uint64_t c12) {
    // The body gets the colours by position, so the array must keep the parameter order. It lives
    // only for the length of this call.
    const uint64_t colors[kKeyInputColors] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12};
    return Locked([&] { return SetKeyInputStringColorBody(colors); });
}

int MakeKeyInput(int maxLength, int cancelAllowed, int singleByteOnly, int digitsOnly) {
    return Locked(MakeKeyInputBody, maxLength, cancelAllowed, singleByteOnly, digitsOnly);
}
int DeleteKeyInput(int handle) { return Locked(DeleteKeyInputBody, handle); }
int SetActiveKeyInput(int handle) { return Locked(SetActiveKeyInputBody, handle); }
int CheckKeyInput(int handle) { return Locked(CheckKeyInputBody, handle); }
int DrawKeyInputString(int x, int y, int handle) {
    return Locked(DrawKeyInputStringBody, x, y, handle);
}
int GetKeyInputString(char* buffer, int handle) {
    return Locked(GetKeyInputStringBody, buffer, handle);
}

}  // namespace vorn
