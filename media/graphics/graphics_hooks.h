// Ties the graph tables to the library's start-up and end.
#pragma once

namespace vorn {

// Fills the library hook that empties the graph and surface-data tables.
// Run before LibraryInit. The creation settings stay: the game may set them
// before the library starts.
void InstallGraphTableHooks();
// Fills the library hooks of the graphics system: its start, end and display
// restore, the graph-restore function and the surfaces restored after an
// inactive pause. Run before LibraryInit.
void InstallGraphicsSystemHooks();
// What that hook runs.
void ResetGraphicsTables();

}  // namespace vorn
