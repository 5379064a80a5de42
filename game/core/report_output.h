// Where reports go while no box can show them.
#pragma once

#include <initializer_list>
#include <string>

namespace vorn {

// Writes the non-empty CP932 lines to the log and, as UTF-8, to standard
// error under the given heading.
void ReportToLogAndStderr(const char* heading, std::initializer_list<std::string> lines);

}  // namespace vorn
