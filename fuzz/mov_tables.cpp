// The walk over a movie file's atoms over arbitrary bytes: it ends without a
// fault, and reads the file on disk exactly as the same bytes in memory,
// to the same verdict and reason.
#include "platform/video/mov_tables.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    std::string inMemory, onDisk;
    const bool fits = video::MovTablesFit({data, size}, &inMemory);
    char name[] = "/tmp/vorn-fuzz-mov-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        if (video::MovTablesFit(fd, &onDisk) != fits || (!fits && onDisk != inMemory)) std::abort();
    }
    ::close(fd);
    ::unlink(name);
    return 0;
}
