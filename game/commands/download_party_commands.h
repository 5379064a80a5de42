// Commands 260 (internet download) and 270 (party members).
#pragma once

namespace vorn {

void InstallDownloadAndPartyCommands();

}  // namespace vorn
