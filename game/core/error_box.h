// The error box: mistakes in game data are reported in three lines, after
// which the caller goes on with a safe value.
//
// The box drawn in the game window comes later; until then, and in tests,
// each report goes to the installed sink. The default sink writes the lines
// to the log and to standard error.
#pragma once

#include <functional>
#include <string>

namespace vorn {

// Lines are CP932; callers pass an empty string for a line they do not need.
void ShowErrorBox(const std::string& line1, const std::string& line2, const std::string& line3);

using ErrorBoxSink =
    std::function<void(const std::string& line1, const std::string& line2, const std::string& line3)>;
// Installs the sink (an empty one restores the default) and returns the one
// it replaces.
ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink);

}  // namespace vorn
