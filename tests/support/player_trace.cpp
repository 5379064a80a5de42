// Holding a traced player at a write: it stops at each system call until
// the one that writes the text, on its main thread only (the game's).
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/support/player_process.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {

namespace {

// A number where ptrace takes a pointer.
void* Argument(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

// The bytes a write at a system call stop gives, at most 64 KiB of them.
std::string WrittenBytes(pid_t pid, const __ptrace_syscall_info& call) {
    std::string bytes(size_t(std::min<uint64_t>(call.entry.args[2], 65536)), '\0');
    iovec local{bytes.data(), bytes.size()};
    iovec remote{reinterpret_cast<void*>(call.entry.args[1]), bytes.size()};
    const ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    bytes.resize(n > 0 ? size_t(n) : 0);
    return bytes;
}

}  // namespace

bool PlayerProcess::HoldAtWrite(const std::string& text) {
    if (!traced_) return false;
    bool held = false;
    {
        // Killed at the limit, the player's end ends the stepping.
        const WaitGuard limit("the player to write \"" + text + "\"", [this] { kill(pid_, SIGKILL); });
        held = StepToWrite(text);
    }
    if (!held && !exited_) Kill();
    return held;
}

bool PlayerProcess::StepToWrite(const std::string& text) {
    int s = 0;
    if (!traceStarted_) {
        if (waitpid(pid_, &s, __WALL) != pid_ || Ended(s)) return false;
        traceStarted_ = true;
        // Its own starts over (a sanitizer's) are events, not signals.
        ptrace(PTRACE_SETOPTIONS, pid_, nullptr,
               Argument(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
    }
    for (int pass = 0;;) {
        if (ptrace(PTRACE_SYSCALL, pid_, nullptr, Argument(pass)) != 0) return false;
        pass = 0;
        if (waitpid(pid_, &s, __WALL) != pid_ || Ended(s)) return false;
        if (!WIFSTOPPED(s)) continue;
        if (WSTOPSIG(s) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info call{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid_, Argument(sizeof call), &call) > 0 &&
                call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_write &&
                WrittenBytes(pid_, call).find(text) != std::string::npos)
                return true;
        } else if ((s >> 16) == 0) {
            // A signal that came to it goes on to it.
            pass = WSTOPSIG(s);
        }
    }
}

void PlayerProcess::Release(std::chrono::milliseconds limit) {
    if (!traced_) return;
    // A player is let go from a stop only: the one at its start first.
    if (!traceStarted_) {
        int s = 0;
        pid_t got = 0;
        if (!HoldsWithin([&] { return (got = waitpid(pid_, &s, __WALL | WNOHANG)) != 0; },
                         std::chrono::milliseconds(10), limit)) {
            Kill();
            traced_ = false;
            FailWaiting("the traced player (process " + std::to_string(pid_) + ") to stop at its start", limit,
                        ", and killed it");
            return;
        }
        if (got != pid_ || Ended(s)) {
            traced_ = false;
            return;
        }
    }
    traceStarted_ = true;
    ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    traced_ = false;
}

}  // namespace vorn::test
