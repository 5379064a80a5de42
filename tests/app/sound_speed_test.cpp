// Sound rates in the real player under the test X server: a game that
// writes the music's speed and plays an effect too fast for the platform at
// every frame logs each refused rate once, on a line of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/log_lines.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::Player;
using test::PollUntil;

class SoundSpeedOnXvfb : public test::PlayerOnXvfb {};

// The village's music is 22050 Hz: speed 0 is its recorded rate, -50 a
// rate below zero, 150 33075 Hz. The chime (effect 4) at 1000% asks for
// 220500 Hz, past the 200000 Hz the platform plays.
TEST_F(SoundSpeedOnXvfb, RefusedRatesWrittenAtEveryFrameAreLoggedOnceEach) {
    std::ofstream(game() + "/Game.ini", std::ios::binary)
        << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
    test::SetSystemDatabaseNumber(game(), 3, 4, 2, 1000);
    test::ReplaceCommonEventCommands(game(), 0,
                                     "set V[9] = 1\n"
                                     "sound bgm 0\n"
                                     "loop 100\n"
                                     "  set SV[96] = 0\n"
                                     "  set SV[96] = -50\n"
                                     "  set SV[96] = 150\n"
                                     "  sound se 4\n"
                                     "  wait 1\n"
                                     "text S[3] = \"done\"\n"
                                     "text write S[3] to \"Done.txt\"\n"
                                     "raw 175\n");
    Player player(game(), errFile(), {{"Test_Of_Main"}, {}});
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Said();
    ASSERT_TRUE(sfs::exists(game() + "/Done.txt")) << Said();
    const std::string log = test::ReadFile(game() + "/Log.txt");
    EXPECT_EQ(test::CountOf(log, "は範囲外です"), 2u) << "speed 0 is no refused rate: " << log;
    for (const char* line : {"再生周波数 -11025 Hz は範囲外です（100 から 200000 Hz まで） in SetSoundFrequency",
                             "再生周波数 220500 Hz は範囲外です（100 から 200000 Hz まで） in SetSoundFrequency"})
        EXPECT_TRUE(test::StandsOnceAsALogLine(log, line));
}

}  // namespace
}  // namespace vorn
