// Notices whether a file was opened or read by any process while it was
// watched (inotify), so that a test can show that nothing reached it.
#pragma once

#include <string>

namespace vorn::test {

class FileAccessWatch {
public:
    // The file must exist.
    explicit FileAccessWatch(const std::string& path);
    ~FileAccessWatch();
    FileAccessWatch(const FileAccessWatch&) = delete;
    FileAccessWatch& operator=(const FileAccessWatch&) = delete;

    bool ok() const { return watch_ >= 0; }
    // Whether the file was opened or read since the watch began.
    bool Touched();

private:
    int fd_ = -1;
    int watch_ = -1;
    bool touched_ = false;
};

}  // namespace vorn::test
