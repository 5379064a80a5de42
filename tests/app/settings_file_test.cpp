// The real player with a "Game.ini" of gigabytes (sparse: its text, then
// zeros): it reads the first megabyte, says so once, and starts as quickly
// as with the file it writes itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/app/player_process.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

constexpr char kIni[] = "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\nSEandBGM=3\r\nFrameSkip=0\r\n";
constexpr char kCut[] = "vorn: settings file \"Game.ini\" is over 1 MB: the player reads its first 1048576 bytes";

class SettingsFile : public test::PlayerOnXvfb {
  protected:
    // Plays with a Game.ini of `size` bytes until the game's first drawn
    // frame (its title in the window), then ends it: how long the window
    // took, and what the player said.
    std::chrono::duration<double> Start(uint64_t size, std::string* said) {
        std::filesystem::remove(game() + "/Game.ini");
        dir.WriteSized("game/Game.ini", kIni, size);
        const auto start = std::chrono::steady_clock::now();
        test::Player player(game(), errFile());
        EXPECT_TRUE(test::PollUntil(player, [&] { return !player.WindowTitled("VORN").empty(); }))
            << "no game window with a Game.ini of " << size << " bytes\n"
            << Said();
        const auto took = std::chrono::steady_clock::now() - start;
        kill(player.pid(), SIGTERM);
        EXPECT_EQ(player.Wait(), 0) << Said();
        *said = Err();
        return took;
    }
};

TEST_F(SettingsFile, AFileOfGigabytesCostsNoMoreThanASmallOne) {
    std::string said;
    // The small file before and after, so that the machine's load at one
    // moment does not make the reference.
    const auto small1 = Start(sizeof kIni - 1, &said);
    EXPECT_EQ(said.find("settings file"), std::string::npos) << said;
    const auto huge = Start(3'000'000'000, &said);
    EXPECT_EQ(test::CountOf(said, kCut), 1u) << said;
    // Its end wrote the settings back as the player writes them.
    const std::string ini = test::ReadFile(game() + "/Game.ini");
    EXPECT_EQ(ini.rfind("Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\n", 0), 0u);
    EXPECT_LT(ini.size(), 1024u);
    const auto small2 = Start(sizeof kIni - 1, &said);
    // Old players took some fifty times as long; a load spike during one
    // start must not fail it.
    EXPECT_LT(huge.count(), 10 * std::max(small1, small2).count())
        << "small " << small1.count() << " s and " << small2.count() << " s, 3 GB " << huge.count() << " s";
}

}  // namespace
}  // namespace vorn
