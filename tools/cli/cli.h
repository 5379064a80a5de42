// The command-line convention of every tool and of the player: --help prints
// the usage on standard output and exits 0, a usage error prints it on
// standard error and exits 2, a failure of the work exits 1. An input that
// cannot be read is named with the system's reason before any format is
// guessed, so the message says what actually went wrong. Every name a tool
// prints shows its control bytes as '?', as the player's standard error does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace vorn::cli {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

inline bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// A path or word of the command line (UTF-8, or whatever bytes the file
// system holds) as a tool prints it: a file named with a terminal's escape
// sequence cannot steer the terminal it is named on.
inline std::string Shown(std::string_view name) { return text::PrintableUtf8Line(name); }

// A usage error: the reason (which may quote an argument) and the usage on
// standard error.
inline int UsageError(const char* tool, const std::string& why, const char* usage) {
    std::fprintf(stderr, "%s: %s\n%s", tool, Shown(why).c_str(), usage);
    return kUsage;
}

// The command line of a tool whose options are switches, or take the
// argument after them (`valued`): the positional arguments, the switches
// given and the value of each valued option (the last one given). Options
// are read before the first positional argument only when a later one may
// start with a dash (a text). Empty when the tool ends at once (--help, a
// usage error), with the exit status in *status.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::string> switches;
    std::map<std::string, std::string, std::less<>> values;
};
inline std::optional<Arguments> ReadArguments(int argc, char** argv, const char* tool, const char* usage,
                                              std::initializer_list<std::string_view> switches, int* status,
                                              bool optionsFirst = false,
                                              std::initializer_list<std::string_view> valued = {}) {
    Arguments args;
    const auto among = [](std::initializer_list<std::string_view> names, const std::string& arg) {
        for (std::string_view name : names)
            if (arg == name) return true;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool option = arg.size() > 1 && arg[0] == '-' && (!optionsFirst || args.positional.empty());
        if (option && IsHelp(arg)) {
            std::fputs(usage, stdout);
            *status = kOk;
            return std::nullopt;
        }
        if (option && among(valued, arg)) {
            if (i + 1 >= argc) {
                *status = UsageError(tool, arg + " takes a value", usage);
                return std::nullopt;
            }
            args.values[arg] = argv[++i];
        } else if (option && among(switches, arg)) {
            args.switches.push_back(arg);
        } else if (option) {
            *status = UsageError(tool, "unknown option " + arg, usage);
            return std::nullopt;
        } else {
            args.positional.push_back(arg);
        }
    }
    return args;
}

enum class Input { kFile, kFolder };

// Empty when the path can be read as the given kind; otherwise "PATH: reason"
// (the path as Shown).
inline std::string CannotRead(const std::string& path, Input kind = Input::kFile) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Shown(path) + ": " + std::strerror(errno);
    const bool folder = S_ISDIR(st.st_mode);
    if (kind == Input::kFolder) {
        if (!folder) return Shown(path) + ": not a folder";
        if (::access(path.c_str(), R_OK | X_OK) != 0) return Shown(path) + ": " + std::strerror(errno);
        return "";
    }
    if (folder) return Shown(path) + ": a folder, not a file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Shown(path) + ": " + std::strerror(errno);
    ::close(fd);
    return "";
}

// "PATH: cannot be written" (the path as Shown), with the system's reason
// when the failed call left one (callers clear errno before they try).
inline std::string CannotWrite(const std::string& path, int error = errno) {
    std::string why = Shown(path) + ": cannot be written";
    if (error != 0) why += std::string(" (") + std::strerror(error) + ")";
    return why;
}

}  // namespace vorn::cli
