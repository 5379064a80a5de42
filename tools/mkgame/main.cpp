// mkgame SOURCE_FOLDER OUTPUT_FOLDER [--pack]: writes a complete game folder
// from readable sources (see demo/README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/mkgame/mkgame.h"

namespace {

const char kUsage[] =
    "usage: mkgame SOURCE_FOLDER OUTPUT_FOLDER [--pack]\n"
    "Writes a game folder from the readable sources in SOURCE_FOLDER (\"game.txt\" and\n"
    "the rest, see demo/README.md); --pack also packs its \"Data\" folder into \"Data.vorn\".\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "mkgame: %s\n%s", why.c_str(), kUsage);
    return vorn::cli::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    std::vector<std::string> folders;
    vorn::mkgame::MakeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (cli::IsHelp(arg)) {
            std::fputs(kUsage, stdout);
            return cli::kOk;
        }
        if (arg == "--pack")
            options.pack = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return Usage("unknown option " + arg);
        else
            folders.push_back(arg);
    }
    if (folders.size() != 2) return Usage("give a source folder and an output folder");
    if (std::string why = cli::CannotRead(folders[0], cli::Input::kFolder); !why.empty()) {
        std::fprintf(stderr, "mkgame: %s\n", why.c_str());
        return cli::kFailed;
    }
    std::string error;
    if (!vorn::mkgame::MakeGame(folders[0], folders[1], options, &error)) {
        std::fprintf(stderr, "mkgame: %s\n", error.c_str());
        return cli::kFailed;
    }
    return cli::kOk;
}
