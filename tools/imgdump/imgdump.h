// imgdump: loads an image file the way the library does (loader table and
// the "_a" alpha image beside it, from a game's archives too), describes it,
// and writes it as PNG.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace vorn::imgdump {

// input and output are on-disk (UTF-8) paths; an empty output writes
// nothing. The input is read as the player reads a game's files
// (cli::GameArchives: from the game's archives too, under `key` or the
// game's own). Prints one line for the image and one for its alpha image on
// report, and on errors why the work failed: 0 on success, 1 when the image
// cannot be loaded or the PNG cannot be written.
int DumpImage(const std::string& input, const std::string& output, std::ostream& report, std::ostream& errors,
              const std::optional<std::string>& key = std::nullopt);

}  // namespace vorn::imgdump
