#include "game/scenario/scenario_files.h"

#include "media/media.h"
#include "platform/fs/fs.h"

namespace vorn {

std::optional<std::string> ScenarioDataPath(const std::string& relative) {
    // The path is "Data\" + relative, where a separator at the join counts
    // once, as Windows reads it: an empty folder name is "Data" itself.
    const size_t start = relative.find_first_not_of("\\/");
    if (start == std::string::npos) return std::string("Data");
    return fs::ConfineToFolder("Data", std::string_view(relative).substr(start));
}

StreamHandle OpenScenarioFile(const std::string& relative) {
    const std::optional<std::string> path = ScenarioDataPath(relative);
    return path ? FileReadOpen(path->c_str(), 0) : 0;
}

}  // namespace vorn
