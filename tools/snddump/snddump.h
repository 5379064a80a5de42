// snddump: decodes a sound file the way the library loads it (through the
// file table, so from a game's archives too), describes it, and writes it as 16-bit
// PCM WAVE for a listen.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "media/sound/decoder.h"

namespace vorn::snddump {

// input is read through the file table as the player reads a game's files
// (cli::GameArchives: from the game's archives too, under `key` or the
// game's own); output is an on-disk path. The description goes to report,
// failures to errors, each naming the file and the reason. 0 on success; 1
// when the input cannot be read, decodes to nothing or is damaged (what did
// decode is still written), or the output cannot be written.
int DumpSound(const std::string& input, const std::string& output, std::ostream& report, std::ostream& errors,
              const std::optional<std::string>& key = std::nullopt);

// Why the decoded sound falls short of what the file says it holds (a data
// chunk cut short, frames or pages that do not decode); empty when it does
// not. file is the whole file the decoder was opened on, frames the sample
// frames it gave.
std::string FindDamage(std::span<const uint8_t> file, const SoundDecoder& decoder, int64_t frames);

}  // namespace vorn::snddump
