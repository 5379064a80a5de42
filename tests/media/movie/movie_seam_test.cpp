// Where a looping movie starts over: its sound starts over as soon as the
// pass ends, whenever the game draws, and its picture with it. The player's
// pace is played out sample by sample: the sound device takes 1024 sample
// frames at a time, the message thread pumps the stream sounds every 17 ms
// and the game draws the movie every sixtieth of a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "media/screen/screen.h"
#include "media/sound/sound_play.h"
#include "tests/media/movie/video_graph_fixture.h"

namespace vorn::test {
namespace {

constexpr int kRate = 44100;
// Quieter than this, a sample of the tone (at half of full scale) is one
// of the two or three about each of its zero crossings.
constexpr int kQuiet = 2000;

// A sound as long as its picture, one of 0.9 s and one of 1.1 s, and the
// pass they make with a picture of a second.
struct Seam {
    int soundMs;
    int passMs;
};
constexpr Seam kSeams[] = {{1000, 1000}, {900, 1000}, {1100, 1100}};

class MovieSeam : public SoundVideoGraph {
protected:
    // A looping movie of 25 frames at 25 a second, each numbered by itself,
    // beside a tone of soundMs in PCM of whole blocks, so that the track is
    // as long as the tone: an AVI, or a WMV, whose file does not count its
    // frames; the graph, or -1.
    int PlayLooping(int soundMs, FfmpegKind kind = FfmpegKind::Avi) {
        FfmpegClip clip;
        clip.kind = kind;
        clip.frames = 25;
        clip.soundMilliseconds = soundMs;
        clip.soundCodec = "pcm_s16le";
        clip.soundBlock = 441;
        EncodeWithFfmpeg(clip, dir_.path() + "/loop.movie");
        const int g = LoadGraph("loop.movie");
        if (g >= 0) PlayMovieToGraph(g, 3);
        return g;
    }
    // The same as an Ogg Theora movie, its tone beside its picture as a
    // muxer writes them.
    int PlayLoopingTheora(int soundMs) {
        TheoraClip clip;
        clip.frames = 25;
        clip.fpsNumerator = 25;
        clip.soundMilliseconds = soundMs;
        clip.soundLayout = SoundLayout::kMuxed;
        const MovieBytes bytes = EncodeTheora(clip);
        dir_.Write("loop.ogv", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const int g = LoadGraph("loop.ogv");
        if (g >= 0) PlayMovieToGraph(g, 3);
        return g;
    }

    // Plays ms of the player's time and answers the left channel of what
    // came out. After every draw the picture is the frame of the sound's
    // time (the last frame standing after the picture's end); the time
    // reached before the sound started over is kept for each pass.
    std::vector<int16_t> RunAsThePlayer(int graph, int ms) {
        std::vector<int16_t> left;
        const int64_t end = now_ + int64_t(ms) * 1000;
        while (now_ < end) {
            const int64_t device = callbacks_ * 1024 * 1000000 / kRate;
            const int64_t pump = pumps_ * 17000;
            const int64_t draw = draws_ * 1000000 / 60;
            const int64_t next = std::min({device, pump, draw});
            clock_.AdvanceMicroseconds(next - now_);
            now_ = next;
            if (next == device) {
                const std::vector<int16_t>& out = manual_->Advance(1024);
                for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
                ++callbacks_;
            } else if (next == pump) {
                ProcessStreamSounds();
                ++pumps_;
            } else {
                ++Screen().frameCounter;
                UpdateMovie(graph);
                const int soundMs = SoundMs(graph);
                EXPECT_EQ(Shown(graph), std::min(soundMs * 25 / 1000, 24)) << "at " << now_ / 1000 << " ms";
                if (soundMs < lastSoundMs_) passesReached_.push_back(lastSoundMs_);
                lastSoundMs_ = soundMs;
                ++draws_;
            }
        }
        return left;
    }

    // The longest run of quiet samples within [from, to) seconds of the
    // output.
    static int LongestQuiet(const std::vector<int16_t>& left, double from, double to) {
        int longest = 0, run = 0;
        for (size_t i = size_t(from * kRate); i < size_t(to * kRate) && i < left.size(); ++i) {
            run = std::abs(int(left[i])) < kQuiet ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    }

    // Around each of the first three seams the longest quiet is the gap
    // between the sound's end and the pass's, and at most `extra` samples
    // more.
    static void ExpectSeams(const std::vector<int16_t>& left, const Seam& c, int extra) {
        const int gap = (c.passMs - c.soundMs) * kRate / 1000;
        for (int pass = 1; pass <= 3; ++pass) {
            SCOPED_TRACE(testing::Message() << "pass " << pass);
            const double seam = pass * c.passMs / 1000.0;
            const int quiet = LongestQuiet(left, seam - 0.2, seam + 0.2);
            EXPECT_LE(quiet, gap + extra);
            EXPECT_GE(quiet, gap);
        }
    }

    // Each of the passes ran to its end: the sound's time seen last came
    // less than a block of the sound device before it. The next run starts
    // afresh.
    void ExpectWholePasses(size_t passes, int passMs) {
        EXPECT_EQ(passesReached_.size(), passes);
        for (const int reached : passesReached_) {
            EXPECT_GE(reached, passMs - 1024 * 1000 / kRate - 1);
            EXPECT_LE(reached, passMs);
        }
        passesReached_.clear();
        lastSoundMs_ = 0;
    }

    int64_t now_ = 0, callbacks_ = 0, pumps_ = 1, draws_ = 1;
    // The sound's time at the last draw of each pass that started over.
    std::vector<int> passesReached_;
    int lastSoundMs_ = 0;
};

// A sound as long as its picture starts over with no gap; one of 0.9 s is
// silent for the picture's last 0.1 s and no longer; one of 1.1 s starts
// over at its own end, with no gap, the last frame standing meanwhile. And
// so on every pass, of an AVI and of an Ogg Theora movie, whose sound the
// player reads from the movie's own file.
TEST_F(MovieSeam, ALoopingMovieStartsOverWithNoGapOfItsOwn) {
    for (const bool theora : {false, true}) {
        for (const Seam& c : kSeams) {
            SCOPED_TRACE(testing::Message() << (theora ? "Theora" : "AVI") << ", a sound of " << c.soundMs << " ms");
            const int g = theora ? PlayLoopingTheora(c.soundMs) : PlayLooping(c.soundMs);
            ASSERT_GE(g, 0);
            ASSERT_NE(Movie(g)->soundHandle, -1);
            const std::vector<int16_t> left = RunAsThePlayer(g, 3 * c.passMs + 300);
            // The tone's own quiet samples about a zero crossing and a sample
            // of rounding. The Theora fixture's tone is lower and quieter,
            // quiet for longer about each crossing, and a seam may join the
            // quiet before its end to the quiet after its start.
            ExpectSeams(left, c, theora ? 2 * LongestQuiet(left, 0.1, 0.5) : 4);
            ExpectWholePasses(3, c.passMs);
            EXPECT_EQ(Movie(g)->stopped, 0);
            DeleteGraph(g, 0);
            DeleteAllSoundsBody(0);
        }
    }
}

// A file that does not say where its picture ends (a WMV's length is its
// sound's and a preroll's): the first pass ends at the longer of picture and
// sound as the game next draws, a sound of half a second silent to the
// picture's end, one of a second and a half heard to its own; from then on
// the player knows the picture's end, and the sound starts over at once.
TEST_F(MovieSeam, ALoopingMovieLearnsWhereItsPictureEnds) {
    const struct {
        int soundMs;
        int passMs;
    } cases[] = {{500, 1000}, {1500, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a sound of " << c.soundMs << " ms");
        const int g = PlayLooping(c.soundMs, FfmpegKind::Wmv);
        ASSERT_GE(g, 0);
        ASSERT_NE(Movie(g)->soundHandle, -1);
        const std::vector<int16_t> left = RunAsThePlayer(g, 3 * c.passMs + 300);
        const int gap = (c.passMs - c.soundMs) * kRate / 1000;
        const double silentFrom = c.soundMs / 1000.0 - 0.1;
        // Up to a draw and a block of the sound device late.
        const int first = LongestQuiet(left, silentFrom, c.passMs / 1000.0 + 0.2);
        EXPECT_LE(first, gap + kRate / 60 + 1024);
        EXPECT_GE(first, gap);
        // The first pass took longer by as much.
        const double late = double(first - gap) / kRate;
        for (int pass = 2; pass <= 3; ++pass) {
            SCOPED_TRACE(testing::Message() << "pass " << pass);
            const double seam = late + pass * c.passMs / 1000.0;
            const int quiet = LongestQuiet(left, seam - c.passMs / 1000.0 + silentFrom, seam + 0.2);
            EXPECT_LE(quiet, gap + 4);
            EXPECT_GE(quiet, gap);
        }
        ExpectWholePasses(3, c.passMs);
        DeleteGraph(g, 0);
        DeleteAllSoundsBody(0);
    }
}

}  // namespace
}  // namespace vorn::test
