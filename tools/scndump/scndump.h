// Parses one event file of a game folder, with the names of the folder's
// variable database, and prints what the parser made of it.
#pragma once

#include <string>

namespace vorn::scndump {

struct DumpResult {
    bool ok = false;      // false: the file could not be read (error says why)
    std::string text;     // UTF-8
    std::string error;    // UTF-8
    int reports = 0;      // error and message boxes shown while parsing
    int errors = 0;       // the error boxes among them
};

// `file` is relative to the game's "Data" folder (a leading "Data/" is
// dropped; "/" and "\" both separate), UTF-8.
DumpResult DumpScenarioFile(const std::string& gameFolder, const std::string& file);

// Lists the scenario folder `folder` (below "Data", UTF-8) as the game
// does, loads it slice by slice and prints the slices, the lists and every
// report.
DumpResult DumpScenarioFolder(const std::string& gameFolder, const std::string& folder);

}  // namespace vorn::scndump
