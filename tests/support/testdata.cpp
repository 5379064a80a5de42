/*
 * Finds the shared test data relative to the source folder, which VORN_SOURCE_DIR names and is
 * otherwise the current folder; a failed lookup counts as missing.
 */
#include "tests/support/testdata.h"

#include <cstdlib>
#include <filesystem>

namespace vorn::test {

std::string SourceDir() {
    const char* s = std::getenv("VORN_SOURCE_DIR");
    return s ? s : ".";
}

std::optional<std::string> TestDataDir() {
    std::filesystem::path p = std::filesystem::path(SourceDir()) / ".." / "shared" / "testdata";
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) return std::nullopt;
    return std::filesystem::weakly_canonical(p, ec).string();
}

}  // namespace vorn::test
