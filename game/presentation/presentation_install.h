// Puts the coded text, the message fonts and the icons behind the game
// core's presentation services.
#pragma once

namespace vorn {

void InstallPresentationServices();

}  // namespace vorn
