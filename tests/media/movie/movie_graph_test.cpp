// Movies shown in graphs: the handle table, playing by the fake clock,
// pausing and resuming, through the software graph path.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/file/file.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_surfaces.h"
#include "media/movie/entries.h"
#include "media/movie/movie_data.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "platform/clock/clock.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/support/movie/movie_fixtures.h"

namespace vorn::test {
namespace {

class MovieGraph : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        InstallMovieHooks();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        FileFuncChangeDir(dir_.path().c_str());
        TheoraClip clip;
        clip.frames = 20;
        clip.fpsNumerator = 10;  // a frame every 100 ms
        clip.keyEvery = 5;
        const MovieBytes bytes = EncodeTheora(clip);
        dir_.Write("movie.ogv", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void TearDown() override {
        ResetMovieTable();
        cwd_.reset();
        GraphicsTest::TearDown();
    }
    // The frame number that the graph's picture shows.
    static int Shown(int graph) {
        const uint32_t p = GraphPixel(graph, 8, 8);
        return FrameNumberOfRgb(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF));
    }
    static MovieData* Movie(int graph) { return GetMovieData(GetGraphData(graph)->MovieHandle); }

    clock::FakeClock clock_;
    clock::ScopedClock useClock_{clock_};
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(MovieGraph, OpensStoppedOnItsFirstFrame) {
    const int g = LoadGraph("movie.ogv");
    ASSERT_GE(g, 0);
    int w = 0, h = 0;
    GetGraphSize(g, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    MovieData* m = Movie(g);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->isTheora, 1);
    EXPECT_EQ(m->stopped, 1);
    EXPECT_EQ(m->playing, 0);
    EXPECT_EQ(m->soundHandle, -1);  // no sound device here: played on the clock
    clock_.AdvanceMilliseconds(500);
    EXPECT_EQ(UpdateMovie(g), 0);
    EXPECT_EQ(Shown(g), 0);
}

TEST_F(MovieGraph, LoopingMovieShowsTheFrameDueAtTheClock) {
    const int g = LoadGraph("movie.ogv");
    ASSERT_GE(g, 0);
    ASSERT_EQ(PlayMovieToGraph(g, 3), 0);
    // Elapsed milliseconds, each from the start, and the frame due then.
    const struct {
        int ms, frame;
    } cases[] = {{0, 0}, {150, 1}, {990, 9}, {1999, 19}, {2000, 0}, {2350, 3}, {4720, 7}};
    int64_t elapsed = 0;
    for (const auto& c : cases) {
        clock_.AdvanceMilliseconds(c.ms - elapsed);
        elapsed = c.ms;
        EXPECT_EQ(UpdateMovie(g), 0);
        EXPECT_EQ(Shown(g), c.frame) << c.ms;
        EXPECT_EQ(Movie(g)->stopped, 0);
    }
}

TEST_F(MovieGraph, MovieThatDoesNotLoopEndsOnItsLastFrame) {
    const int g = LoadGraph("movie.ogv");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 0);  // 0 plays like 1
    EXPECT_EQ(Movie(g)->playType, 1);
    clock_.AdvanceMilliseconds(5000);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 19);
    EXPECT_EQ(Movie(g)->stopped, 0);
    UpdateMovie(g);  // still the last frame: the movie has ended
    EXPECT_EQ(Movie(g)->stopped, 1);
    EXPECT_EQ(Movie(g)->playing, 0);
    clock_.AdvanceMilliseconds(5000);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 19);
}

TEST_F(MovieGraph, PauseKeepsThePictureAndPlayContinuesFromIt) {
    const int g = LoadGraph("movie.ogv");
    ASSERT_GE(g, 0);
    PlayMovieToGraph(g, 3);
    clock_.AdvanceMilliseconds(420);
    PauseMovieToGraph(g);
    EXPECT_EQ(Shown(g), 4);
    clock_.AdvanceMilliseconds(3000);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 4);
    PlayMovieToGraph(g, -1);
    EXPECT_EQ(Movie(g)->playType, 3);
    clock_.AdvanceMilliseconds(250);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 6);
}

// Deactivating the window pauses every movie: each graph keeps the frame its
// movie stopped on, also before the next draw.
TEST_F(MovieGraph, PauseAllLeavesEveryGraphOnItsMoviesFrame) {
    const int a = LoadGraph("movie.ogv");
    const int b = LoadGraph("movie.ogv");
    ASSERT_GE(b, 0);
    PlayMovieToGraph(a, 3);
    clock_.AdvanceMilliseconds(150);
    UpdateMovie(a);
    ASSERT_EQ(Shown(a), 1);
    PlayMovieToGraph(b, 3);
    clock_.AdvanceMilliseconds(270);  // a is due at frame 4, b at frame 2
    PauseAllMovies();
    EXPECT_EQ(Shown(a), 4);
    EXPECT_EQ(Shown(b), 2);
    clock_.AdvanceMilliseconds(1000);
    UpdateMovie(a);
    UpdateMovie(b);
    EXPECT_EQ(Shown(a), 4);
    EXPECT_EQ(Shown(b), 2);
    ResumeAllMovies();
    clock_.AdvanceMilliseconds(100);
    UpdateMovie(a);
    EXPECT_EQ(Shown(a), 5);
}

TEST_F(MovieGraph, ResumeAllStartsOnlyMoviesPausedWithTheirMark) {
    const int a = LoadGraph("movie.ogv");
    const int b = LoadGraph("movie.ogv");
    const int c = LoadGraph("movie.ogv");
    ASSERT_GE(c, 0);
    PlayMovieToGraph(a, 3);
    PlayMovieToGraph(b, 3);
    // c never started.
    PauseAllMovies();
    EXPECT_EQ(Movie(a)->stopped, 1);
    EXPECT_EQ(Movie(a)->playing, 1);
    PauseMovieToGraph(b, 0);  // already stopped: left alone, mark kept
    EXPECT_EQ(Movie(b)->playing, 1);
    ResumeAllMovies();
    EXPECT_EQ(Movie(a)->stopped, 0);
    EXPECT_EQ(Movie(b)->stopped, 0);
    EXPECT_EQ(Movie(c)->stopped, 1);
    // Paused by the game without the mark, then by deactivation.
    PauseMovieToGraph(b, 0);
    PauseAllMovies();
    ResumeAllMovies();
    EXPECT_EQ(Movie(b)->stopped, 1);
    EXPECT_EQ(Movie(a)->stopped, 0);
}

TEST_F(MovieGraph, HandlesAndGraphsThatAreNoMovie) {
    const int plain = MakeGraph(8, 8, 0);
    ASSERT_GE(plain, 0);
    const struct {
        int graph, expected;
    } cases[] = {{plain, 0}, {-1, -1}, {plain + 1, -1}, {0x7FFFFFFF, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlayMovieToGraph(c.graph, 1), c.expected) << c.graph;
        EXPECT_EQ(PauseMovieToGraph(c.graph, 0), c.expected) << c.graph;
        EXPECT_EQ(UpdateMovie(c.graph), c.expected) << c.graph;
    }
}

TEST_F(MovieGraph, TableOfAHundredMovies) {
    std::vector<int> handles;
    for (int i = 0; i < kMovieTableSize; ++i) {
        const int h = OpenMovieToGraphBody("movie.ogv", nullptr, nullptr, 0);
        ASSERT_GE(h, 0) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(OpenMovieToGraphBody("movie.ogv", nullptr, nullptr, 0), -1);
    // Close slot 37 through a graph showing it.
    const int g = MakeGraph(8, 8, 0);
    GetGraphData(g)->MovieHandle = handles[37];
    EXPECT_EQ(DeleteGraph(g, 0), 0);
    EXPECT_EQ(GetMovieData(handles[37]), nullptr);
    const int again = OpenMovieToGraphBody("movie.ogv", nullptr, nullptr, 0);
    ASSERT_GE(again, 0);
    EXPECT_EQ(again & 0xFFFF, 37);
    EXPECT_NE(again, handles[37]);
    EXPECT_EQ(GetMovieData(handles[37]), nullptr);
    EXPECT_NE(GetMovieData(again), nullptr);
    EXPECT_EQ(GetMovieCount(), kMovieTableSize);
}

// Standard error names it once: as a picture when a graph was to be loaded
// from it (no picture, then no movie, with both reasons), as a movie when a
// movie was opened.
TEST_F(MovieGraph, FileThatIsNoMovieIsRefusedWithItsLogLine) {
    dir_.Write("noise.ogv", std::string(300, 'Z'));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraph("noise.ogv"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vorn: picture \"noise.ogv\": not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA "
              "data), and not a movie the player plays (no Ogg Theora, MPEG, AVI, ASF or MP4 data)\n");
    EXPECT_TRUE(Logged("ムービーファイルオープン処理時にエラーが発生しました"));
    EXPECT_EQ(GetMovieCount(), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenMovieToGraphBody("noise.ogv", nullptr, nullptr, 0), -1);
    EXPECT_EQ(OpenMovieToGraphBody("none.ogv", nullptr, nullptr, 0), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vorn: movie \"noise.ogv\": not a movie the player plays (no Ogg Theora, MPEG, AVI, ASF or MP4 "
              "data)\nvorn: movie \"none.ogv\": no such file, or it cannot be read\n");
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// A Theora movie with a Vorbis sound: the sound is its clock.
class SoundMovieGraph : public MovieGraph {
protected:
    void SetUp() override {
        MovieGraph::SetUp();
        auto device = std::make_unique<audio::ManualAudioDevice>();
        manual_ = device.get();
        ASSERT_EQ(StartSoundDevice(std::move(device)), 0);
        TheoraClip clip;
        clip.frames = 20;
        clip.fpsNumerator = 10;
        clip.keyEvery = 5;
        clip.soundMilliseconds = 1000;  // ends at frame 10
        const MovieBytes bytes = EncodeTheora(clip);
        dir_.Write("sound.ogv", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void TearDown() override {
        ResetMovieTable();
        DeleteAllSoundsBody(0);
        EndSoundDevice();
        MovieGraph::TearDown();
    }
    // Plays the output for ms milliseconds, the clock going with it and the
    // streams pumped as the library's message step does.
    void Play(int ms) {
        for (int i = 0; i < ms / 10; ++i) {
            manual_->Advance(441);
            clock_.AdvanceMilliseconds(10);
            ProcessStreamSounds();
        }
    }
    audio::ManualAudioDevice* manual_ = nullptr;
};

TEST_F(SoundMovieGraph, FramesFollowTheSoundWhileItPlaysThenTheClock) {
    const int g = LoadGraph("sound.ogv");
    ASSERT_GE(g, 0);
    ASSERT_NE(Movie(g)->soundHandle, -1);
    PlayMovieToGraph(g, 1);
    clock_.AdvanceMilliseconds(5000);  // the clock alone would be past the end
    Play(450);
    UpdateMovie(g);
    const int shown = Shown(g);
    const int soundMs = GetSoundCurrentTimeBody(Movie(g)->soundHandle);
    EXPECT_EQ(shown, soundMs / 100) << soundMs;
    EXPECT_GE(shown, 3);
    EXPECT_LE(shown, 5);
    // The sound ends at frame 10; the picture goes on by the clock from
    // where the sound ended, to its own last frame, and the movie ends.
    Play(600);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 10);
    Play(500);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 15);
    EXPECT_EQ(Movie(g)->stopped, 0);
    Play(500);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 19);
    UpdateMovie(g);
    EXPECT_EQ(Movie(g)->stopped, 1);
    Play(500);
    UpdateMovie(g);
    EXPECT_EQ(Shown(g), 19);
}

// A short movie's sound is its clock to the end, however few frames it has
// and wherever a muxer puts its sound: all of a second on one page after the
// video's, or at the end of the file.
TEST_F(SoundMovieGraph, ShortMovieWithSoundShowsEachHalfInItsTime) {
    const struct {
        int frames, fps;
        SoundLayout layout;
    } cases[] = {{25, 25, SoundLayout::kMuxed}, {24, 30, SoundLayout::kMuxed}, {15, 15, SoundLayout::kMuxed},
                 {23, 25, SoundLayout::kMuxed}, {60, 25, SoundLayout::kMuxed}, {25, 25, SoundLayout::kAtEnd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames at " << c.fps
                                          << (c.layout == SoundLayout::kMuxed ? ", muxed" : ", sound at the end"));
        TheoraClip clip;
        clip.width = 320;
        clip.height = 240;
        clip.frames = c.frames;
        clip.fpsNumerator = uint32_t(c.fps);
        clip.keyEvery = 64;
        clip.packetsPerPage = 100;
        clip.soundMilliseconds = c.frames * 1000 / c.fps;
        clip.soundLayout = c.layout;
        const int half = c.frames / 2;
        clip.picture = [half](int frame, int, int) { return frame < half ? kRedYuv : kGreenYuv; };
        const MovieBytes bytes = EncodeTheora(clip);
        dir_.Write("short.ogv", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const int g = LoadGraph("short.ogv");
        ASSERT_GE(g, 0);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        PlayMovieToGraph(g, 1);
        // Drawn at every step, as a game draws it.
        auto colourAfter = [&](int ms) {
            for (int t = 0; t < ms; t += 10) {
                Play(10);
                UpdateMovie(g);
            }
            const uint32_t p = GraphPixel(g, 160, 120);
            const int red = int(p >> 16 & 0xFF), green = int(p >> 8 & 0xFF);
            return red > 200 && green < 60 ? "red" : green > 200 && red < 60 ? "green" : "neither";
        };
        const int length = clip.soundMilliseconds;
        EXPECT_STREQ(colourAfter(length / 4), "red") << "at a quarter of its length";
        EXPECT_STREQ(colourAfter(length / 2), "green") << "at three quarters";
        EXPECT_STREQ(colourAfter(length), "green") << "after its end";
        DeleteGraph(g, 0);
    }
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// Makes no graph at all.
class NoSurfaces final : public GraphSurfaceMaker {
public:
    int Create(GraphData&) override { return -1; }
    int CreateDerived(GraphData&, int, int, int, int, const GraphData&) override { return -1; }
    void Delete(GraphData&) override {}
    int TransferImage(GraphData&, const BaseImage&, const BaseImage*, int, int) override { return -1; }
    int TransferPixels(GraphData&, const void*, int, const ColorFormat&, const Rect&) override { return -1; }
    int Fill(GraphData&, int, int, int, int) override { return -1; }
};

// The movie opened, with its decoder thread and its sound, but no graph can
// show it: nothing would ever close it, so the load does.
TEST_F(SoundMovieGraph, MovieWhoseGraphCannotBeMadeIsClosedAgain) {
    auto none = std::make_shared<NoSurfaces>();
    SetGraphSurfaceMaker2D(none);
    SetGraphSurfaceMaker3D(none);
    EXPECT_EQ(LoadGraph("sound.ogv"), -1);
    EXPECT_TRUE(Logged("右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：sound.ogv"));
    EXPECT_EQ(GetMovieCount(), 0);
    EXPECT_EQ(GetSoundState().liveCount, 0) << "the movie's sound is deleted";
    SetGraphSurfaceMaker2D(nullptr);
    SetGraphSurfaceMaker3D(nullptr);
    const int g = LoadGraph("sound.ogv");
    ASSERT_GE(g, 0);
    EXPECT_EQ(GetMovieCount(), 1);
    EXPECT_EQ(GetSoundState().liveCount, 1);
}

}  // namespace
}  // namespace vorn::test
