// The check the program runs once its installers have filled the seams
// between the subsystems: every service slot, hook, module member and
// command handler must be there, or the program does not start.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vorn::app {

// The name of every seam left empty, in a fixed order; empty when all are
// filled.
std::vector<std::string> EmptySeams();

// Writes one line per empty seam to `out`; true when there was one (the
// program then ends with status 1).
bool RefuseEmptySeams(std::FILE* out);

}  // namespace vorn::app
