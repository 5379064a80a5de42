// The limit of every wait in the tests: a test that waits on a box, a
// window, a player, a thread or a command gives up after a minute of its
// own, ends what it waited on and fails saying what it waited for, so that
// a fault shows as a failure and never as a hang.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vorn::test {

inline constexpr std::chrono::milliseconds kWaitLimit{std::chrono::minutes(1)};

// The end of a wait's limit, counted from its making.
class Deadline {
  public:
    explicit Deadline(std::chrono::milliseconds limit = kWaitLimit)
        : end_(std::chrono::steady_clock::now() + limit) {}
    bool passed() const { return std::chrono::steady_clock::now() >= end_; }
    // What is left of the limit, never less than nothing.
    std::chrono::milliseconds left() const {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        return std::max(rest, std::chrono::milliseconds(0));
    }

  private:
    std::chrono::steady_clock::time_point end_;
};

// Asks `done` until it holds, `pause` apart (a zero pause yields), for
// `limit` at most; whether it held.
template <typename Done>
bool HoldsWithin(Done&& done, std::chrono::milliseconds pause = std::chrono::milliseconds(1),
                 std::chrono::milliseconds limit = kWaitLimit) {
    const Deadline deadline(limit);
    for (;;) {
        if (done()) return true;
        if (deadline.passed()) return false;
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        else
            std::this_thread::yield();
    }
}

// Fails the test: it gave up waiting for `what` after `limit`; `after`
// says what became of it.
void FailWaiting(const std::string& what, std::chrono::milliseconds limit = kWaitLimit,
                 const std::string& after = "");

// Stops the program: it gave up waiting for `what` after `limit`, and
// nothing could end the wait (threads that a faulty lock keeps waiting).
[[noreturn]] void StopWaiting(const std::string& what, std::chrono::milliseconds limit = kWaitLimit);

// Waits on `changed` (with `lock` held) until `done` holds, for `limit` at
// most. Past the limit it fails the test naming `what` and returns false,
// for the caller to let go of what waited.
template <typename Done>
bool WaitWithin(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Done&& done,
                const std::string& what, std::chrono::milliseconds limit = kWaitLimit) {
    if (changed.wait_for(lock, limit, done)) return true;
    FailWaiting(what, limit, ", and let it go");
    return false;
}

// Kills a child (with the processes of its group: `group`) and reaps it,
// for a wait that gave up on it.
inline void KillAndReap(pid_t pid, bool group = false) {
    kill(group ? -pid : pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// How long the end of a wait that ran out may take before the program gives
// up on it: closing a box or killing a process takes moments.
inline constexpr std::chrono::milliseconds kEndGrace{std::chrono::seconds(20)};

// Watches a wait that blocks (a box shown on the test's thread, a thread
// joined) while it lives. Once `limit` has passed it calls `end` on a
// thread of its own, to make the wait return (close the box, let the
// thread go), and its own end then fails the test naming `what`. Where
// `end` does not release the wait within `grace`, or does not return
// itself (it may block on the very lock that holds the wait), or there is
// no `end`, the program stops then with that message: nothing else would
// end it.
class WaitGuard {
  public:
    explicit WaitGuard(std::string what, std::function<void()> end = {},
                       std::chrono::milliseconds limit = kWaitLimit, std::chrono::milliseconds grace = kEndGrace);
    ~WaitGuard();
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

    // Whether the limit passed (and `end` was called).
    bool expired() const { return expired_; }

  private:
    void Watch();

    const std::string what_;
    const std::function<void()> end_;
    const std::chrono::milliseconds limit_;
    const std::chrono::milliseconds grace_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    std::atomic<bool> expired_{false};
    std::thread watcher_;
};

struct CommandResult {
    int status = -1;  // the exit status; -1 after a signal or the limit
    std::string out;  // its standard output
    long peakKilobytes = -1;  // the most it (the shell and what it ran) held resident, once ended
};
// Runs a shell command. One still running after `limit` is killed, with
// whatever it started, and fails the test naming it.
CommandResult RunCommand(const std::string& command, std::chrono::milliseconds limit = kWaitLimit);

}  // namespace vorn::test
