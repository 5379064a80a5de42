/*
 * Watches one path through inotify: the constructor registers for open and read events, and
 * Touched() empties the event queue and remembers in `touched_` that something arrived, so later
 * calls still report it.
 */
#include "tests/support/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace vorn::test {

FileAccessWatch::FileAccessWatch(const std::string& path) {
    // Non-blocking, so that the read in Touched() fails on an empty queue and ends the loop
    // instead of waiting for an event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
}

FileAccessWatch::~FileAccessWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileAccessWatch::Touched() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            touched_ = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return touched_;  // nothing more pending
    }
}

}  // namespace vorn::test
