// README's quoted texts (messages, file names, keys) stay whole on one line:
// a reader who searches for a whole message finds it, and a renderer puts
// no space inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

TEST(Readme, QuotedTextsStayOnOneLine) {
    const std::string readme = test::ReadFile(std::string(VORN_PROJECT_SOURCE) + "/README.md");
    ASSERT_FALSE(readme.empty());
    const size_t quotes = size_t(std::count(readme.begin(), readme.end(), '"'));
    ASSERT_EQ(quotes % 2, 0u) << "a quote left open";
    for (size_t open = readme.find('"'); open != std::string::npos; open = readme.find('"', open + 1)) {
        const size_t close = readme.find('"', open + 1);
        ASSERT_NE(close, std::string::npos);
        const std::string quoted = readme.substr(open, close - open + 1);
        const auto line = 1 + std::count(readme.begin(), readme.begin() + std::ptrdiff_t(open), '\n');
        EXPECT_EQ(quoted.find('\n'), std::string::npos) << "README line " << line << ": " << quoted;
        open = close;
    }
}

}  // namespace
}  // namespace vorn
