// Whether the names of a path to be written fit the file system that is to
// hold them: a write that fails for them would give no cause.
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/fs/fs.h"

namespace vorn::fs {
namespace {

// A limit of the file system holding an existing folder; nullopt when it
// sets none or cannot be asked.
std::optional<size_t> Limit(const std::string& folder, int which) {
    const long limit = ::pathconf(folder.c_str(), which);
    if (limit <= 0) return std::nullopt;
    return size_t(limit);
}

std::vector<std::string> DiskComponents(const std::string& disk) {
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= disk.size()) {
        size_t end = disk.find('/', begin);
        if (end == std::string::npos) end = disk.size();
        if (end > begin) parts.push_back(disk.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

}  // namespace

std::optional<NameTooLong> NameTooLongToWrite(std::string_view path) {
    const std::string disk = ResolveForWrite(path);
    const size_t suffix = kAtomicWriteSuffix.size();
    const bool absolute = !disk.empty() && disk.front() == '/';
    const std::vector<std::string> parts = DiskComponents(disk);
    // Folders not yet made go on the file system of the last one that is.
    std::string existing = absolute ? "/" : ".";
    std::string walked = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        walked += (walked.empty() || walked.back() == '/' ? "" : "/") + parts[i];
        const bool file = i + 1 == parts.size();
        struct stat st;
        if (!file && ::lstat(walked.c_str(), &st) == 0) {
            existing = walked;
            continue;
        }
        const std::optional<size_t> nameMax = Limit(existing, _PC_NAME_MAX);
        if (!nameMax) continue;
        const size_t room = file ? (*nameMax > suffix ? *nameMax - suffix : 0) : *nameMax;
        if (parts[i].size() > room) return NameTooLong{DiskToCp932(parts[i]), false, parts[i].size(), room};
    }
    // The temporary file's path, with its NUL, within the longest path.
    if (const std::optional<size_t> pathMax = Limit(existing, _PC_PATH_MAX)) {
        const size_t room = *pathMax > suffix + 1 ? *pathMax - suffix - 1 : 0;
        if (disk.size() > room) return NameTooLong{DiskToCp932(disk), true, disk.size(), room};
    }
    return std::nullopt;
}

}  // namespace vorn::fs
