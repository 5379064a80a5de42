// The game's seams filled by the player's own installers, as vorn-player
// fills them before it starts.
#pragma once

namespace vorn::bench {

// Installs every subsystem once per program; a seam still empty afterwards
// ends the program with its name, as it ends the player.
void InstallPlayerSeams();

}  // namespace vorn::bench
