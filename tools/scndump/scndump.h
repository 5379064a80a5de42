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
};

// `file` is relative to the game's "Data" folder (a leading "Data/" is
// dropped; "/" and "\" both separate), UTF-8.
DumpResult DumpScenarioFile(const std::string& gameFolder, const std::string& file);

}  // namespace vorn::scndump
