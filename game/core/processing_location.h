// The processing-location line of the error box: which event or common event
// is running, and where. The interpreter publishes the three numbers before
// each command it executes; a parallel one publishes them too.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

struct ProcessingLocation {
    int32_t mapEvent = 0;
    int32_t commonEvent = 0;
    int32_t line = 0;
};

// The run's one published location.
inline ProcessingLocation CurrentProcessingLocation;

// CP932.
std::string GetProcessingLocationText();

}  // namespace vorn
