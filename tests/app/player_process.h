// The player built with these tests, and the fixture of the end-to-end tests
// under the test X server: one server for a suite, a game (the demo unless a
// suite names another) written into a fresh folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/made_game.h"
#include "tests/support/player_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"
#include "tools/mkgame/mkgame.h"

namespace vorn::test {

class Player : public PlayerProcess {
  public:
    Player(const std::string& folder, const std::string& errFile, const Options& options = {})
        : PlayerProcess(VORN_PLAYER, folder, errFile, options) {}
};

class PlayerOnXvfb : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        ASSERT_FALSE(Capture("command -v xdotool").empty()) << "xdotool is missing (scripts/install-deps)";
        std::string error;
        ASSERT_TRUE(MakeGameOnce(GameSource(), game(), {}, &error)) << error;
    }
    virtual std::string GameSource() const { return VORN_DEMO_SOURCE; }
    std::string game() const { return dir.path() + "/game"; }
    std::string errFile() const { return dir.path() + "/stderr.txt"; }
    std::string Err() const { return ReadFile(errFile()); }
    // What the player said, and its log when it wrote one.
    std::string Said() const { return Err() + ReadFile(game() + "/Log.txt"); }
    // Focuses the window of a player whose box waits, and presses the
    // decision key (again while a key came before the box looked at the
    // keys) until the player has ended; false when it did not in two and a
    // half minutes, a guard against a hang that the end of a game, under the
    // sanitizers on a busy machine, stays well within.
    static bool ConfirmUntilEnded(Player& player) {
        const std::string window = player.WindowTitled("");
        if (window.empty()) return false;
        FocusWindow(player, window);
        return PressUntil(player, "Return", [&] { return !player.Running(); }, 1500);
    }

    using Picture = std::vector<uint32_t>;
    // What the 640 x 480 window shows; empty before it shows so.
    static Picture WindowPicture(const std::string& window) {
        int w = 0, h = 0;
        Picture shot = server->CaptureWindow(std::stoul(window), &w, &h);
        if (w != 640 || h != 480) return {};
        return shot;
    }
    // Polls the window until it stands still (the same at two looks in a
    // row) on a picture `wanted` holds of, or `stop` holds of what it shows;
    // the picture it stood on, empty when `stop` held or none came in time.
    static Picture SettledPicture(
        Player& player, const std::string& window, const std::function<bool(const Picture&)>& wanted,
        const std::function<bool(const Picture&)>& stop = [](const Picture&) { return false; }) {
        Picture last, settled;
        PollUntil(player, [&] {
            Picture now = WindowPicture(window);
            if (stop(now)) return true;
            const bool same = !now.empty() && now == last;
            last = std::move(now);
            if (!same || !wanted(last)) return false;
            settled = last;
            return true;
        });
        return settled;
    }

    static inline std::unique_ptr<XvfbServer> server;
    TempDir dir;
};

}  // namespace vorn::test
