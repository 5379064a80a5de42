#include "platform/midi/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/device.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::midi {
namespace {

// The loudest sample of frames of output.
int Peak(audio::ManualAudioDevice& device, int frames) {
    int peak = 0;
    for (int done = 0; done < frames; done += 441)
        for (int16_t v : device.Advance(441)) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

class MidiPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        audio::SetManualAudioMode(true);
        device = audio::OpenAudioDevice();
        manual = dynamic_cast<audio::ManualAudioDevice*>(device.get());
        ASSERT_NE(manual, nullptr);
        std::string why;
        player = Player::Create(&why);
        ASSERT_NE(player, nullptr) << why;
        audio::AttachOutputSource(player);
    }
    void TearDown() override {
        if (player) audio::DetachOutputSource(player.get());
    }
    std::unique_ptr<audio::AudioDevice> device;
    audio::ManualAudioDevice* manual = nullptr;
    std::shared_ptr<Player> player;
};

TEST_F(MidiPlayer, PlaysARegisteredFileIntoTheOutput) {
    ASSERT_EQ(player->AddList(1, test::MidiFile({{60, 110}, {67, 110}, {72, 110}})), 0);
    EXPECT_EQ(Peak(*manual, 4410), 0) << "silent before a play";
    EXPECT_EQ(player->Play(0, 2, 0), -1) << "no such entry";
    ASSERT_EQ(player->Play(0, 1, 0), 0);
    EXPECT_TRUE(player->Playing());
    EXPECT_GT(Peak(*manual, 22050), 500);
    player->SetMasterVolume(-2500);
    Peak(*manual, 441);  // the gain applies from the next block
    EXPECT_EQ(Peak(*manual, 4410), 0) << "-2500 is silence";
    player->SetMasterVolume(0);
    player->Stop();
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(Peak(*manual, 4410), 0) << "stop ends the sound at once";
}

// Decibels of the output's root mean square over frames.
double LevelDb(audio::ManualAudioDevice& device, int frames) {
    double sum = 0;
    for (int done = 0; done < frames; done += 441)
        for (int16_t v : device.Advance(441)) sum += double(v) * v;
    return 10 * std::log10(sum / (2.0 * frames));
}

// The master volume is (percent - 100) * 25 and sounds as sampled sound of
// that percent does: half the percent is 3 dB less, a fifth 7 dB less.
TEST_F(MidiPlayer, TheMasterVolumeFollowsTheRuleOfSampledSound) {
    audio::DetachOutputSource(player.get());
    // A player of its own for each: nothing of an earlier play sounds on.
    auto level = [&](int master) {
        std::string why;
        std::shared_ptr<Player> p = Player::Create(&why);
        EXPECT_NE(p, nullptr) << why;
        if (!p) return 0.0;
        audio::AttachOutputSource(p);
        EXPECT_EQ(p->AddList(1, test::MidiFile({{60, 110}, {67, 110}})), 0);
        p->SetMasterVolume(master);
        EXPECT_EQ(p->Play(0, 1, 0), 0);
        const double db = LevelDb(*manual, 22050);
        audio::DetachOutputSource(p.get());
        return db;
    };
    const double full = level(0);
    EXPECT_NEAR(level(-1250) - full, 10 * std::log10(0.5), 0.1);
    EXPECT_NEAR(level(-2000) - full, 10 * std::log10(0.2), 0.1);
}

TEST_F(MidiPlayer, ASingleFileEndsAndALoopedOneGoesOn) {
    ASSERT_EQ(player->AddList(5, test::MidiFile({{60, 100}}, 100000)), 0);  // 0.1 s
    ASSERT_EQ(player->Play(0, 5, 0), 0);
    // Done once the last note's release has died away.
    Peak(*manual, 6 * 44100);
    EXPECT_FALSE(player->Playing());
    ASSERT_EQ(player->Play(1, 5, 0), 0);
    Peak(*manual, 6 * 44100);
    EXPECT_TRUE(player->Playing());
    EXPECT_GT(Peak(*manual, 4410), 500);
}

// A song played once tells its end once; a repeating one, a stopped one and
// one played again before its end tell nothing.
TEST_F(MidiPlayer, TheEndNoticeComesOnceForASongPlayedOnce) {
    int notices = 0;
    player->SetEndNotice([&] { ++notices; });
    ASSERT_EQ(player->AddList(5, test::MidiFile({{60, 100}}, 100000)), 0);  // 0.1 s
    ASSERT_EQ(player->Play(0, 5, 0), 0);
    Peak(*manual, 4410);
    EXPECT_EQ(notices, 0) << "still playing";
    Peak(*manual, 6 * 44100);
    EXPECT_EQ(notices, 1);
    Peak(*manual, 44100);
    EXPECT_EQ(notices, 1) << "once only";
    ASSERT_EQ(player->Play(1, 5, 0), 0);
    Peak(*manual, 6 * 44100);
    ASSERT_EQ(player->Play(0, 5, 0), 0);
    player->Stop();
    Peak(*manual, 6 * 44100);
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(player->Play(0, 5, 0), 0);
    Peak(*manual, 6 * 44100);
    EXPECT_EQ(notices, 2);
}

TEST_F(MidiPlayer, RefusesWhatIsNoMidiFile) {
    EXPECT_EQ(player->AddList(1, test::Bytes(100, 0x4D)), -1);
    EXPECT_EQ(player->Play(0, 1, 0), -1);
}

TEST(MidiTempo, DepthsMatchTheGamesSpeeds) {
    // The game's depth of a speed s: (s - 100) / 2 from 100 up, else 2s - 200.
    for (int speed : {50, 75, 100, 150, 200}) {
        const int depth = speed >= 100 ? (speed - 100) / 2 : 2 * speed - 200;
        EXPECT_DOUBLE_EQ(TempoOfDepth(depth), speed / 100.0) << speed;
    }
}

TEST(MidiSoundFont, AMissingOneIsReported) {
    setenv("VORN_SOUNDFONT", "/nonexistent/none.sf2", 1);
    std::string why;
    EXPECT_EQ(Player::Create(&why), nullptr);
    EXPECT_NE(why.find("SoundFont"), std::string::npos);
    unsetenv("VORN_SOUNDFONT");
    EXPECT_FALSE(FindSoundFont().empty()) << "the General MIDI SoundFont is installed";
}

}  // namespace
}  // namespace vorn::midi
