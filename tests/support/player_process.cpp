/*
 * Runs the player as a child process, drives its window through xdotool and checks what it draws.
 * The process object follows the child by polling waitpid, and once an end is seen the status is
 * kept, since a reaped process can't be waited for again. Windows are passed about as the id text
 * xdotool prints. Pictures come from the X server or from a screenshot file, and are compared by
 * sampling pixels within a tolerance.
 */
#include "tests/support/player_process.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {

namespace sfs = std::filesystem;

std::string Capture(const std::string& command) {
    return RunCommand(command).out;
}

PlayerProcess::PlayerProcess(const std::string& player, const std::string& folder, const std::string& errFile,
                             const Options& options) {
    // The child leaves this block only through execv or _exit, so it never runs the parent's
    // destructors or exit handlers. Status 126 means tracing was refused, 127 that the player
    // could not be started.
    pid_ = fork();
    if (pid_ == 0) {
        // Stopped as the player starts, until its tracer lets it go on.
        if (options.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        if (FILE* f = std::freopen(errFile.c_str(), "w", stderr)) (void)f;
        int pipeEnds[2];
        // With the read end closed, nobody can read the pipe, so the player's writes to standard
        // error fail with SIGPIPE or EPIPE. The pipe replaces the file opened above, which then
        // receives nothing from the player.
        if (options.closedStandardError && pipe(pipeEnds) == 0) {
            close(pipeEnds[0]);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[1]);
        }
        // As a shell starts it, whatever this program does with the signal.
        signal(SIGPIPE, SIG_DFL);
        for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(player.c_str()), const_cast<char*>(folder.c_str())};
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null.
        argv.push_back(nullptr);
        execv(player.c_str(), argv.data());
        _exit(127);
    }
    traced_ = options.traced && pid_ > 0;
}

PlayerProcess::~PlayerProcess() {
    if (pid_ > 0 && !exited_) Kill();
}

// Leaves status -1, the same value as a death by signal, so a later Wait returns at once.
void PlayerProcess::Kill() {
    KillAndReap(pid_);
    exited_ = true;
    status_ = -1;
}

int PlayerProcess::Wait(std::chrono::milliseconds limit) {
    if (exited_) return status_;
    // The clock starts before the release, so time spent there counts against the limit.
    const Deadline deadline(limit);
    if (traced_) Release(limit);
    if (HoldsWithin([&] { return !Running(); }, std::chrono::milliseconds(10), deadline.left())) return status_;
    // Killing comes before the failure is reported, so the process is gone however the report
    // leaves this function.
    Kill();
    FailWaiting("the player (process " + std::to_string(pid_) + ") to end", limit, ", and killed it");
    return status_;
}

// Not a plain query: the call that notices the end also reaps the process and stores its status
// through Ended.
bool PlayerProcess::Running() {
    // A traced player stands in a stop of its tracer's until released.
    if (exited_ || traced_) return !exited_;
    int s = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, which counts as running.
    return !(waitpid(pid_, &s, WNOHANG) == pid_ && Ended(s));
}

// Takes a waitpid status and records it only if it is final; a mere stop returns false and changes
// nothing. An exit with code 3 stores 3, a death by signal stores -1.
bool PlayerProcess::Ended(int waitStatus) {
    if (!WIFEXITED(waitStatus) && !WIFSIGNALED(waitStatus)) return false;
    exited_ = true;
    traced_ = false;
    status_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return true;
}

// Returns the first visible window of the process whose title contains the word, or an empty
// string if there is none yet.
std::string PlayerProcess::WindowTitled(const std::string& word) {
    std::istringstream ids(Capture("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
    for (std::string id; std::getline(ids, id);)
        if (!id.empty() && Capture("xdotool getwindowname " + id + " 2>/dev/null").find(word) != std::string::npos)
            return id;
    return "";
}

// Looks before it asks, so success means the focus was seen on the window, not just requested. The
// newline is there because xdotool ends the id with one.
bool FocusWindow(PlayerProcess& player, const std::string& window) {
    return PollUntil(player, [&] {
        if (Capture("xdotool getwindowfocus 2>/dev/null") == window + "\n") return true;
        Capture("xdotool windowfocus " + window + " 2>/dev/null");
        return false;
    });
}

// The key stays down until KeyUp is called for it; HoldKey does both.
void KeyDown(const std::string& key) {
    RunCommand("xdotool keydown " + key);
}

void KeyUp(const std::string& key) {
    RunCommand("xdotool keyup " + key);
}

namespace {

// Runs the xdotool commands that press something, then those that let it go,
// 300 ms apart, and waits 300 ms more.
void Hold(const std::string& press, const std::string& release) {
    RunCommand("xdotool " + press);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunCommand("xdotool " + release);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace

void HoldKey(const std::string& key) {
    Hold("keydown " + key, "keyup " + key);
}

// The coordinates count from the window's top left corner, not the screen's.
void ClickIn(const std::string& window, int x, int y) {
    Hold("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1",
         "mouseup 1");
}

bool CaptureWindowImage(XvfbServer& server, const std::string& window, BaseImage& image) {
    image = BaseImage{};
    if (window.empty()) return false;
    int w = 0, h = 0;
    // The id must be decimal text, as stoul throws on anything that doesn't start with a number.
    const std::vector<uint32_t> pixels = server.CaptureWindow(std::stoul(window), &w, &h);
    if (pixels.empty() || CreateXRGB32BaseImageBody(w, h, &image) != 0) return false;
    // Both hold 0x00RRGGBB a pixel, rows of 4-byte pixels.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.Pixels.get() + size_t(y) * size_t(image.Pitch), pixels.data() + size_t(y) * size_t(w),
                    size_t(w) * sizeof(uint32_t));
    return true;
}

std::string FindScreenshot(const std::string& folder) {
    std::error_code ec;
    // Not the temporary file of a screenshot still being written.
    for (const auto& e : sfs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ScreenShot_", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            return e.path().string();
    }
    return "";
}

bool LoadPng(const std::string& file, BaseImage& image) {
    const std::string png = ReadFile(file);
    image = BaseImage{};
    return !png.empty() && LoadImageFromFileOrMemory(nullptr, png.data(), png.size(), 1, &image) == 0;
}

namespace {

// Bit 0 of channels selects blue, bit 1 green and bit 2 red; the top byte is ignored. The
// tolerance is inclusive: 0x10 and 0x14 match at 4.
bool Near(uint32_t a, uint32_t b, unsigned channels, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (!(channels & (1u << c))) continue;
        const int x = int(a >> (8 * c) & 0xFF), y = int(b >> (8 * c) & 0xFF);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

}  // namespace

// Samples a size x size block of the sheet every step pixels, starting half a step in: size 16 and
// step 4 give 2, 6, 10 and 14 each way. The step must be above zero or the loops never end.
BlockMatch CompareBlock(const BaseImage& shot, const BaseImage& sheet, int srcX, int srcY, int size, int dstX,
                        int dstY, int scale, unsigned channels, int tolerance, int step) {
    BlockMatch m;
    for (int py = step / 2; py < size; py += step)
        for (int px = step / 2; px < size; px += step) {
            const uint32_t want = GetBaseImagePixelPacked(&sheet, srcX + px, srcY + py);
            // Only fully opaque sheet pixels count, as others would show what lies behind. A block
            // without any yields compared 0, so callers need to look at that as well as at
            // matching.
            if ((want >> 24) != 0xFF) continue;
            // Aims at the middle of the magnified pixel: at scale 2, px 6 is read at dstX + 13.
            const uint32_t got =
                GetBaseImagePixelPacked(&shot, dstX + px * scale + scale / 2, dstY + py * scale + scale / 2);
            ++m.compared;
            if (Near(got, want, channels, tolerance)) ++m.matching;
        }
    return m;
}

bool PixelNear(const BaseImage& shot, int x, int y, uint32_t rgb, int tolerance) {
    return Near(GetBaseImagePixelPacked(&shot, x, y), rgb, kRgb, tolerance);
}

}  // namespace vorn::test
