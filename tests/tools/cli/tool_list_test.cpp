// The tools README describes are the programs under tools/, and
// scripts/play builds them all.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

// The names of README's list of tools: its items "- `NAME ...`".
std::set<std::string> DescribedTools(const std::string& readme) {
    const std::string intro = "The tools below are built by `scripts/play`";
    size_t at = readme.find(intro);
    if (at == std::string::npos) return {};
    const size_t end = readme.find("\n\n", readme.find("\n- `", at));
    std::set<std::string> names;
    for (at = readme.find("\n- `", at); at < end; at = readme.find("\n- `", at + 1)) {
        const size_t start = at + 4;
        names.insert(readme.substr(start, readme.find_first_of(" `", start) - start));
    }
    return names;
}

// The targets of the line of the script that builds.
std::set<std::string> BuiltTargets(const std::string& script) {
    std::istringstream lines(script);
    std::set<std::string> targets;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("cmake --build") == std::string::npos) continue;
        const size_t at = line.find("--target");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 8));
        for (std::string w; words >> w;) targets.insert(w);
    }
    return targets;
}

TEST(ToolList, ScriptsPlayBuildsEveryToolTheReadmeDescribes) {
    const std::string source = VORN_PROJECT_SOURCE;
    std::set<std::string> programs;
    std::istringstream list(VORN_TOOLS);
    for (std::string t; std::getline(list, t, ',');) programs.insert(t);
    EXPECT_TRUE(programs.count("textshot")) << VORN_TOOLS;
    EXPECT_EQ(DescribedTools(test::ReadFile(source + "/README.md")), programs);
    const std::set<std::string> built = BuiltTargets(test::ReadFile(source + "/scripts/play"));
    EXPECT_TRUE(built.count("vorn-player"));
    EXPECT_TRUE(built.count("vorn-tools")) << "the target of every program under tools/";
}

}  // namespace
}  // namespace vorn
