// Checks a dump's text holds each expected line.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vorn::test {

inline void ExpectLines(const std::string& out, std::initializer_list<const char*> lines) {
    for (const char* expected : lines)
        EXPECT_NE(out.find(expected), std::string::npos) << "missing: " << expected << "\n" << out;
}

}  // namespace vorn::test
