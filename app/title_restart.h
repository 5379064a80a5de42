// The title restart point: every per-play record built afresh over the one
// the run holds (construct, assign), so nothing of a played game survives a
// return to the title but the settings, the basic data, the fonts and the
// image caches.
#pragma once

namespace vorn::app {

// False when a database file is missing (its box has been shown and the
// program must end). `firstPass` is cleared; the databases are loaded again
// on every pass but the first.
bool TitleRestart(bool& firstPass);

// LoadGameDatabases, counted.
bool LoadGameDatabasesCounted();

}  // namespace vorn::app
