// mkgame SOURCE_FOLDER OUTPUT_FOLDER [--pack]: writes a complete game folder
// from readable sources (see demo/README.md).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/mkgame/mkgame.h"

namespace {

// Checks the command line and the source folder, then lets MakeGame do the work and turns its
// outcome into an exit status. Messages about failures go to stderr.
const char kUsage[] =
    "usage: mkgame SOURCE_FOLDER OUTPUT_FOLDER [--pack]\n"
    "Writes a game folder from the readable sources in SOURCE_FOLDER (\"game.txt\" and\n"
    "the rest, see demo/README.md); --pack also packs its \"Data\" folder into \"Data.vorn\".\n";

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    int status = cli::kOk;
    const auto args = cli::ReadArguments(argc, argv, "mkgame", kUsage, {"--pack"}, &status);
    // Nothing to go on with: ReadArguments has already put the exit status for this case in
    // status.
    if (!args) return status;
    const std::vector<std::string>& folders = args->positional;
    vorn::mkgame::MakeOptions options;
    // --pack is the only switch accepted above, so the presence of any switch means pack.
    options.pack = !args->switches.empty();
    if (folders.size() != 2) return cli::UsageError("mkgame", "give a source folder and an output folder", kUsage);
    // Tested before MakeGame runs, so an unreadable source folder gets its own message.
    if (std::string why = cli::CannotRead(folders[0], cli::Input::kFolder); !why.empty()) {
        std::fprintf(stderr, "mkgame: %s\n", why.c_str());
        return cli::kFailed;
    }
    std::string error;
    if (!vorn::mkgame::MakeGame(folders[0], folders[1], options, &error)) {
        // It names source files and what they hold.
        std::fprintf(stderr, "mkgame: %s\n", cli::Shown(error).c_str());
        return cli::kFailed;
    }
    return cli::kOk;
}
