// datdump [--format NAME] FILE: unscrambles a data file of a game, verifies
// its check byte and prints its header and contents.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/datdump/dump.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: datdump [--format NAME] FILE\nformats:");
    for (const vorn::datdump::DumpFormat& f : vorn::datdump::DumpFormats())
        std::fprintf(stderr, " %s (%s)", f.name, f.filePattern);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string formatName, path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--format" && i + 1 < argc)
            formatName = argv[++i];
        else if (path.empty() && !arg.empty() && arg[0] != '-')
            path = arg;
        else
            return Usage();
    }
    if (path.empty()) return Usage();
    const vorn::datdump::DumpFormat* format = vorn::datdump::FindFormat(path, formatName);
    if (!format) {
        std::fprintf(stderr, "datdump: no format for %s; name one with --format\n", path.c_str());
        return Usage();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "datdump: cannot read %s\n", path.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return vorn::datdump::DumpDataFile(std::move(bytes), path, *format, std::cout);
}
