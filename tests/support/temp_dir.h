// A fresh folder per test, removed afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // UTF-8 on-disk path of the folder.
    const std::string& path() const { return path_; }
    // Writes a file below the folder (UTF-8 relative path, parents created).
    std::string Write(std::string_view relative, std::string_view content) const;
    // Writes `head`, then zeros up to `size` bytes in all, left a hole where
    // the file system allows: a large fixture costs neither memory nor disk.
    std::string WriteSized(std::string_view relative, std::string_view head, uint64_t size) const;
    std::string MakeDir(std::string_view relative) const;

private:
    std::string path_;
};

// Reads a whole file by its on-disk path; empty when missing.
std::string ReadFile(const std::string& path);

// How many times `part` stands in `text`, overlapping ones too (a log's
// lines, a standard error's reports).
size_t CountOf(const std::string& text, const std::string& part);

// Changes the current folder for the life of the scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string old_;
};

// Sets an environment variable (unsets it for a null value) for the life of
// the scope (child processes started meanwhile inherit it), then puts back
// what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace vorn::test
