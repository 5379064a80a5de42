// Feeds arbitrary bytes as Windows paths and game-data names to the resolver.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/scratch.h"
#include "platform/fs/fs.h"

namespace {
// A small fixed tree so the case-insensitive walk has something to find.
const std::string& Root() {
    static const std::string root = [] {
        std::string r = vorn::fuzz::ScratchFolder("fs");
        vorn::fs::MakeDirectories(r + "\\Data\\BasicData");
        vorn::fs::MakeDirectories(r + "\\save");
        vorn::fs::WriteFileAtomic(r + "\\Data\\BasicData\\Game.dat", "x", 1);
        return r;
    }();
    return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& root = Root();
    size_t cut = input.find('|');
    std::string a = input.substr(0, cut);
    std::string b = cut == std::string::npos ? "" : input.substr(cut + 1);
    vorn::fs::ParseWindowsPath(a);
    vorn::fs::MatchWildcard(a, b);
    vorn::fs::UpperAscii(a);
    vorn::fs::EndsInFileName(a);
    vorn::fs::ShownPath(a);
    // Any name on disk comes back from its program form byte for byte, and
    // that form stays one component of a program path, itself.
    const std::string program = vorn::fs::DiskToCp932(a);
    if (vorn::fs::Cp932ToDisk(program) != a) std::abort();
    // Named in a text, a name breaks none of its lines.
    for (const char c : vorn::fs::TextWithDiskNames(program))
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    const bool oneName = !a.empty() && a != "." && a != ".." && a.find('/') == std::string::npos &&
                         a.find('\0') == std::string::npos && !(a.size() >= 2 && a[1] == ':');
    if (oneName && vorn::fs::ParseWindowsPath(program + "\\x").parts != std::vector<std::string>{program, "x"})
        std::abort();
    for (auto join : {vorn::fs::ConfineToFolder, vorn::fs::JoinInsideFolder}) {
        vorn::fs::NameRefusal why = vorn::fs::NameRefusal::None;
        auto confined = join(root, a, &why);
        if (confined.has_value() != (why == vorn::fs::NameRefusal::None)) std::abort();
        if (!confined) continue;
        // A confined name never resolves outside the root.
        if (auto r = vorn::fs::Resolve(*confined)) {
            if (r->compare(0, root.size(), root) != 0) std::abort();
        }
        vorn::fs::ResolveForWrite(*confined);
    }
    return 0;
}
