// imgdump IN [OUT.png]: shows how the library reads an image file.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/imgdump/imgdump.h"

namespace {

const char kUsage[] =
    "usage: imgdump IN [OUT.png]\n"
    "Loads IN (BMP, JPEG, PNG, BGRA, TGA or DDS) with its \"_a\" alpha image\n"
    "when there is one, prints its format and size, and writes OUT.png.\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "imgdump: %s\n%s", why.c_str(), kUsage);
    return vorn::cli::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (cli::IsHelp(arg)) {
            std::fputs(kUsage, stdout);
            return cli::kOk;
        }
        if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg);
        paths.push_back(arg);
    }
    if (paths.empty() || paths.size() > 2) return Usage("give an image and at most one PNG to write");
    if (std::string why = cli::CannotRead(paths[0]); !why.empty()) {
        std::fprintf(stderr, "imgdump: %s\n", why.c_str());
        return cli::kFailed;
    }
    return vorn::imgdump::DumpImage(paths[0], paths.size() == 2 ? paths[1] : "", std::cout, std::cerr);
}
