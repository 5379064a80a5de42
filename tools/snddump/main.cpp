// snddump IN OUT.wav: decodes a sound file as the library does.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/snddump/snddump.h"

namespace {

const char kUsage[] =
    "usage: snddump IN OUT.wav\n"
    "Decodes IN (WAVE of any format the player takes, MP3 or Ogg Vorbis; from an\n"
    "archive too) and writes it as 16-bit PCM WAVE.\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "snddump: %s\n%s", why.c_str(), kUsage);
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
    if (paths.size() != 2) return Usage("give a sound file and the WAVE file to write");
    return vorn::snddump::DumpSound(paths[0], paths[1], std::cout, std::cerr);
}
