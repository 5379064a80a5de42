// How a tool reads a file of a game as the player does: through the file
// table, where an archive "NAME.vorn" stands for the folder NAME, under the
// key of the game's archives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/cli/cli.h"

namespace vorn::cli {

// The options that give the key, for ReadArguments' `valued`, and their
// words for a tool's usage.
inline constexpr std::string_view kKeyText = "--key", kKeyHex = "--key-hex";
inline constexpr char kArchiveKeyUsage[] =
    "A file inside a game's archives (\"Data.vorn\" for \"Data\\\") is read under\n"
    "the archive key of the game's \"Game.dat\" in a folder above IN, or the key\n"
    "given: --key TEXT (UTF-8, taken as Shift-JIS) or --key-hex HEX (raw bytes).\n";

// The key given on the command line as bytes: nullopt when none is, and
// then a usage error in *why when one was given wrong (both options, HEX
// not pairs of hex digits).
std::optional<std::string> GivenArchiveKey(const Arguments& args, std::string* why);

// The file table set up as the player sets it for the game a file belongs
// to, for as long as this lives: archives in use, the game's extension, and
// the key given, else that of the nearest "Game.dat" in a folder above the
// file (none when there is none, or it is damaged).
class GameArchives {
  public:
    // `file`: the path of the file to read, as the command line gave it.
    GameArchives(const std::string& file, const std::optional<std::string>& key);
    ~GameArchives();
    GameArchives(const GameArchives&) = delete;
    GameArchives& operator=(const GameArchives&) = delete;

    // Why the file could not be read through the file table, "FILE:
    // reason": missing from the archive of a folder above it, an archive
    // there that cannot be read (and the file not on disk either), or the
    // system's reason for the file on disk; "" when it reads on disk.
    std::string WhyUnread() const;

  private:
    std::string file_;
    std::vector<std::string> folders_;  // above the file, outermost first (CP932, absolute)
    std::string notUnderKey_;           // why an archive may not open under the key
};

}  // namespace vorn::cli
