// Movie files shown in graphs, on the fake clock, and with their sound
// heard through the manual mixer.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "media/file/archive.h"
#include "media/file/file.h"
#include "media/graphics/entries.h"
#include "media/movie/entries.h"
#include "media/movie/movie_data.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "platform/clock/clock.h"
#include "platform/video/video.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/support/movie/movie_fixtures.h"

namespace vorn::test {

class VideoGraph : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        InstallMovieHooks();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        FileFuncChangeDir(dir_.path().c_str());
    }
    void TearDown() override {
        ResetMovieTable();
        video::SetLogSink(nullptr);
        ArcInitialize();
        SetUseArchiveFlagBody(0);
        cwd_.reset();
        GraphicsTest::TearDown();
    }
    // soundMs > 0 adds a tone of that length.
    std::string Encode(FfmpegKind kind, const char* name, int frames, int soundMs = 0) {
        FfmpegClip clip;
        clip.kind = kind;
        clip.frames = frames;
        clip.fps = 25;  // 40 ms a frame
        clip.soundMilliseconds = soundMs;
        const std::string path = dir_.path() + "/" + name;
        EncodeWithFfmpeg(clip, path);
        return path;
    }
    // Loads the file as a graph and plays it for a second, drawn as a game
    // draws it; the graph, or -1.
    int LoadAndPlay(const char* name) {
        const int g = LoadGraph(name);
        if (g < 0) return g;
        PlayMovieToGraph(g, 1);
        for (int step = 0; step < 10; ++step) {
            clock_.AdvanceMilliseconds(100);
            UpdateMovie(g);
        }
        return g;
    }
    static int Shown(int graph) {
        const uint32_t p = GraphPixel(graph, 16, 16);
        return FrameNumberOfRgb(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
    }
    static MovieData* Movie(int graph) { return GetMovieData(GetGraphData(graph)->MovieHandle); }

    clock::FakeClock clock_;
    clock::ScopedClock useClock_{clock_};
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
};

// Loud enough to be a fixture's tone and not codec noise.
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
    // The same, the movie drawn after every 10 ms as a game draws it every
    // frame.
    int PlayDrawn(int graph, int ms) {
        int loudest = 0;
        for (int i = 0; i < ms / 10; ++i) {
            loudest = std::max(loudest, Play(10));
            UpdateMovie(graph);
        }
        return loudest;
    }
    static int SoundMs(int graph) { return GetSoundCurrentTimeBody(Movie(graph)->soundHandle); }

    audio::ManualAudioDevice* manual_ = nullptr;
};

}  // namespace vorn::test
