/*
 * Loads a file into memory with its size settled first: the path is resolved and opened, fstat
 * gives the size, and a loop pulls stretches from a reader callback until that size or the cap is
 * reached. The status says how far the bytes can be taken for the whole file. The loop knows
 * nothing of descriptors, so another source can bring its own reader.
 */
#include "platform/fs/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "platform/fs/fs.h"

namespace vorn::fs {

WholeFile ReadWhole(int64_t size, uint64_t cap, OverCap over, const StretchReader& read) {
    WholeFile file;
    file.cap = cap;
    if (size < 0) return file;
    file.size = uint64_t(size);
    if (file.size > cap && over == OverCap::kRefuse) {
        file.status = WholeStatus::kOverCap;
        return file;
    }
    const size_t take = size_t(std::min(file.size, cap));
    try {
        file.bytes.reserve(take);
    } catch (const std::bad_alloc&) {
        file.status = WholeStatus::kNoMemory;
        return file;
    }
    uint8_t stretch[1 << 16];
    while (file.bytes.size() < take) {
        const size_t want = std::min(sizeof stretch, take - file.bytes.size());
        // A reader that claims more than it was asked for is held to `want`, so the insert stays
        // inside the stretch.
        const size_t got = std::min(read(stretch, want), want);
        if (got == 0) break;
        file.bytes.insert(file.bytes.end(), stretch, stretch + got);
    }
    // Short is tested first: of 100 bytes stated under a cap of 40, 30 read give kShort and 40
    // give kCut. An empty file is kWhole.
    file.status = file.bytes.size() < take ? WholeStatus::kShort
                  : take < file.size       ? WholeStatus::kCut
                                           : WholeStatus::kWhole;
    return file;
}

WholeFile ReadWholeFile(std::string_view path, uint64_t cap, OverCap over) {
    const std::optional<std::string> disk = Resolve(path);
    // Not blocking on a pipe in a file's place: it is no plain file.
    const int fd = disk ? ::open(disk->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) return {};
    WholeFile file;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        file = ReadWhole(st.st_size, cap, over, [fd](uint8_t* to, size_t want) -> size_t {
            for (;;) {
                const ssize_t n = ::read(fd, to, want);
                if (n >= 0) return size_t(n);
                // An interrupted read is tried again; another error answers 0, which ends the loop
                // as kShort.
                if (errno != EINTR) return 0;
            }
        });
    }
    ::close(fd);
    return file;
}

std::string OverCapReason(uint64_t size, uint64_t cap) {
    return "a file of " + std::to_string(size) + " bytes, larger than the " + std::to_string(cap >> 20) +
           " MB the player reads whole";
}

}  // namespace vorn::fs
