// A BGM of tens of megabytes, loaded as the game loads its music: the file's
// bytes are held once, by the stream sound that plays from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "media/sound/entries.h"
#include "tests/game/sound/sound_channels_fixture.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {
namespace {

// What the process holds in memory at most from a start on, beyond what it
// held then: the kernel's peak of its resident memory, which the process
// may set back to the present.
class PeakResident {
public:
    // False where the kernel does not let the peak be set back.
    bool Start() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        start_ = Kilobytes("VmRSS:");
        return clear.good() && start_ >= 0 && Kilobytes("VmHWM:") <= start_ + 1024;
    }
    int64_t BytesSinceStart() const { return (Kilobytes("VmHWM:") - start_) * 1024; }

private:
    static int64_t Kilobytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
        }
        return -1;
    }
    int64_t start_ = -1;
};

TEST_F(SoundChannelsTest, ALongBgmIsHeldOnce) {
    // Four and a half minutes of a tone in 16-bit stereo: 48 MB.
    const Bytes second = SampleBytes(Tone(44100, 2, 44100));
    const int seconds = 272;
    const uint32_t dataBytes = uint32_t(second.size()) * seconds;
    Bytes header = PcmWave(2, 44100, 16, {});
    ASSERT_EQ(header.size(), 44u);
    for (int i = 0; i < 4; ++i) {
        header[4 + size_t(i)] = uint8_t((dataBytes + 36) >> (8 * i));
        header[40 + size_t(i)] = uint8_t(dataBytes >> (8 * i));
    }
    {
        std::ofstream out(dir->path() + "/Data/long.wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        for (int i = 0; i < seconds; ++i)
            out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size()));
        ASSERT_TRUE(out.good());
    }
    const int64_t fileBytes = int64_t(header.size()) + dataBytes;
    SetRows(kSoundBgm, {{"long.wav"}});
    PeakResident peak;
    if (!peak.Start()) GTEST_SKIP() << "the kernel does not let the peak of resident memory be set back";
    Play(kSoundBgm, 0);
    const int64_t held = peak.BytesSinceStart();
    const int32_t handle = ch().EntryHandle(kSoundBgm, 0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(GetSoundTotalTime(handle), seconds * 1000);
    // The file once, and what the sound and its bookkeeping take beside it
    // (the memory checker's shadow of the file among them); not the file
    // twice.
    EXPECT_LT(held, fileBytes + fileBytes / 2) << "held " << held << " bytes for a file of " << fileBytes;
    heard.clear();
    Update(2);
    Run(20);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t s) { return std::abs(s) > 1000; }))
        << "the tone is heard";
}

}  // namespace
}  // namespace vorn::test
