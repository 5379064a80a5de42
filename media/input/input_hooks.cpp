/*
 * Fills the library's hook table with the input and key-string functions, so that code holding
 * only the table can reach them. Captureless lambdas adapt EndDirectInput, whose result is
 * dropped, and ProcessKeyInput. Installing again stores the same functions.
 */
#include "media/input/input_hooks.h"

#include "media/base/hooks.h"
#include "media/input/input.h"
#include "media/input/key_input.h"

namespace vorn {

void InstallInputHooks() {
    LibraryHooks& h = Hooks();
    h.initInput = InitDirectInput;
    h.endInput = [] { EndDirectInput(); };
    h.initKeyInput = InitKeyInput;
    h.endKeyInput = EndKeyInput;
    h.padEffectStep = UpdateJoypadEffects;
    h.keyInputStep = [] { ProcessKeyInput(); };
    h.putKeyInputChar = PutKeyInputChar;
    h.inputMethodMessage = KeyInputIMEMessage;
    h.markInputMethodRestore = MarkIMERestore;
    h.setInputCooperation = SetInputCooperation;
    h.applyPadEffects = ApplyJoypadEffects;
    h.setKeyStateException = SetKeyStateExceptionFlag;
}

}  // namespace vorn
