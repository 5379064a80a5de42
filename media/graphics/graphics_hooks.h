// Ties the graph tables to the library's start-up and end.
#pragma once

namespace vorn {

// Fills the library hook that empties the graph and surface-data tables.
// Run before LibraryInit. The creation settings stay: the game may set them
// before the library starts.
void InstallGraphTableHooks();
// What that hook runs.
void ResetGraphicsTables();

}  // namespace vorn
