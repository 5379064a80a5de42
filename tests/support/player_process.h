// The real player executable as a child process under the test X server:
// its standard error in a file, waits that end when it ends, keys held
// through xdotool, its window found by title, and the game's own
// screenshots.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/image/base_image.h"
#include "tests/support/wait_limit.h"
#include "tests/support/xvfb.h"

namespace vorn::test {

// The standard output of a shell command.
std::string Capture(const std::string& command);

struct PlayerOptions {
    std::vector<std::string> arguments;                            // after the game folder
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child
    // Traced from its start on, so that HoldAtWrite can stop it.
    bool traced = false;
    // Its standard error into a pipe whose reader has gone, as after a
    // pager quit: its error file stays empty.
    bool closedStandardError = false;
};

class PlayerProcess {
  public:
    using Options = PlayerOptions;
    // Runs `player FOLDER ARGUMENTS...` with its standard error going to
    // `errFile`.
    PlayerProcess(const std::string& player, const std::string& folder, const std::string& errFile,
                  const Options& options = {});
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status, -1 after a signal. A player that has not ended
    // within the limit is killed, and fails the test.
    int Wait(std::chrono::milliseconds limit = kWaitLimit);
    bool Running();
    // The exit status once Running() found it ended.
    int status() const { return status_; }
    // Its visible window whose title holds `word`, or ""; looked up at each
    // use, as the start-up may replace the window.
    std::string WindowTitled(const std::string& word);

    // For a player started traced: lets it run until it is about to write
    // bytes that hold `text` (to a file, to standard error, anywhere) and
    // holds it there. False when it ended first or did not come there
    // within a minute (it is then killed).
    bool HoldAtWrite(const std::string& text);
    // Lets a traced player go on, no longer traced. One that has not come
    // to its first stop (its start) within the limit is killed, and fails
    // the test.
    void Release(std::chrono::milliseconds limit = kWaitLimit);

  private:
    // Records the end that `waitStatus` reports, if it is one.
    bool Ended(int waitStatus);
    bool StepToWrite(const std::string& text);
    void Kill();

    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
    // Traced and not yet released; traceStarted_ once its stop at the
    // start was taken.
    bool traced_ = false;
    bool traceStarted_ = false;
};

// Polls until `done` holds or the player has ended, a tenth of a second
// apart, for `tenths` tenths of a second at most, however long each look
// takes; whether `done` holds at the end.
template <typename Done>
bool PollUntil(PlayerProcess& player, Done done, int tenths = 600) {
    const Deadline deadline(std::chrono::milliseconds(100) * tenths);
    for (;;) {
        if (done()) return true;
        if (!player.Running()) return done();
        if (deadline.passed()) return false;
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(100), deadline.left()));
    }
}

// Gives the window (an id as xdotool gives it) the keyboard focus, and
// waits until it has it, the player ends or the limit passes; whether it
// has it.
bool FocusWindow(PlayerProcess& player, const std::string& window);

// A press and its release 300 ms apart, for a wait that looks at the keys
// all the time (a box, the screenshot's notice, the variable list's pages).
// A game's frame under load may last longer: keys the game polls once a
// frame are pressed with PressUntil.
void HoldKey(const std::string& key);
void KeyDown(const std::string& key);
void KeyUp(const std::string& key);
// A left click at (x, y) of a window (an id as xdotool gives it), the button
// held and let go as HoldKey does a key.
void ClickIn(const std::string& window, int x, int y);

// Presses `key` until `done` holds, for a game that looks at its keys once
// a frame: the key stays down until `done` holds, and is let go and pressed
// again when it did not (the game did not look for it yet, or a frame was
// longer than the press), each press and the pause after it twice as long
// as the last, up to 3.2 s, so that both span a frame of a player slowed
// down many times. Whether `done` held within `tenths` tenths of a second,
// before the player ended.
template <typename Done>
bool PressUntil(PlayerProcess& player, const std::string& key, Done done, int tenths = 600) {
    const Deadline deadline(std::chrono::milliseconds(100) * tenths);
    for (int hold = 3; !deadline.passed() && player.Running(); hold = std::min(2 * hold, 32)) {
        KeyDown(key);
        const bool seen = PollUntil(player, done, hold);
        KeyUp(key);
        if (seen || PollUntil(player, done, hold)) return true;
    }
    return done();
}

// What the server shows in the window (an id as xdotool gives it), as an
// image; false when the window cannot be read.
bool CaptureWindowImage(XvfbServer& server, const std::string& window, BaseImage& image);

// The first "ScreenShot_*" file in the folder, or "".
std::string FindScreenshot(const std::string& folder);
// Loads a PNG file into `image`; false when it does not load.
bool LoadPng(const std::string& file, BaseImage& image);

// Channels of a packed 0x00RRGGBB pixel, as masks.
inline constexpr unsigned kRed = 4, kGreen = 2, kBlue = 1, kRgb = 7;

struct BlockMatch {
    int compared = 0;
    int matching = 0;
};
// Samples the square of `size` pixels at (srcX, srcY) of `sheet`, every
// `step` pixels, against `shot`, where it is drawn at (dstX, dstY) `scale`
// times enlarged (each sample is read in the middle of its enlarged pixel).
// Only opaque pixels of the sheet are compared; a sample matches when each
// channel in `channels` is within `tolerance`.
BlockMatch CompareBlock(const BaseImage& shot, const BaseImage& sheet, int srcX, int srcY, int size, int dstX,
                        int dstY, int scale, unsigned channels, int tolerance, int step);
// Whether the pixel is within `tolerance` of 0x00RRGGBB in every channel.
bool PixelNear(const BaseImage& shot, int x, int y, uint32_t rgb, int tolerance);

}  // namespace vorn::test
