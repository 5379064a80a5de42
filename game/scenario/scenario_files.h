// Scenario files are named by game data (folder names, list lines, file
// names in variables): every such name goes through one check that keeps it
// inside the game's "Data" folder before anything is opened or listed.
#pragma once

#include <optional>
#include <string>

#include "media/file/file.h"

namespace vorn {

// "Data\" + relative when the name stays inside "Data"; nothing when it
// leaves it (a "..", a drive, an embedded NUL). Separators at the join count
// once, so "" and "\Dungeon" are "Data" and "Data\Dungeon".
std::optional<std::string> ScenarioDataPath(const std::string& relative);

// Opens "Data\" + relative for reading; 0 when the name leaves "Data" or the
// file cannot be opened.
StreamHandle OpenScenarioFile(const std::string& relative);

}  // namespace vorn
