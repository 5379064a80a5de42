// scndump GAME FILE: parses one event file of a game folder (FILE relative to
// its "Data" folder) and prints the conditions, codes, labels and reports.
#include <cstdio>
#include <string>

#include "tools/cli/cli.h"
#include "tools/scndump/scndump.h"

namespace {

void PrintUsage(FILE* to) { std::fprintf(to, "usage: scndump GAME FILE\n  FILE is relative to GAME/Data\n"); }

int Usage(const std::string& why) {
    std::fprintf(stderr, "scndump: %s\n", why.c_str());
    PrintUsage(stderr);
    return vorn::cli::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    std::string game, file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (cli::IsHelp(arg)) {
            PrintUsage(stdout);
            return cli::kOk;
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
    const vorn::scndump::DumpResult result = vorn::scndump::DumpScenarioFile(game, file);
    if (!result.ok) {
        std::fprintf(stderr, "scndump: %s\n", result.error.c_str());
        return cli::kFailed;
    }
    std::fputs(result.text.c_str(), stdout);
    return cli::kOk;
}
