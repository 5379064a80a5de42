// datdump [--format NAME] FILE: unscrambles a data file of a game, verifies
// its check byte and prints its header and contents.
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "game/data/data_file.h"
#include "platform/fs/fs.h"
#include "platform/fs/whole_file.h"
#include "tools/cli/cli.h"
#include "tools/datdump/dump.h"

namespace {

using vorn::datdump::DumpFormat;
using vorn::datdump::DumpFormats;

void PrintUsage(FILE* to) {
    std::fprintf(to, "usage: datdump [--format NAME] FILE\nformats:");
    for (const DumpFormat& f : DumpFormats()) std::fprintf(to, " %s (%s)", f.name, f.filePattern);
    std::fprintf(to, "\n");
}

// The reason may quote an argument.
int Usage(const std::string& why) {
    std::fprintf(stderr, "datdump: %s\n", vorn::cli::Shown(why).c_str());
    PrintUsage(stderr);
    return vorn::cli::kUsage;
}

std::string FormatNames() {
    std::string names;
    for (const DumpFormat& f : DumpFormats()) names += (names.empty() ? "" : ", ") + std::string(f.name);
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    std::string formatName, path;
    bool formatGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (cli::IsHelp(arg)) {
            PrintUsage(stdout);
            return cli::kOk;
        }
        if (arg == "--format") {
            if (i + 1 >= argc) return Usage("--format takes a format name");
            formatName = argv[++i];
            formatGiven = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (path.empty() && !arg.empty()) {
            path = arg;
        } else {
            return Usage("give one file");
        }
    }
    if (path.empty()) return Usage("give a file");
    if (formatGiven && !vorn::datdump::FindFormat("", formatName))
        return Usage("unknown format \"" + formatName + "\"; the formats are " + FormatNames());
    if (std::string why = cli::CannotRead(path); !why.empty()) {
        std::fprintf(stderr, "datdump: %s\n", why.c_str());
        return cli::kFailed;
    }
    const DumpFormat* format = vorn::datdump::FindFormat(path, formatName);
    if (!format)
        return Usage("no format answers for the name of " + path + "; name one with --format (" + FormatNames() +
                     ")");
    // As the player reads a data file: one over its cap is refused before it is read.
    vorn::fs::WholeFile file = vorn::fs::ReadWholeFile(vorn::fs::DiskToCp932(path), vorn::kMaxDataFileSize);
    if (file.status == vorn::fs::WholeStatus::kOverCap) {
        std::fprintf(stderr, "datdump: %s: %s\n", cli::Shown(path).c_str(),
                     vorn::fs::OverCapReason(file.size, file.cap).c_str());
        return cli::kFailed;
    }
    if (file.status != vorn::fs::WholeStatus::kWhole) {
        std::fprintf(stderr, "datdump: %s: cannot be read\n", cli::Shown(path).c_str());
        return cli::kFailed;
    }
    std::string failure;
    const int status = vorn::datdump::DumpDataFile(std::move(file.bytes), path, *format, std::cout, &failure);
    std::cout.flush();
    if (status != cli::kOk) std::fprintf(stderr, "datdump: %s: %s\n", cli::Shown(path).c_str(), failure.c_str());
    return status;
}
