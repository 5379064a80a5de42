// A private folder for fuzz targets that must read real files, removed when
// the process exits, and a whole-file writer into it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorn::fuzz {

// One folder per process, named after the target.
inline const std::string& ScratchFolder(const char* name) {
    static const std::string path = [name] {
        std::string tmpl = std::string("/tmp/vorn-fuzz-") + name + "-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        static std::string removeAtExit;
        removeAtExit = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return tmpl;
    }();
    return path;
}

inline void WriteScratchFile(const std::string& path, const uint8_t* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) std::abort();
        data += n;
        size -= size_t(n);
    }
    ::close(fd);
}

}  // namespace vorn::fuzz
