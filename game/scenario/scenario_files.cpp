/*
 * Resolves paths under the "Data" folder and opens them for reading; a path that does not resolve
 * gives stream 0 without an open attempt.
 */
#include "game/scenario/scenario_files.h"

#include "media/media.h"
#include "platform/fs/fs.h"

namespace vorn {

std::optional<std::string> ScenarioDataPath(const std::string& relative) {
    return fs::JoinInsideFolder("Data", relative);
}

StreamHandle OpenScenarioFile(const std::string& relative) {
    const std::optional<std::string> path = ScenarioDataPath(relative);
    return path ? FileReadOpen(path->c_str(), 0) : 0;
}

}  // namespace vorn
