// Fifty first starts of the real player in a row, each on a fresh X server
// with a fresh copy of the demo game, while two busy loops a core load the
// machine (two cores of it, as on the CI machine): every start shows its
// window. A start that shows none within a minute, or ends without one,
// fails; one that shows it later than a player would wait is named with its
// time, not failed, since load alone can make it so. Each start ends as
// soon as its window is seen. The servers start over whenever their last
// client leaves, as X servers do: a player that lets go of the display
// during its start-up finds it starting over when it comes back.
//
// VORN_START_STRESS_LOAD may name work that loads the cores as well as the
// busy loops do (a shell command; scripts/test gives it the check that
// files compile alone, five jobs): it runs on the two cores in their
// place, and the busy loops take over the moment it ends, so that the
// processor time they would spin away goes to that work. The test ends only
// once it has; what it finds is the caller's to read. Another run's starts
// on the machine are waited for first.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/player_process.h"
#include "tests/support/made_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 50;
constexpr int kBusyLoopsPerCore = 2;
// Far beyond any start seen under load (slowest 12.7 s on a machine running
// twice as many jobs as cores): past it the window is taken as never coming.
constexpr std::chrono::milliseconds kWindowDeadline{60000};
// What a player waits at most for a window; later starts are named.
constexpr std::chrono::milliseconds kSlowStart{15000};

// The calling thread, and every process it starts from now on, runs on the
// last two cores it may use; the number of cores it runs on.
int KeepToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    const int count = CPU_COUNT(&allowed);
    if (count <= 2) return count;
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && kept < 2; --cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    return sched_setaffinity(0, sizeof two, &two) == 0 ? 2 : count;
}

// Processes that only spin, on the cores the caller runs on, until the scope ends.
class BusyLoops {
  public:
    explicit BusyLoops(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0)
                for (;;) {
                }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    size_t count() const { return pids_.size(); }

  private:
    std::vector<pid_t> pids_;
};

// Held while the starts run: two test runs on one machine (a developer's
// beside CI's) take turns, since each loads the same two cores as if they
// were its own. Let go with the process, also when it is killed.
class MachineTurn {
  public:
    MachineTurn() : fd_(open("/tmp/vorn-player-start-stress.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~MachineTurn() {
        if (fd_ >= 0) close(fd_);
    }
    MachineTurn(const MachineTurn&) = delete;
    MachineTurn& operator=(const MachineTurn&) = delete;

  private:
    const int fd_;
};

// The cores' load for the starts: the given command while it runs, then
// the busy loops; with no command, the busy loops from the first.
class Load {
  public:
    Load(int busyLoops, const std::string& command) : busyLoops_(busyLoops) {
        if (command.empty()) {
            busy_.emplace(busyLoops_);
            return;
        }
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&command_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0) {
            busy_.emplace(busyLoops_);
            return;
        }
        began_ = Clock::now();
        watcher_ = std::thread([this] {
            int status = 0;
            while (waitpid(command_, &status, 0) < 0 && errno == EINTR) {
            }
            std::lock_guard lock(mutex_);
            commandSeconds_ = std::chrono::duration<double>(Clock::now() - began_).count();
            commandStatus_ = status;
            if (!finishing_) busy_.emplace(busyLoops_);
        });
    }
    // Waits for the command: its work is wanted whole.
    ~Load() { Finish(); }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

    // After the starts: no busy loops from now on.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        if (watcher_.joinable()) watcher_.join();
    }
    // Whether the busy loops, once started, are as many as wanted.
    bool BusyLoopsAsWanted() {
        std::lock_guard lock(mutex_);
        return !busy_ || busy_->count() == size_t(busyLoops_);
    }
    std::string Said() {
        std::lock_guard lock(mutex_);
        const std::string loops = std::to_string(busyLoops_) + " busy loops";
        if (!commandStatus_) return loops;
        return "the given work for " + std::to_string(int(commandSeconds_)) + " s (status " +
               std::to_string(WIFEXITED(*commandStatus_) ? WEXITSTATUS(*commandStatus_) : -1) +
               ")" + (busy_ ? ", then " + loops : "");
    }

  private:
    const int busyLoops_;
    pid_t command_ = -1;
    Clock::time_point began_;
    std::thread watcher_;
    std::mutex mutex_;
    std::optional<BusyLoops> busy_;
    std::optional<int> commandStatus_;
    double commandSeconds_ = 0;
    bool finishing_ = false;
};

TEST(PlayerStart, EveryFirstStartUnderLoadShowsTheWindow) {
    const MachineTurn turn;
    test::TempDir dir;
    std::string error;
    const int cores = KeepToTwoCores();
    ASSERT_GT(cores, 0);
    const char* work = std::getenv("VORN_START_STRESS_LOAD");
    Load load(kBusyLoopsPerCore * cores, work ? work : "");
    ASSERT_TRUE(load.BusyLoopsAsWanted());

    std::vector<int64_t> windowMs;
    std::string slow;
    int failed = 0;
    for (int number = 1; number <= kStarts; ++number) {
        const std::string game = dir.path() + "/game" + std::to_string(number);
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game, {}, &error)) << error;
        // As a player's X server is: it starts over whenever its last client
        // has left; the game is started as a player would start it, once the
        // server answered.
        test::XvfbServer server({}, test::XvfbServer::Reset::kWhenIdle);
        ASSERT_TRUE(server.ok()) << server.error();
        ASSERT_TRUE(server.Answers());
        const std::string err = dir.path() + "/stderr" + std::to_string(number) + ".txt";
        // A first start: no "Game.ini", so the first-start notice comes up
        // (and confirms itself, as every test's boxes do).
        test::Player player(game, err);
        const Clock::time_point began = Clock::now();
        auto waited = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
        };
        bool shown = false;
        while (!(shown = server.ShowsWindowOf(player.pid())) && player.Running() &&
               waited() < kWindowDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (shown) {
            windowMs.push_back(waited().count());
            if (windowMs.back() > kSlowStart.count())
                slow += " " + std::to_string(number) + " (" + std::to_string(windowMs.back()) + " ms)";
        } else {
            ++failed;
            ADD_FAILURE() << "start " << number << ": no window after " << waited().count() << " ms"
                          << (player.Running() ? "" : ", the player ended") << "; it said:\n"
                          << test::ReadFile(err);
        }
        // Ends as soon as its window was seen: the player is killed with its
        // scope, then its server goes.
    }
    EXPECT_EQ(failed, 0) << "of " << kStarts << " starts";
    EXPECT_TRUE(load.BusyLoopsAsWanted()) << "the starts ran short of their load";
    load.Finish();
    std::printf("load: %s\n", load.Said().c_str());
    if (!windowMs.empty()) {
        std::sort(windowMs.begin(), windowMs.end());
        std::printf("window seen after %lld ms (median), %lld ms (slowest), on %d cores\n",
                    static_cast<long long>(windowMs[windowMs.size() / 2]),
                    static_cast<long long>(windowMs.back()), cores);
    }
    if (!slow.empty())
        std::printf("starts slower than %lld s under this load, not failed:%s\n",
                    static_cast<long long>(kSlowStart.count() / 1000), slow.c_str());
}

}  // namespace
}  // namespace vorn
