// The command-line convention of every tool and of the player: --help prints
// the usage on standard output and exits 0, a usage error prints it on
// standard error and exits 2, a failure of the work exits 1. An input that
// cannot be read is named with the system's reason before any format is
// guessed, so the message says what actually went wrong.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vorn::cli {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

inline bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

enum class Input { kFile, kFolder };

// Empty when the path can be read as the given kind; otherwise "PATH: reason".
inline std::string CannotRead(const std::string& path, Input kind = Input::kFile) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
    const bool folder = S_ISDIR(st.st_mode);
    if (kind == Input::kFolder) {
        if (!folder) return path + ": not a folder";
        if (::access(path.c_str(), R_OK | X_OK) != 0) return path + ": " + std::strerror(errno);
        return "";
    }
    if (folder) return path + ": a folder, not a file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return path + ": " + std::strerror(errno);
    ::close(fd);
    return "";
}

// "PATH: cannot be written", with the system's reason when the failed call
// left one (callers clear errno before they try).
inline std::string CannotWrite(const std::string& path, int error = errno) {
    std::string why = path + ": cannot be written";
    if (error != 0) why += std::string(" (") + std::strerror(error) + ")";
    return why;
}

}  // namespace vorn::cli
