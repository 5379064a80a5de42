// snddump IN OUT.wav: decodes a sound file as the library does.
#include <iostream>

#include "tools/cli/cli.h"
#include "tools/snddump/snddump.h"

namespace {

const char kUsage[] =
    "usage: snddump IN OUT.wav\n"
    "Decodes IN (WAVE of any format the player takes, MP3 or Ogg Vorbis; from an\n"
    "archive too) and writes it as 16-bit PCM WAVE.\n";

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    int status = cli::kOk;
    const auto args = cli::ReadArguments(argc, argv, "snddump", kUsage, {}, &status);
    if (!args) return status;
    if (args->positional.size() != 2)
        return cli::UsageError("snddump", "give a sound file and the WAVE file to write", kUsage);
    return vorn::snddump::DumpSound(args->positional[0], args->positional[1], std::cout, std::cerr);
}
