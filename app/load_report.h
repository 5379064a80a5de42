// What the player says on standard error besides the game's own boxes: why a
// game could not start, archives that cannot be read, and the lines of each
// error box (a player who started the game from a terminal can copy them).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "game/core/error_box.h"

namespace vorn::app {

// The name the player goes by on standard error, and on a box no one titled
// before the game's title is known.
inline constexpr char kProgramName[] = "vorn-player";

// Prints "vorn-player: " and why the game could not start; the exit status
// of such a game (1).
int CannotStart(const std::string& why);

// Prints "vorn-player: " and why a game that ran ended by its data; the
// exit status (1).
int SayEnd(const std::string& why);

// Makes the folder, as the operating system names it, the current folder.
// Empty on success, else the folder and the system's reason.
std::string EnterFolder(const std::filesystem::path& folder);

// Names on standard error (as the load reports name files) each archive with
// the extension below the current folder that does not open under the
// current key: the game then reads no file from it. The number of such
// archives.
int WarnUnreadableArchives(const std::string& extension);

// While it lives, every error box also prints its lines on standard error,
// as a system box echoes its text (a box opened while another waits too);
// once `ending` holds (the player is ending), a box is neither shown nor
// printed: it would only hold up the end, many times over when an event
// reports on every command.
class ErrorBoxEcho {
  public:
    explicit ErrorBoxEcho(std::function<bool()> ending);
    ~ErrorBoxEcho();
    ErrorBoxEcho(const ErrorBoxEcho&) = delete;
    ErrorBoxEcho& operator=(const ErrorBoxEcho&) = delete;

  private:
    std::function<bool()> ending_;
    ErrorBoxSink previous_;
};

}  // namespace vorn::app
