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

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    int status = cli::kOk;
    const auto args = cli::ReadArguments(argc, argv, "imgdump", kUsage, {}, &status);
    if (!args) return status;
    const std::vector<std::string>& paths = args->positional;
    if (paths.empty() || paths.size() > 2)
        return cli::UsageError("imgdump", "give an image and at most one PNG to write", kUsage);
    if (std::string why = cli::CannotRead(paths[0]); !why.empty()) {
        std::fprintf(stderr, "imgdump: %s\n", why.c_str());
        return cli::kFailed;
    }
    return vorn::imgdump::DumpImage(paths[0], paths.size() == 2 ? paths[1] : "", std::cout, std::cerr);
}
