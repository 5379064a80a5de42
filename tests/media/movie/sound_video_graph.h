// Movie files shown in graphs with their sound, heard through the manual
// mixer on the fake clock.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {

// Loud enough to be the tone and not codec noise.
constexpr int kHeard = 4000;

class SoundVideoGraph : public VideoGraph {
protected:
    void SetUp() override {
        VideoGraph::SetUp();
        auto device = std::make_unique<audio::ManualAudioDevice>();
        manual_ = device.get();
        ASSERT_EQ(StartSoundDevice(std::move(device)), 0);
    }
    void TearDown() override {
        ResetMovieTable();
        DeleteAllSoundsBody(0);
        EndSoundDevice();
        VideoGraph::TearDown();
    }
    // Mixes ms milliseconds of output, the clock going with it and the
    // streams pumped as the library's message step does, and answers its
    // loudest sample.
    int Play(int ms) {
        int loudest = 0;
        for (int i = 0; i < ms / 10; ++i) {
            for (int16_t s : manual_->Advance(441)) loudest = std::max(loudest, std::abs(int(s)));
            clock_.AdvanceMilliseconds(10);
            ProcessStreamSounds();
        }
        return loudest;
    }
    static int SoundMs(int graph) { return GetSoundCurrentTimeBody(Movie(graph)->soundHandle); }

    audio::ManualAudioDevice* manual_ = nullptr;
};

}  // namespace vorn::test
