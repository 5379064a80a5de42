// Ties input and key-string input to the library's start-up, end, message
// step and window procedure.
#pragma once

namespace vorn {

// Fills the input and key-input slots of the library hooks. Run before
// LibraryInit.
void InstallInputHooks();

}  // namespace vorn
