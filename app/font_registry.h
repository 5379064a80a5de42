// The game's own font files: every "*.ttf", then every "*.ttc" (any case)
// of a folder, registered for the run and removed again at its end.
#pragma once

#include <string>
#include <vector>

namespace vorn::app {

class FontRegistry {
  public:
    // Registers the folder's font files (UTF-8 folder); `prefix` goes before
    // each bare name in the list ("" or "Data\").
    void RegisterFolder(const std::string& folder, const std::string& prefix);
    // Removes every registered file, in registration order.
    void RemoveAll();
    // The names in registration order (CP932, as the list holds them).
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
    std::vector<std::string> paths_;  // UTF-8 files as registered
};

// The font files of a folder: the "*.ttf" then the "*.ttc" ones, each group
// sorted as Windows lists a folder (by upper-cased name).
std::vector<std::string> FontFilesIn(const std::string& folder);

}  // namespace vorn::app
