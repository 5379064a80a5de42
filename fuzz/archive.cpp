// Opens arbitrary bytes as the archive "Data.vorn" and reads every entry it
// lists: synchronously, asynchronously and from the in-memory image.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/file/archive.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "fuzz/support/scratch.h"

namespace {

// Seeds are made with this key (mkarc --key FuzzKey).
constexpr const char* kKey = "FuzzKey";
constexpr size_t kMaxInput = 1 << 16;
constexpr int kMaxDepth = 6;
constexpr int kMaxEntries = 400;

const std::string& Folder() { return vorn::fuzz::ScratchFolder("archive"); }

// Reads a file whole; the bytes read, or -1 when it does not open.
int64_t ReadWhole(const std::string& path, int async) {
    vorn::StreamHandle h = vorn::FileReadOpenBody(path.c_str(), 0, 1, async);
    if (!h) return -1;
    const vorn::StreamOps& ops = *vorn::GetFileStreamOps();
    char buffer[4096];
    int64_t total = 0;
    size_t n;
    while ((n = vorn::StreamReadBytes(ops, h, buffer, sizeof buffer)) > 0) total += int64_t(n);
    if (vorn::FileFuncSeek(h, 0, 2) != 0) std::abort();
    const int64_t size = vorn::FileFuncTell(h);
    // Synchronously every byte the file reports arrives.
    if (!async && size != total) std::abort();
    if (vorn::FileReadCloseBody(h) != 0) std::abort();
    return total;
}

void ReadTree(const std::string& path, int depth, int* budget, int async) {
    vorn::FileInfo info;
    vorn::FindHandle f = vorn::FileFuncFindFirst((path + "\\*").c_str(), &info);
    if (f == -1) return;
    do {
        if (--*budget < 0) break;
        const std::string name = info.name;
        // A name that would fold the path could lead out to the file system.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
            continue;
        const std::string inner = path + "\\" + name;
        if (info.directory) {
            if (depth < kMaxDepth) ReadTree(inner, depth + 1, budget, async);
        } else {
            ReadWhole(inner, async);
        }
    } while (vorn::FileFuncFindNext(f, &info) == 0);
    if (vorn::FileFuncFindClose(f) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string archive = Folder() + "/Data.vorn";
    vorn::fuzz::WriteScratchFile(archive, data, size);
    vorn::ArcInitialize();
    vorn::ArcSetExtension("vorn");
    vorn::ArcSetKeyString(kKey);
    const std::string root = Folder() + "/Data";
    for (int async : {0, 1}) {
        int budget = kMaxEntries;
        ReadTree(root, 0, &budget, async);
    }
    ReadWhole(root + "\\A\\B\\c.bin", 0);
    if (vorn::ArcLoadArchiveToMemory(archive.c_str(), 1) == 0) {
        int budget = kMaxEntries;
        ReadTree(root, 0, &budget, 0);
    }
    vorn::ArcInitialize();
    return 0;
}
