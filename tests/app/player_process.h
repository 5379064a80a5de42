// The real player as a child process for the end-to-end tests under the test
// X server: its standard error in a file, its windows found through xdotool,
// keys held long enough for the game's once-a-frame poll.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"
#include "tools/mkgame/mkgame.h"

namespace vorn::test {

inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class PlayerProcess {
  public:
    struct Options {
        std::vector<std::string> arguments;                        // after the game folder
        std::vector<std::pair<std::string, std::string>> environment;  // set in the child
    };
    PlayerProcess(const std::string& folder, const std::string& errFile, const Options& options = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            if (FILE* f = std::freopen(errFile.c_str(), "w", stderr)) (void)f;
            for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(VORN_PLAYER), const_cast<char*>(folder.c_str())};
            for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VORN_PLAYER, argv.data());
            _exit(127);
        }
    }
    ~PlayerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status, -1 after a signal.
    int Wait() {
        if (exited_) return status_;
        int s = 0;
        waitpid(pid_, &s, 0);
        exited_ = true;
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return status_;
    }
    bool Running() {
        int s = 0;
        if (exited_) return false;
        if (waitpid(pid_, &s, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
            return false;
        }
        return true;
    }
    int status() const { return status_; }

    // Its visible window whose title holds `word`, looked up at each call
    // (the start-up may replace the window); empty when there is none.
    std::string WindowTitled(const std::string& word) const {
        std::istringstream ids(Capture("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
        for (std::string id; std::getline(ids, id);)
            if (!id.empty() && Capture("xdotool getwindowname " + id + " 2>/dev/null").find(word) != std::string::npos)
                return id;
        return "";
    }

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

// Polls until `done` holds or the player has ended (or `tries` tenths of a
// second passed); whether `done` holds at the end.
template <typename Done>
bool PollUntil(PlayerProcess& player, Done done, int tries = 600) {
    for (int i = 0; i < tries; ++i) {
        if (done()) return true;
        if (!player.Running()) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// Held long enough for the game's poll, once a frame, to see it.
inline void HoldKey(const std::string& key) {
    std::system(("xdotool keydown " + key).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::system(("xdotool keyup " + key).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// One test X server for a suite; each test gets the demo game written into
// a fresh folder.
class PlayerOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        ASSERT_FALSE(Capture("command -v xdotool").empty()) << "xdotool is missing (scripts/install-deps)";
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, game(), {}, &error)) << error;
    }
    std::string game() const { return dir.path() + "/game"; }
    std::string errFile() const { return dir.path() + "/stderr.txt"; }
    std::string Err() const { return ReadFile(errFile()); }
    // What the player said, and its log when it wrote one.
    std::string Said() const { return Err() + ReadFile(game() + "/Log.txt"); }

    static inline std::unique_ptr<XvfbServer> server;
    TempDir dir;
};

}  // namespace vorn::test
