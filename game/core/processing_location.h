// The processing-location line of the error box: which event or common event
// is running, and where. The interpreter installs the source that builds it;
// until then, and in tests that install nothing, the line is empty.
#pragma once

#include <functional>
#include <string>

namespace vorn {

// CP932.
std::string GetProcessingLocationText();

using ProcessingLocationSource = std::function<std::string()>;
// Installs the source (an empty one restores the empty line) and returns the
// one it replaces.
ProcessingLocationSource SetProcessingLocationSource(ProcessingLocationSource source);

}  // namespace vorn
