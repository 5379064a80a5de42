// Reads arbitrary file contents line by line, as the scenario and icon-list
// readers do: first byte = buffer size and reading mode, the rest = the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/scratch.h"
#include "media/media.h"

namespace {
const std::string& FilePath() {
    static const std::string path = vorn::fuzz::ScratchFolder("lines") + "/lines.txt";
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int bufferSize = 2 + (data[0] & 0x3F);
    const int async = (data[0] >> 6) & 1;
    const bool eofLoop = (data[0] >> 7) & 1;
    vorn::fuzz::WriteScratchFile(FilePath(), data + 1, size - 1);
    const size_t fileSize = size - 1;

    vorn::StreamHandle h = vorn::FileReadOpen(FilePath().c_str(), async);
    if (h == 0) std::abort();
    std::vector<char> buffer(size_t(bufferSize) + 1, '\x7F');
    size_t consumed = 0, rounds = 0;
    for (;;) {
        if (eofLoop && vorn::FileReadEof(h)) break;
        int n = vorn::FileReadLine(buffer.data(), bufferSize, h);
        if (n == -1) break;
        // A line fits the buffer, is terminated, and nothing is written past it.
        if (n < 0 || n >= bufferSize || buffer[size_t(n)] != 0) std::abort();
        if (buffer[size_t(bufferSize)] != '\x7F') std::abort();
        consumed += size_t(n);
        // Every call moves on: never more calls than bytes.
        if (++rounds > fileSize) std::abort();
    }
    if (consumed > fileSize) std::abort();
    if (!vorn::FileReadEof(h)) std::abort();
    vorn::FileReadClose(h);
    return 0;
}
