// scndump GAME FILE: parses one event file of a game folder (FILE relative to
// its "Data" folder) and prints the conditions, codes, labels and reports.
// scndump --folder GAME FOLDER: lists and loads one scenario folder.
#include <cstdio>
#include <string>

#include "tools/cli/cli.h"
#include "tools/scndump/scndump.h"

namespace {

void PrintUsage(FILE* to) { 
    std::fprintf(to,
                 "usage: scndump GAME FILE\n       scndump --folder GAME FOLDER\n"
                 "  FILE and FOLDER are relative to GAME/Data\n");
}

// The reason may quote an argument.
int Usage(const std::string& why) {
    std::fprintf(stderr, "scndump: %s\n", vorn::cli::Shown(why).c_str());
    PrintUsage(stderr);
    return vorn::cli::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    std::string game, file;
    bool folder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (cli::IsHelp(arg)) {
            PrintUsage(stdout);
            return cli::kOk;
        }
        if (arg == "--folder") {
            folder = true;
            continue;
        }
        if (!arg.empty() && arg[0] == '-') return Usage("unknown option " + arg);
        if (game.empty() && !arg.empty()) {
            game = arg;
        } else if (file.empty() && !arg.empty()) {
            file = arg;
        } else {
            return Usage("give a game folder and one file");
        }
    }
    if (game.empty() || file.empty()) return Usage("give a game folder and one file");
    if (std::string why = cli::CannotRead(game, cli::Input::kFolder); !why.empty()) {
        std::fprintf(stderr, "scndump: %s\n", why.c_str());
        return cli::kFailed;
    }
    const vorn::scndump::DumpResult result =
        folder ? vorn::scndump::DumpScenarioFolder(game, file) : vorn::scndump::DumpScenarioFile(game, file);
    if (!result.ok) {
        std::fprintf(stderr, "scndump: %s\n", result.error.c_str());
        return cli::kFailed;
    }
    std::fputs(result.text.c_str(), stdout);
    // Mistakes the game would report make the file a damaged input.
    if (result.errors > 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "scndump: %s: the game reports %d mistake(s) in it (see the reports)\n",
                     cli::Shown(file).c_str(), result.errors);
        return cli::kFailed;
    }
    return cli::kOk;
}
