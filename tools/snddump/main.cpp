// snddump IN OUT.wav: decodes a sound file as the library does.
#include <iostream>
#include <optional>
#include <string>

#include "tools/cli/cli.h"
#include "tools/cli/game_archives.h"
#include "tools/snddump/snddump.h"

namespace {

// Built before main runs and never changed, so the pointer main takes from it stays valid to the
// end.
const std::string kUsage = std::string("usage: snddump [--key TEXT | --key-hex HEX] IN OUT.wav\n"
                                       "Decodes IN (WAVE of any format the player takes, MP3 or Ogg Vorbis)\n"
                                       "and writes it as 16-bit PCM WAVE.\n") +
                           vorn::cli::kArchiveKeyUsage;

}  // namespace

int main(int argc, char** argv) {
    namespace cli = vorn::cli;
    int status = cli::kOk;
    const char* usage = kUsage.c_str();
    // An empty result ends the run here, with `status` as the exit code.
    const auto args = cli::ReadArguments(argc, argv, "snddump", usage, {}, &status, false, {cli::kKeyText, cli::kKeyHex});
    if (!args) return status;
    std::string why;
    const std::optional<std::string> key = cli::GivenArchiveKey(*args, &why);
    // The reason decides whether the key was wrong, not the optional: an empty `key` without a
    // reason is passed on to DumpSound as it is.
    if (!why.empty()) return cli::UsageError("snddump", why, usage);
    if (args->positional.size() != 2)
        return cli::UsageError("snddump", "give a sound file and the WAVE file to write", usage);
    return vorn::snddump::DumpSound(args->positional[0], args->positional[1], std::cout, std::cerr, key);
}
