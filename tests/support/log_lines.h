// A log file ("Log.txt") read line by line, as a person reads it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vorn::test {

// Whether `line` stands in the log exactly once as a whole line (after its
// time stamp, ended by its CR LF) with no empty line after it.
testing::AssertionResult StandsOnceAsALogLine(const std::string& log, const std::string& line);

}  // namespace vorn::test
