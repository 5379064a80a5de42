// Hands the pictures to the rest of the game: the frame step, the variable
// operation, the map's bands and the restore after a device loss.
#pragma once

namespace vorn {

// Fills the game core's picture seam with the run's picture list.
void InstallPictureServices();

}  // namespace vorn
