// imgdump IN [OUT.png]: shows how the library reads an image file.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/cli/game_archives.h"
#include "tools/imgdump/imgdump.h"

namespace {

const std::string kUsage = std::string("usage: imgdump [--key TEXT | --key-hex HEX] IN [OUT.png]\n"
                                       "Loads IN (BMP, JPEG, PNG, BGRA, TGA or DDS) with its \"_a\" alpha image\n"
                                       "when there is one, prints its format and size, and writes OUT.png.\n") +
                           vorn::cli::kArchiveKeyUsage;

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    int status = cli::kOk;
    const char* usage = kUsage.c_str();
    const auto args = cli::ReadArguments(argc, argv, "imgdump", usage, {}, &status, false, {cli::kKeyText, cli::kKeyHex});
    if (!args) return status;
    std::string why;
    const std::optional<std::string> key = cli::GivenArchiveKey(*args, &why);
    if (!why.empty()) return cli::UsageError("imgdump", why, usage);
    const std::vector<std::string>& paths = args->positional;
    if (paths.empty() || paths.size() > 2)
        return cli::UsageError("imgdump", "give an image and at most one PNG to write", usage);
    return vorn::imgdump::DumpImage(paths[0], paths.size() == 2 ? paths[1] : "", std::cout, std::cerr, key);
}
