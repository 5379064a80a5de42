// A sound device in manual mode for playback tests: the mixer runs only when
// the test advances it, and the stream pump runs after every step.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/base/log.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/text/text.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

class ManualSound : public ::testing::Test {
  protected:
    void SetUp() override {
        auto device = std::make_unique<audio::ManualAudioDevice>();
        manual = device.get();
        ASSERT_EQ(StartSoundDevice(std::move(device)), 0);
    }
    void TearDown() override {
        DeleteAllSoundsBody(0);
        EXPECT_EQ(SoundMixer()->BufferCount(), 0) << "every buffer released";
        EndSoundDevice();
        if (logDir_) {
            SetDebugOutputSink(nullptr);
            SetStartupDirectory("");
            logDir_.reset();
        }
    }

    // From here on the library's log lines are kept in LogText() (the log
    // file goes to a temporary folder).
    void CaptureLog() {
        logDir_ = std::make_unique<TempDir>();
        SetStartupDirectory(logDir_->path());
        SetOutputLogFlagBody(1);
        LogText().clear();
        SetDebugOutputSink([](const char* t) { LogText() += t; });
    }
    static std::string& LogText() {
        static std::string text;
        return text;
    }
    // "Log.txt" as CaptureLog's folder holds it (UTF-8, lines ending in CR LF).
    std::string LogFile() const { return logDir_ ? ReadFile(logDir_->path() + "/Log.txt") : ""; }
    // Whether the log holds the system's text (given in UTF-8).
    static bool Logged(const char* utf8) { return LogText().find(text::Sjis(utf8)) != std::string::npos; }

    // steps of frames each, pumping the streams after each; the output is
    // appended to heard.
    void Run(int steps, int frames = 441) {
        for (int i = 0; i < steps; ++i) {
            const auto& out = manual->Advance(frames);
            heard.insert(heard.end(), out.begin(), out.end());
            ProcessStreamSounds();
        }
    }
    // Frames [from, from + count) of src, stereo.
    static std::vector<int16_t> Frames(const std::vector<int16_t>& src, int from, int count) {
        return {src.begin() + 2 * from, src.begin() + 2 * (from + count)};
    }
    static void ExpectSame(const std::vector<int16_t>& got, size_t at, const std::vector<int16_t>& want) {
        ASSERT_LE(at + want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[at + i], want[i]) << "sample " << at + i << " (frame " << (at + i) / 2 << ")";
    }
    int Load(const Bytes& image, int createType, int buffers = 1) {
        SetCreateSoundTypeBody(createType);
        return LoadSoundFromMemoryImageBody(image.data(), int(image.size()), buffers, -1);
    }
    // The PCM bytes a whole sound holds.
    static Bytes WholePcm(int handle) {
        const SoundData* d = GetSoundData(handle);
        if (!d || !d->pcmData) return {};
        return Bytes(d->pcmData->data(), d->pcmData->data() + d->pcmSize);
    }
    // The 16-bit samples a sound of the image holds decoded whole (none
    // when it does not load).
    std::vector<int16_t> DecodedWhole(const Bytes& image) {
        const int whole = Load(image, 0);
        if (whole < 0) return {};
        return Samples16(WholePcm(whole));
    }

    audio::ManualAudioDevice* manual = nullptr;
    std::vector<int16_t> heard;

  private:
    std::unique_ptr<TempDir> logDir_;
};

// Stereo 16-bit samples that never repeat within a few seconds and are
// never 0, so a gap or a slip shows.
inline std::vector<int16_t> Distinct(int frames) {
    std::vector<int16_t> s(size_t(frames) * 2);
    uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1103515245u + 12345u;
        v = int16_t(((x >> 16) & 0x3FFF) + 1) * ((x & 0x100) ? 1 : -1);
    }
    return s;
}

}  // namespace vorn::test
