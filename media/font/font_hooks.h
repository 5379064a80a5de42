// Ties the font table to the library's start-up and end.
#pragma once

namespace vorn {

// Fills the library hook that empties the font table. Run before
// LibraryInit.
void InstallFontTableHooks();

}  // namespace vorn
