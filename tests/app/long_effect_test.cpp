// The real player on the demo whose chime is a long Ogg Vorbis effect,
// decoded whole at the play command: one that states a second decodes
// that, not the twenty minutes its packets hold, and a consistent ten
// minutes are held once. Each is weighed by the player's peak resident
// memory against the demo's own chime in the same test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/sound/silent_vorbis.h"

namespace vorn {
namespace {

using test::Player;
using test::PollUntil;

// The process's peak resident memory so far in KB, -1 once it is gone.
long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        long kb = -1;
        fields >> kb;
        return kb;
    }
    return -1;
}

class LongEffect : public test::PlayerOnXvfb {
  protected:
    // Plays the chime, waits a second and ends the game: the player's peak
    // resident memory in KB, -1 when it did not end with status 0.
    long PeakPlayingTheChime(const test::Bytes* chime) {
        if (chime) {
            std::ofstream(game() + "/Data/Sound/Chime.wav", std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(chime->data()), std::streamsize(chime->size()));
        }
        // Not the first start (whose notice would speak), in software mode.
        std::ofstream(game() + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=1\r\nSEandBGM=3\r\n";
        test::ReplaceCommonEventCommands(game(), 0, "set V[9] = 1\nsound se 4\nwait 60\nraw 175\n");
        Player player(game(), errFile());
        long peak = -1;
        // The peak only grows; the last look before the end holds the load.
        const bool ended = PollUntil(player, [&] {
            peak = std::max(peak, PeakKilobytes(player.pid()));
            return !player.Running();
        });
        EXPECT_TRUE(ended) << Said();
        EXPECT_EQ(player.Wait(), 0) << Err();
        EXPECT_EQ(Err(), "");
        return peak;
    }
};

TEST_F(LongEffect, DecodesWhatItsFileStatesAndHoldsItOnce) {
    constexpr long kStereoBytesPerMinute = 60 * 44100 * 4;
    const long reference = PeakPlayingTheChime(nullptr);
    ASSERT_GT(reference, 0);
    // 212 MB of PCM in its packets, a second stated.
    const test::Bytes stating = test::SilentVorbis(2, 44100, int64_t{20} * 60 * 44100, 44100);
    const long statingPeak = PeakPlayingTheChime(&stating);
    ASSERT_GT(statingPeak, 0);
    EXPECT_LT(statingPeak - reference, 32 * 1024) << "KB more than the demo's own chime";
    // 106 MB of PCM, held once.
    const test::Bytes consistent = test::SilentVorbis(2, 44100, int64_t{10} * 60 * 44100);
    const long consistentPeak = PeakPlayingTheChime(&consistent);
    ASSERT_GT(consistentPeak, 0);
    EXPECT_LT(consistentPeak - reference, 10 * kStereoBytesPerMinute / 1024 * 5 / 4)
        << "KB more than the demo's own chime, for " << 10 * kStereoBytesPerMinute / 1024 << " KB of PCM";
}

}  // namespace
}  // namespace vorn
