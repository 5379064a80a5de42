// The save-data commands 220, 221 and 222.
#pragma once

namespace vorn {

void InstallSaveCommands();

}  // namespace vorn
