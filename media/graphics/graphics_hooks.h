// Ties the graph tables to the library's start-up and end.
#pragma once

namespace vorn {

// Fills the library hook that empties the graph and surface-data tables and
// puts the creation settings back to their start values. Run before
// LibraryInit.
void InstallGraphTableHooks();
// What that hook runs.
void ResetGraphicsTables();

}  // namespace vorn
