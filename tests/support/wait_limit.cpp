/*
 * Bounds blocking waits in tests, either by failing the test or by stopping the program. A guard
 * runs a watcher thread that shares one mutex, one condition variable and the over flag with the
 * guard's destructor, so the end of the guarded scope is what tells the watcher that the wait
 * returned. Commands are bounded by a single deadline that covers both reading their output and
 * reaping them.
 */
#include "tests/support/wait_limit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace vorn::test {
namespace {

// A limit as a message says it: whole seconds, or milliseconds below one
// (a test of the limit itself makes it short).
std::string Said(std::chrono::milliseconds d) {
    if (d < std::chrono::seconds(1)) return std::to_string(d.count()) + " ms";
    // The cast drops the fraction: 50 ms reads "50 ms", but 1500 ms reads "1 s".
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + " s";
}

}  // namespace

void FailWaiting(const std::string& what, std::chrono::milliseconds limit, const std::string& after) {
    ADD_FAILURE() << "gave up waiting for " << what << " after " << Said(limit) << after;
}

void StopWaiting(const std::string& what, std::chrono::milliseconds limit) {
    std::fprintf(stderr, "gave up waiting for %s after %s, and nothing ended the wait\n", what.c_str(),
                 Said(limit).c_str());
    std::fflush(stderr);
    std::abort();
}

// The thread starts inside the initialiser list, so watcher_ must stay the last member declared:
// Watch() uses all the others at once.
WaitGuard::WaitGuard(std::string what, std::function<void()> end, std::chrono::milliseconds limit,
                     std::chrono::milliseconds grace)
    : what_(std::move(what)), end_(std::move(end)), limit_(limit), grace_(grace), watcher_([this] { Watch(); }) {}

WaitGuard::~WaitGuard() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        over_ = true;
    }
    changed_.notify_all();
    watcher_.join();
    // Read after the join, when the watcher can no longer change it; the failure is thus added on
    // the guarded thread.
    if (expired_) FailWaiting(what_, limit_);
}

void WaitGuard::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping, so a guard destroyed before the watcher gets here
    // is not missed.
    if (changed_.wait_for(lock, limit_, [this] { return over_; })) return;
    expired_ = true;
    if (end_) {
        // On a thread of its own: the grace counts while the end action
        // runs, and it must both return and release the wait in time.
        bool ended = false;
        std::thread ending([this, &ended] {
            end_();
            const std::lock_guard<std::mutex> endedLock(mutex_);
            ended = true;
            changed_.notify_all();
        });
        // Needs both flags: the destructor ran, and end_ returned. With the defaults the program
        // stops at most about 80 s after the start, 60 of limit and 20 of grace.
        if (changed_.wait_for(lock, grace_, [&] { return over_ && ended; })) {
            lock.unlock();
            ending.join();
            return;
        }
        // The program stops below, with the end action still in it.
        ending.detach();
    }
    StopWaiting(what_, limit_);
}

CommandResult RunCommand(const std::string& command, std::chrono::milliseconds limit) {
    CommandResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for `" << command << "`";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // A group of its own, so that what it started goes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the write end stayed open, the read below would never see end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot run `" << command << "`";
        return result;
    }
    const Deadline deadline(limit);
    for (pollfd p{fds[0], POLLIN, 0}; !deadline.passed();) {
        const int r = poll(&p, 1, int(deadline.left().count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.out.append(buffer, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    // Gets only what reading left over: output closed after 10 s of 60 leaves 50 s to exit.
    const bool ended = HoldsWithin([&] { return wait4(pid, &status, WNOHANG, &usage) == pid; },
                                   std::chrono::milliseconds(1), deadline.left());
    if (!ended) {
        // Group kill works because the spawn attributes made the child's pid its group id.
        KillAndReap(pid, true);
        FailWaiting("`" + command + "` to end", limit, ", and killed it");
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

}  // namespace vorn::test
